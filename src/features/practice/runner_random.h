#pragma once

#include <QList>
#include <algorithm>
#include <random>

/// The random source every runner and its answers share: seeded from the system once, or by a
/// test that wants its shuffles repeatable.
namespace RunnerRandom {

std::mt19937 &engine();
void seed(quint32 seed);

template<typename T> void shuffle(QList<T> &list)
{
    std::shuffle(list.begin(), list.end(), engine());
}

} // namespace RunnerRandom
