/*
 * Keeps a Leitner deck in three forms that must agree: the ordered card list, a hash from exercise
 * id to list position, and the JSON object that gets saved. Loading fills all three, and each
 * later change updates the card and its JSON entry together. Session answers enter through apply,
 * which moves, creates or resets cards one by one and then prunes. Selecting due exercises only
 * reads the deck.
 */
#include "srs_deck.h"

#include "day.h"
#include "models/record_json.h"
#include "models/user_profile.h"

#include <QRandomGenerator>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A missing or null number counts as 0. Anything else that is not an integer throws, and
// SrsDeck::fromJson then drops just that card.
int storedInt(const QJsonObject &map, const QString &key)
{
    const QJsonValue v = map.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    const auto i = jsonInt(v);
    if (!i)
        throw DataFormatError(u"srs card.%1: stored value is not an integer"_s.arg(key));
    return *i;
}

} // namespace

bool SrsCard::isDue(const QDateTime &now) const
{
    return Day::isDue(due, now);
}

SrsCard SrsCard::fromJson(const QJsonObject &map)
{
    SrsCard card;
    const QJsonValue e = map.value(u"e"_s);
    if (e.isObject())
        card.exercise = Exercise::fromJson(e.toObject());
    else if (!e.isUndefined() && !e.isNull())
        throw DataFormatError(u"srs card.e: stored value is not a map"_s);
    card.box = std::clamp(storedInt(map, u"b"_s), 0, kMaxBox);
    card.due = RecordJson::text(map.value(u"d"_s));
    card.lapses = storedInt(map, u"l"_s);
    card.lastSeen = RecordJson::text(map.value(u"s"_s));
    return card;
}

// Holds the same fields as toJson but in this written order, which a QJsonObject would not keep; a
// new field has to be added to both.
ColumnMap SrsCard::toColumns() const
{
    return {
        {u"e"_s, exercise.toJson()}, {u"b"_s, box}, {u"d"_s, due}, {u"l"_s, lapses},
        {u"s"_s, lastSeen},
    };
}

QJsonObject SrsCard::toJson() const
{
    return QJsonObject{
        {u"e"_s, exercise.toJson()}, {u"b"_s, box}, {u"d"_s, due}, {u"l"_s, lapses},
        {u"s"_s, lastSeen},
    };
}

SrsDeck::Random SrsDeck::systemRandom()
{
    return [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

SrsDeck SrsDeck::fromJson(const QJsonValue &value)
{
    SrsDeck deck;
    if (!value.isObject())
        return deck;
    const QJsonObject map = value.toObject();
    QList<QJsonObject> entries;
    // Stays true only while every entry is usable exactly as stored, which lets the deck take over
    // the whole map at the end.
    bool asStored = true;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isObject()) {
            asStored = false;
            continue;
        }
        const QJsonObject entry = it.value().toObject();
        try {
            const SrsCard card = SrsCard::fromJson(entry);
            const QString &id = card.exercise.id();
            // Keyed by the exercise's own id, which is what every later lookup uses; a card
            // under a different key could never be answered off again.
            if (id.isEmpty() || deck.contains(id)) {
                asStored = false;
                continue;
            }
            // A stored box of 9 is read as 5, so the numbers differ and the entry is written
            // afresh from the card. A missing box reads as 0 on both sides and does not count as
            // clamped.
            const bool clamped = jsonInt(entry.value(u"b"_s)).value_or(0) != card.box;
            asStored = asStored && !clamped && it.key() == id;
            // The size before the append is the position the new card will get, so the index has
            // to be filled first.
            deck.m_index.insert(id, deck.m_cards.size());
            deck.m_cards.append(card);
            entries.append(clamped ? card.toJson() : entry);
        } catch (const DataFormatError &) {
            // One broken card must not cost the learner the rest of the deck.
            asStored = false;
        }
    }
    // The usual case shares the stored object; otherwise the readable entries are filed anew.
    if (asStored) {
        deck.m_json = map;
    } else {
        // entries and m_cards grow together, so the same position means the same card in both.
        for (qsizetype i = 0; i < entries.size(); ++i)
            deck.m_json.insert(deck.m_cards[i].exercise.id(), entries[i]);
    }
    return deck;
}

int SrsDeck::dueCount(const QDateTime &now) const
{
    return int(std::count_if(m_cards.begin(), m_cards.end(),
                             [&](const SrsCard &card) { return card.isDue(now); }));
}

QList<Exercise> SrsDeck::dueExercises(const QDateTime &now, const Random &random) const
{
    // The pointers refer into m_cards and hold only because nothing here changes that list.
    QList<const SrsCard *> due;
    for (const SrsCard &card : m_cards) {
        if (card.isDue(now))
            due.append(&card);
    }
    // Stable, so cards of the same box stay in deck order. The cut to kSessionSize comes after the
    // sort and before the shuffle: the lowest boxes win a place, and chance decides only the
    // sequence.
    std::stable_sort(due.begin(), due.end(),
                     [](const SrsCard *a, const SrsCard *b) { return a->box < b->box; });
    if (due.size() > kSessionSize)
        due.resize(kSessionSize);

    QList<Exercise> out;
    out.reserve(due.size());
    for (const SrsCard *card : due)
        out.append(card->exercise);
    // Fisher-Yates; the modulo keeps a careless random source inside the list.
    for (qsizetype i = out.size() - 1; i > 0; --i) {
        const quint32 bound = quint32(i + 1);
        out.swapItemsAt(i, qsizetype(random(bound) % bound));
    }
    return out;
}

