#pragma once

#include "models/exercise.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>
#include <functional>

/// One review card: an exercise once answered wrong, its Leitner box (0 just failed .. 5
/// mastered) and the day keys of its next due day and its last answer.
struct SrsCard
{
    static constexpr int kMaxBox = 5;
    /// Days until the next review, indexed by box.
    static constexpr std::array<int, kMaxBox + 1> kIntervals{0, 1, 3, 7, 16, 35};

    Exercise exercise = {};
    int box = 0;
    QString due = {};
    int lapses = 0;
    QString lastSeen = {};

    bool isDue(const QDateTime &now) const;

    /// Reads {"e","b","d","l","s"}. A "b" or "l" that is not an integer, or an exercise that
    /// cannot be read, throws DataFormatError. A box outside 0..5 is clamped into it, since the
    /// interval table is indexed by it.
    static SrsCard fromJson(const QJsonObject &map);
    ColumnMap toColumns() const;
    QJsonObject toJson() const;

    bool operator==(const SrsCard &other) const = default;
};

/// The learner's review deck: cards keyed by exercise id, in insertion order. A card exists only
/// because its exercise was once answered wrong. Every function that needs the present takes it.
///
/// The deck keeps its stored form up to date with every change, because building the JSON of
/// 400 cards anew takes milliseconds and every booking writes it.
class SrsDeck
{
public:
    static constexpr int kMaxCards = 400;
    static constexpr int kSessionSize = 15;

    /// Returns a value in 0 .. bound-1; injected so that tests can fix the shuffle.
    using Random = std::function<quint32(quint32 bound)>;
    /// The process-wide random generator.
    static Random systemRandom();

    /// Reads the stored deck. Anything but a map is an empty deck; entries that cannot be read or
    /// have no exercise id are dropped one by one. Readable entries are kept as stored (keys this
    /// version does not know included) until their card changes.
    static SrsDeck fromJson(const QJsonValue &value);
    /// Map from id to card. JSON objects keep their keys sorted, so the stored form does not
    /// keep the deck's order; nothing depends on it beyond tie-breaking.
    QJsonObject toJson() const { return m_json; }

    int size() const { return int(m_cards.size()); }
    bool isEmpty() const { return m_cards.isEmpty(); }
    int dueCount(const QDateTime &now) const;
    /// One review session: up to 15 due cards from the lowest boxes, freshly shuffled.
    QList<Exercise> dueExercises(const QDateTime &now, const Random &random) const;

    /// Books every answer of a session in answer order, then prunes.
    void apply(const SessionResult &result, const QDateTime &now);
    /// Moves an existing card up one box; never creates a card.
    void recordRight(const Exercise &exercise, const QDateTime &now);
    /// Creates the card or sends it back to box 0, due today. Free text is not reviewed.
    void recordWrong(const Exercise &exercise, const QDateTime &now);
    /// Removes mastered cards, latest due first, until 400 remain or none are left to remove.
    void prune();

    bool contains(const QString &id) const { return m_index.contains(id); }
    /// The card of an exercise id, or nullptr.
    const SrsCard *card(const QString &id) const;
    /// The cards in deck order.
    const QList<SrsCard> &cards() const { return m_cards; }
    /// Adds a card under its exercise id, or replaces the card there keeping its place.
    void insert(const SrsCard &card);

    bool operator==(const SrsDeck &other) const { return m_cards == other.m_cards; }

private:
    void rebuildIndex();

    QList<SrsCard> m_cards;
    QHash<QString, qsizetype> m_index;
    // One entry per card, under its id; reads back as that card.
    QJsonObject m_json;
};
