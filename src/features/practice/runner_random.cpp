/*
 * Keeps one process-wide Mersenne Twister, created from system randomness on first use.
 */
#include "runner_random.h"

#include <QRandomGenerator>

std::mt19937 &RunnerRandom::engine()
{
    static std::mt19937 engine(QRandomGenerator::system()->generate());
    return engine;
}

void RunnerRandom::seed(quint32 seed)
{
    engine().seed(seed);
}
