/*
 * Runs a matching exercise in which a pair is known by its index in the exercise's options. The
 * constructor splits each option into two texts and takes one order of indices per column, which
 * the text and state lists then follow row by row. Taps move the state the two columns share: the
 * chosen left cell, the last wrong right cell, the matched pairs and the count of mistakes. The
 * tap that completes the last pair emits the verdict.
 */
#include "match_answer.h"

#include "runner_random.h"

#include <numeric>

namespace {

// The left item is the text before the first bar, the right one the text after the last; an
// option without a bar gives the same text on both sides.
std::pair<QString, QString> splitPair(const QString &option)
{
    const qsizetype first = option.indexOf(u'|');
    if (first < 0)
        return {option.trimmed(), option.trimmed()};
    const qsizetype last = option.lastIndexOf(u'|');
    // For "a|b|c" the bars are at 1 and 3, so this gives "a" and "c" and drops the middle.
    return {option.left(first).trimmed(), option.mid(last + 1).trimmed()};
}

// Exercises of one identity with different numbers of pairs each get an order of their own.
QList<int> columnOrder(AnswerContext &context, const Exercise &exercise, QChar side, int pairs)
{
    // The side is part of the key so that the two columns are shuffled independently; a later
    // answer with the same key and context gets the stored order back.
    const QString key = exercise.id() + u'|' + side + u'|' + QString::number(pairs);
    auto found = context.columnOrders.constFind(key);
    if (found != context.columnOrders.constEnd())
        return *found;
    QList<int> order(pairs);
    std::iota(order.begin(), order.end(), 0);
    RunnerRandom::shuffle(order);
    context.columnOrders.insert(key, order);
    return order;
}

template<typename T> QList<int> values(const QList<T> &states)
{
    return {states.begin(), states.end()};
}

} // namespace

MatchAnswer::MatchAnswer(const Exercise &exercise, AnswerContext &context, QObject *parent)
    : Answer(exercise, parent)
{
    for (const QString &option : exercise.options()) {
        const auto [left, right] = splitPair(option);
        m_pairLeft.append(left);
        m_pairRight.append(right);
    }
    const int pairs = int(m_pairLeft.size());
    m_leftOrder = columnOrder(context, exercise, u'l', pairs);
    m_rightOrder = columnOrder(context, exercise, u'r', pairs);
}

QString MatchAnswer::given() const
{
    // One mistake is enough to leave this empty until a reset, even when all pairs are matched.
    return m_mistakes > 0 ? QString() : exercise().answer();
}

void MatchAnswer::reset()
{
    m_matched.clear();
    m_chosen = -1;
    m_wrong = -1;
    m_mistakes = 0;
    emit changed();
}

QStringList MatchAnswer::left() const
{
    QStringList out;
    for (const int pair : m_leftOrder)
        out.append(m_pairLeft.value(pair));
    return out;
}

QStringList MatchAnswer::right() const
{
    QStringList out;
    for (const int pair : m_rightOrder)
        out.append(m_pairRight.value(pair));
    return out;
}

QList<MatchAnswer::CellState> MatchAnswer::leftStates() const
{
    QList<CellState> out;
    for (const int pair : m_leftOrder)
        out.append(m_matched.contains(pair) ? Matched : pair == m_chosen ? Chosen : Idle);
    return out;
}

QList<MatchAnswer::CellState> MatchAnswer::rightStates() const
{
    QList<CellState> out;
    for (const int pair : m_rightOrder)
        out.append(m_matched.contains(pair) ? Matched : pair == m_wrong ? Wrong : Idle);
    return out;
}

QList<int> MatchAnswer::leftStateValues() const
{
    return values(leftStates());
}

QList<int> MatchAnswer::rightStateValues() const
{
    return values(rightStates());
}

void MatchAnswer::tap(int pair, bool left)
{
    const int pairs = int(m_pairLeft.size());
    // Ignoring matched pairs keeps each index in the list once, which the size comparison below
    // relies on.
    if (locked() || pair < 0 || pair >= pairs || m_matched.contains(pair))
        return;
    // The wrong mark lasts until the next accepted tap. A right tap with nothing chosen does no
    // more than clear it.
    m_wrong = -1;
    if (left) {
        m_chosen = pair;
    } else if (m_chosen >= 0 && m_chosen != pair) {
        // With left 2 chosen, a tap on right 0 counts a mistake, marks 0 wrong and drops the
        // choice, so a left cell must be chosen again.
        ++m_mistakes;
        m_wrong = pair;
        m_chosen = -1;
    } else if (m_chosen == pair) {
        m_matched.append(pair);
        m_chosen = -1;
        // No sound for a match.
        if (m_matched.size() == pairs)
            emit decided(m_mistakes == 0, false);
    }
    emit changed();
}
