/*
 * Builds a sentence from chip indexes, so two chips with the same word stay distinct. m_picked
 * drives the logic and m_pickedModel mirrors it row by row for the view, so pick, unpick and reset
 * change both before emitting changed.
 */
#include "sentence_answer.h"

using namespace Qt::StringLiterals;

SentenceAnswer::SentenceAnswer(const Exercise &exercise, QObject *parent) : Answer(exercise, parent)
{}

QString SentenceAnswer::given() const
{
    QStringList words;
    for (const int chip : m_picked)
        words.append(exercise().options().at(chip));
    return words.join(u' ');
}

void SentenceAnswer::reset()
{
    m_picked.clear();
    m_pickedModel.clear();
    emit changed();
}

void SentenceAnswer::takeNumber(int n)
{
    // Counts only chips not yet picked: with chip 1 of four used, n = 2 passes chip 0, skips 1 and
    // picks 2. A number beyond the remaining chips picks nothing.
    int seen = 0;
    for (int chip = 0; chip < exercise().options().size(); ++chip) {
        if (m_picked.contains(chip))
            continue;
        if (++seen == n) {
            pick(chip);
            return;
        }
    }
}

QList<bool> SentenceAnswer::chipsPicked() const
{
    QList<bool> out(exercise().options().size(), false);
    for (const int chip : m_picked)
        out[chip] = true;
    return out;
}

bool SentenceAnswer::rightToLeft() const
{
    const Exercise &e = exercise();
    return (e.answer().isEmpty() ? e.options().join(u' ') : e.answer()).isRightToLeft();
}

void SentenceAnswer::pick(int chip)
{
    if (locked() || chip < 0 || chip >= exercise().options().size() || m_picked.contains(chip))
        return;
    m_picked.append(chip);
    m_pickedModel.append({{u"option"_s, chip}, {u"text"_s, exercise().options().at(chip)}});
    emit changed();
}

void SentenceAnswer::unpick(int position)
{
    if (locked() || position < 0 || position >= m_picked.size())
        return;
    m_picked.removeAt(position);
    m_pickedModel.removeAt(position);
    emit changed();
}
