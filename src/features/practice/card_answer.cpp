/*
 * Turns a flashcard and reports the learner's own verdict through signals. The verdict goes out
 * before the request to move on, because the runner ignores an answer it no longer shows.
 */
#include "card_answer.h"

#include <QTimer>

CardAnswer::CardAnswer(const Exercise &exercise, QObject *parent)
    : Answer(exercise, parent), m_teaching(exercise.prompt().trimmed().toUcs4().size() == 1)
{}

void CardAnswer::reset()
{
    m_revealed = false;
    emit changed();
}

bool CardAnswer::takeEnter(bool canContinue)
{
    if (m_teaching) {
        understood();
        return true;
    }
    // An unrated card takes Enter even when already turned, so the key cannot skip the rating.
    if (canContinue)
        return false;
    reveal();
    return true;
}

void CardAnswer::reveal()
{
    if (m_revealed || closed())
        return;
    m_revealed = true;
    emit changed();
}

void CardAnswer::selfRate(bool correct)
{
    if (locked())
        return;
    // A teaching card is learnt, not asked: no sound for it.
    emit decided(correct, !m_teaching);
}

void CardAnswer::understood()
{
    if (!m_teaching || closed())
        return;
    if (!answered())
        emit decided(true, false);
    emit moveOnRequested();
}

void CardAnswer::pronouncedCorrectly()
{
    if (closed())
        return;
    if (!answered()) {
        m_revealed = true;
        emit decided(true, false);
    }
    // The card may be closed during the delay, so that is checked again.
    QTimer::singleShot(kPronouncedDelayMs, this, [this] {
        if (!closed() && answered())
            emit moveOnRequested();
    });
}
