/*
 * Stores the typed text and freezes it once checked or while judged. Editing emits changed only
 * when submitting becomes possible or impossible, as from blanks to a word.
 */
#include "typed_answer.h"

TypedAnswer::TypedAnswer(const Exercise &exercise, Style style, QObject *parent)
    : Answer(exercise, parent), m_style(style)
{}

void TypedAnswer::setTyped(const QString &typed)
{
    if (m_typed == typed || answered() || judging())
        return;
    const bool could = canSubmit();
    m_typed = typed;
    emit typedChanged();
    if (could != canSubmit())
        emit changed();
}

TypedAnswer::FieldTone TypedAnswer::fieldTone() const
{
    if (!answered())
        return Plain;
    return correct() ? Right : Wrong;
}
