/*
 * Holds the state shared by all answers; answered, settled and closed only ever turn on.
 */
#include "answer.h"

Answer::Answer(const Exercise &exercise, QObject *parent)
    : PageController(parent), m_exercise(exercise)
{}

bool Answer::takeEnter(bool)
{
    return false;
}

void Answer::takeNumber(int) {}

void Answer::setJudging(bool judging)
{
    if (m_judging == judging)
        return;
    m_judging = judging;
    emit changed();
}

void Answer::markChecked()
{
    // Settled stays false, so the runner waits for the rating before continuing.
    m_answered = true;
    emit changed();
}

void Answer::settle(bool correct)
{
    m_answered = true;
    m_settled = true;
    m_correct = correct;
    emit changed();
}

void Answer::close()
{
    m_closed = true;
}
