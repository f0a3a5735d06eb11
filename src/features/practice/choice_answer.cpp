/*
 * Tracks one selected index and derives the given text and every option's look from it. Picture
 * answers reuse this with an exact comparison instead of the normalised one.
 */
#include "choice_answer.h"

using namespace Qt::StringLiterals;

ChoiceAnswer::ChoiceAnswer(const Exercise &exercise, QObject *parent) : Answer(exercise, parent) {}

QString ChoiceAnswer::given() const
{
    // With nothing selected the index is -1, for which value() returns an empty string.
    return exercise().options().value(m_selected);
}

void ChoiceAnswer::reset()
{
    if (m_selected < 0)
        return;
    m_selected = -1;
    emit changed();
}

bool ChoiceAnswer::isRight(const QString &option) const
{
    return Exercise::normalize(option) == Exercise::normalize(exercise().answer());
}

QList<ChoiceAnswer::OptionState> ChoiceAnswer::optionStates() const
{
    QList<OptionState> states;
    const QStringList &options = exercise().options();
    states.reserve(options.size());
    for (qsizetype i = 0; i < options.size(); ++i) {
        const bool chosen = i == m_selected;
        // Before the check only the selection shows. Afterwards the right option is marked even if
        // it was not chosen: with options A, B, C, answer B and A chosen, the states are Wrong,
        // Correct, Idle.
        if (!answered())
            states.append(chosen ? Selected : Idle);
        else
            states.append(isRight(options.at(i)) ? Correct : chosen ? Wrong : Idle);
    }
    return states;
}

QList<int> ChoiceAnswer::optionStateValues() const
{
    const QList<OptionState> states = optionStates();
    return {states.begin(), states.end()};
}

void ChoiceAnswer::choose(int option)
{
    if (locked() || judging() || option < 0 || option >= exercise().options().size() ||
        option == m_selected)
        return;
    m_selected = option;
    emit changed();
}

QStringList PictureAnswer::optionNames() const
{
    QStringList names;
    // Names count from 1, matching the number keys.
    for (qsizetype i = 0; i < exercise().options().size(); ++i)
        names.append(t(u"pickPictureLabel"_s) + u' ' + QString::number(i + 1));
    return names;
}