// Answer order matters. Wrong then right on a new exercise creates the card in box 0 and lifts it
// to box 1, due tomorrow; right then wrong leaves it in box 0, due today.
void SrsDeck::apply(const SessionResult &result, const QDateTime &now)
{
    for (const ExerciseResult &r : result.results) {
        if (r.correct)
            recordRight(r.exercise, now);
        else
            recordWrong(r.exercise, now);
    }
    prune();
}

void SrsDeck::recordRight(const Exercise &exercise, const QDateTime &now)
{
    const auto it = m_index.constFind(exercise.id());
    if (it == m_index.constEnd())
        return;
    SrsCard &card = m_cards[*it];
    // A card in box 2 moves to box 3 and is due in 7 days; one in box 5 stays there and is due in
    // 35. The clamp also keeps the index inside kIntervals.
    card.box = std::clamp(card.box + 1, 1, SrsCard::kMaxBox);
    card.due = Day::plus(SrsCard::kIntervals[std::size_t(card.box)], now);
    card.lastSeen = Day::today(now);
    // Changing single keys of the stored entry preserves those this code does not know. Lapses are
    // not written because a right answer leaves them alone.
    QJsonObject stored = m_json.value(card.exercise.id()).toObject();
    stored.insert(u"b"_s, card.box);
    stored.insert(u"d"_s, card.due);
    stored.insert(u"s"_s, card.lastSeen);
    m_json.insert(card.exercise.id(), stored);
}

void SrsDeck::recordWrong(const Exercise &exercise, const QDateTime &now)
{
    if (exercise.type() == ExerciseType::freeText)
        return;
    const QString today = Day::today(now);
    const auto it = m_index.constFind(exercise.id());
    if (it == m_index.constEnd()) {
        // Lapses start at 0, so they count the failures after the one that created the card.
        insert({.exercise = exercise, .box = 0, .due = today, .lapses = 0, .lastSeen = today});
        return;
    }
    SrsCard &card = m_cards[*it];
    card.box = 0;
    // Incrementing the largest int would be undefined behaviour, so the counter stops there.
    if (card.lapses < std::numeric_limits<int>::max())
        card.lapses += 1;
    card.due = today;
    card.lastSeen = today;
    QJsonObject stored = m_json.value(card.exercise.id()).toObject();
    stored.insert(u"b"_s, card.box);
    stored.insert(u"d"_s, card.due);
    stored.insert(u"l"_s, card.lapses);
    stored.insert(u"s"_s, card.lastSeen);
    m_json.insert(card.exercise.id(), stored);
}

void SrsDeck::prune()
{
    if (m_cards.size() <= kMaxCards)
        return;
    QList<qsizetype> mastered;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (m_cards.at(i).box == SrsCard::kMaxBox)
            mastered.append(i);
    }
    std::stable_sort(mastered.begin(), mastered.end(), [&](qsizetype a, qsizetype b) {
        // Padded day keys sort as text in date order, so this puts the cards due furthest in the
        // future first.
        return m_cards.at(a).due > m_cards.at(b).due;
    });
    // Only mastered cards may go: 405 cards with 3 mastered shrink to 402, not 400.
    const qsizetype excess = std::min(m_cards.size() - kMaxCards, mastered.size());
    if (excess == 0)
        return;
    QList<bool> drop(m_cards.size(), false);
    for (qsizetype i = 0; i < excess; ++i) {
        drop[mastered[i]] = true;
        // The id has to be read here, before the loop below moves cards out of the list.
        m_json.remove(m_cards.at(mastered[i]).exercise.id());
    }
    QList<SrsCard> kept;
    kept.reserve(m_cards.size() - excess);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (!drop[i])
            kept.append(std::move(m_cards[i]));
    }
    m_cards = std::move(kept);
    // Removing cards shifts the positions of those behind them, so the old index would point at
    // wrong cards.
    rebuildIndex();
}

void SrsDeck::rebuildIndex()
{
    m_index.clear();
    m_index.reserve(m_cards.size());
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_index.insert(m_cards.at(i).exercise.id(), i);
}

// The pointer refers into m_cards, so it must not be kept across a change to the deck.
const SrsCard *SrsDeck::card(const QString &id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.constEnd() ? nullptr : &m_cards[*it];
}

void SrsDeck::insert(const SrsCard &card)
{
    const QString &id = card.exercise.id();
    // Replaces the stored entry whole; unlike recordRight and recordWrong, it keeps no unknown
    // keys from an earlier entry.
    m_json.insert(id, card.toJson());
    if (const auto it = m_index.constFind(id); it != m_index.constEnd()) {
        m_cards[*it] = card;
        return;
    }
    m_index.insert(id, m_cards.size());
    m_cards.append(card);
}
