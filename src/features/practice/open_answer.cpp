#include "open_answer.h"

OpenAnswer::OpenAnswer(const Exercise &exercise, QObject *parent)
    : TypedAnswer(exercise, Style::Line, parent)
{}

bool OpenAnswer::canSubmit() const
{
    // Code points, not UTF-16 units: letters beyond the first plane count once.
    return typed().trimmed().toUcs4().size() >= kShortest;
}

QString OpenAnswer::modelAnswer() const
{
    return exercise().explanation().isEmpty() ? exercise().answer() : exercise().explanation();
}

void OpenAnswer::rate(bool correct)
{
    if (!answered() || rated() || closed())
        return;
    emit decided(correct, true);
}
