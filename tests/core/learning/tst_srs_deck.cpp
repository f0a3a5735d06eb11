/*
 * Checks a spaced-repetition deck from the outside: cards enter through insert, fromJson or a
 * recorded wrong answer, change box and due day as answers are booked, and are read back as cards,
 * as a shuffled session or as JSON. Tests build their own decks, so no state passes between them.
 * They share the fixed noon of testNow and the word and card helpers, and rely on the same prompt
 * giving the same exercise id when a card is looked up. Local dates depend on the time zone that
 * main sets before the tests run.
 */
#include "learning/day.h"
#include "learning/srs_deck.h"
#include "models/user_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The text carries no offset, so it is read as local time in the zone main has set. Under another
// zone the same text would name another instant.
QDateTime local(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Noon on the last Tuesday of January: intervals run across the month end. A function, so that
// it is made after main has pinned the time zone.
QDateTime testNow()
{
    return local(u"2025-01-28T12:00:00"_s);
}

// Tests call this again with the same prompt to get the id of a card they filed earlier, so the
// arguments passed to build must come out the same each time. Distinct prompts keep the cards of
// one deck apart.
Exercise word(const QString &prompt, ExerciseType type = ExerciseType::translate)
{
    return Exercise::build(u"vokabeln"_s, type, prompt, prompt + u"-answer"_s);
}

// Puts a card straight into a chosen state without replaying answers. lastSeen just takes the due
// day, so a test that cares about it must record an answer or fill in the card itself.
SrsCard card(const QString &prompt, int box, const QString &due)
{
    return {.exercise = word(prompt), .box = box, .due = due, .lapses = 0, .lastSeen = due};
}

// Handles an object or a list at the top level; a bare number, text or null is built as a
// QJsonValue by the test instead. A typo in a fixture aborts the run, because a value that failed
// to parse could otherwise pass for a deck that was rightly read as empty.
QJsonValue json(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isNull())
        qFatal("bad fixture: %s", text.constData());
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// What the deck's stored form must be: every card's own JSON under its id.
QJsonObject canonical(const SrsDeck &deck)
{
    // Built afresh from the cards, so a toJson that has fallen out of step with them shows up as a
    // difference. QJsonObject sorts its keys, so card order plays no part in the comparison.
    QJsonObject out;
    for (const SrsCard &c : deck.cards())
        out.insert(c.exercise.id(), c.toJson());
    return out;
}

// A random source that replays fixed draws and records the bounds it was asked for.
struct Scripted
{
    QList<quint32> draws;
    // Held by pointer because the generator is copied when it is handed over, and the copies must
    // report to one list. The caller owns that list and must keep it alive during the call.
    QList<quint32> *bounds;
    // The position belongs to the copy, so passing the same unused object twice replays from the
    // first draw.
    qsizetype next = 0;
    quint32 operator()(quint32 bound)
    {
        bounds->append(bound);
        // Draws wrap around, so {0} keeps answering 0. An empty list also gives 0, which avoids a
        // modulo by zero. The bound is recorded but not applied, so a draw above it reaches the
        // deck unchanged.
        return draws.isEmpty() ? 0 : draws[next++ % draws.size()];
    }
};

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, running it once per row. Renaming one half of such a pair means renaming the other.
class TestSrsDeck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // 7200 seconds is the two-hour offset of Berlin summer time. Qt Test runs this slot first
        // and skips the tests if it fails, so a zone that did not take effect shows here rather
        // than as puzzling date errors later.
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    // A wrong answer, then n right ones: box n (at most 5), due today + interval of that box.
    void boxesAndIntervals_data()
    {
        // The due days spell out the intervals: 1, 3, 7, 16 and 35 days for boxes 1 to 5. For box
        // 5, 3 days reach 31 January, 28 more the end of February and the last 4 give 4 March.
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("due");
        QTest::newRow("wrong only") << 0 << 0 << u"2025-01-28"_s;
        QTest::newRow("box 1") << 1 << 1 << u"2025-01-29"_s;
        QTest::newRow("box 2") << 2 << 2 << u"2025-01-31"_s;
        QTest::newRow("box 3 over the month end") << 3 << 3 << u"2025-02-04"_s;
        QTest::newRow("box 4") << 4 << 4 << u"2025-02-13"_s;
        QTest::newRow("box 5") << 5 << 5 << u"2025-03-04"_s;
        QTest::newRow("stays in box 5") << 7 << 5 << u"2025-03-04"_s;
    }
    void boxesAndIntervals()
    {
        QFETCH(int, rights);
        QFETCH(int, box);
        QFETCH(QString, due);
        SrsDeck deck;
        const Exercise e = word(u"Hund"_s);
        deck.recordWrong(e, testNow());
        // All answers fall on the same noon, so a card moves up even when it is not yet due, and
        // its due day is counted from the answer, not from the previous due day.
        for (int i = 0; i < rights; ++i)
            deck.recordRight(e, testNow());
        QCOMPARE(deck.size(), 1);
        const SrsCard *c = deck.card(e.id());
        QVERIFY(c);
        QCOMPARE(c->box, box);
        QCOMPARE(c->due, due);
        // The first wrong answer creates the card and does not count as a lapse; only a wrong
        // answer on a card already in the deck does.
        QCOMPARE(c->lapses, 0);
        QCOMPARE(c->lastSeen, u"2025-01-28"_s);
        QCOMPARE(c->exercise, e);
        // Box 0 is due on the day of the mistake itself, while one right answer already pushes the
        // card to tomorrow or later.
        QCOMPARE(c->isDue(testNow()), rights == 0);
    }

    // The following day has only 23 hours. Adding 24 hours to 23:30 would land at 00:30 on the
    // 31st, one day late, so the interval has to be added to the date and not to the instant.
    void intervalsAreCalendarDays()
    {
        // 23:30 the evening before summer time begins: the next day is still the 30th.
        SrsDeck deck;
        const Exercise e = word(u"Uhr"_s);
        const QDateTime lateEvening = local(u"2025-03-29T23:30:00"_s);
        deck.recordWrong(e, lateEvening);
        deck.recordRight(e, lateEvening);
        QCOMPARE(deck.card(e.id())->due, u"2025-03-30"_s);
    }

    // A wrong answer sends the card to box 0 from wherever it stands, here from box 2 with a due
    // day of 31 January, and makes it due at once. A further mistake in box 0 still adds a lapse.
    void wrongAgainNextDay()
    {
        SrsDeck deck;
        const Exercise e = word(u"Katze"_s);
        deck.recordWrong(e, testNow());
        deck.recordRight(e, testNow());
        deck.recordRight(e, testNow());
        const QDateTime nextDay = testNow().addDays(1);
        deck.recordWrong(e, nextDay);
        const SrsCard *c = deck.card(e.id());
        QCOMPARE(c->box, 0);
        QCOMPARE(c->lapses, 1);
        QCOMPARE(c->due, u"2025-01-29"_s);
        QCOMPARE(c->lastSeen, u"2025-01-29"_s);
        QVERIFY(c->isDue(nextDay));
        deck.recordWrong(e, nextDay);
        QCOMPARE(deck.card(e.id())->lapses, 2);
        QCOMPARE(deck.size(), 1);
    }

    // Only a mistake brings an exercise into the deck. The other card is there so that comparing
    // whole decks also proves that it was left alone.
    void rightWithoutCardChangesNothing()
    {
        SrsDeck deck;
        deck.insert(card(u"a"_s, 2, u"2025-01-30"_s));
        const SrsDeck before = deck;
        deck.recordRight(word(u"never wrong"_s), testNow());
        QCOMPARE(deck, before);
        QVERIFY(!deck.contains(word(u"never wrong"_s).id()));
    }

    // The exercise type decides whether a wrong answer makes a card: free text is ignored, even on
    // an empty deck, while an open question is filed like other exercises.
    void freeTextIsNeverReviewed()
    {
        SrsDeck deck;
        deck.recordWrong(word(u"Aufsatz"_s, ExerciseType::freeText), testNow());
        QVERIFY(deck.isEmpty());
        // Open questions rated wrong are reviewed.
        deck.recordWrong(word(u"Warum?"_s, ExerciseType::openQuestion), testNow());
        QCOMPARE(deck.size(), 1);
    }

    // Order matters for the exercise answered twice: the mistake creates its card in box 0 and the
    // later right answer lifts it to box 1. Booked the other way round, the right answer would
    // find no card and the result would be box 0.
    void applyBooksInAnswerOrder()
    {
        SrsDeck deck;
        const Exercise retried = word(u"retried"_s);
        const Exercise known = word(u"known"_s);
        const Exercise carded = word(u"carded"_s);
        deck.insert(card(u"carded"_s, 2, u"2025-01-20"_s));
        const SessionResult result{.results = {{.exercise = retried, .correct = false},
                                               {.exercise = known, .correct = true},
                                               {.exercise = carded, .correct = true},
                                               {.exercise = retried, .correct = true}},
                                   .completed = true};
        deck.apply(result, testNow());
        QCOMPARE(deck.size(), 2);
        // Right at the first attempt and without a card, so nothing is filed for it.
        QVERIFY(!deck.contains(known.id()));
        // Wrong then right in the retry round: box 1, due tomorrow.
        QCOMPARE(deck.card(retried.id())->box, 1);
        QCOMPARE(deck.card(retried.id())->due, u"2025-01-29"_s);
        // The card was overdue since 20 January in box 2; the right answer moves it to box 3, and
        // 7 days from today give 4 February.
        QCOMPARE(deck.card(carded.id())->box, 3);
        QCOMPARE(deck.card(carded.id())->due, u"2025-02-04"_s);
        // Insertion order is kept: the older card first.
        QCOMPARE(deck.cards().first().exercise, carded);
    }

    // The deck starts full of box 5 cards, so the new mistake takes it one over the limit and
    // apply has to drop a mastered card. The new card sits in box 0 and must not be the one to go.
    void applyPrunes()
    {
        SrsDeck deck;
        for (int i = 0; i < SrsDeck::kMaxCards; ++i)
            deck.insert(card(u"m%1"_s.arg(i), 5, u"2025-03-01"_s));
        deck.apply({.results = {{.exercise = word(u"new"_s), .correct = false}}}, testNow());
        QCOMPARE(deck.size(), SrsDeck::kMaxCards);
        QVERIFY(deck.contains(word(u"new"_s).id()));
    }

    // 405 cards, some of them mastered with distinct due days.
    void prune_data()
    {
        // Five cards are over the limit of 400, but only box 5 may be pruned. With 3 mastered
        // cards just those 3 go and 402 stay; with none, the deck remains above the limit.
        QTest::addColumn<int>("mastered");
        QTest::addColumn<int>("kept");
        QTest::newRow("too few mastered") << 3 << 402;
        QTest::newRow("enough mastered") << 10 << 400;
        QTest::newRow("none mastered") << 0 << 405;
        QTest::newRow("all mastered") << 405 << 400;
    }
    void prune()
    {
        QFETCH(int, mastered);
        QFETCH(int, kept);
        SrsDeck deck;
        // Mastered cards get due days 2025-03-01 + i; the rest are in boxes 0..4.
        for (int i = 0; i < 405; ++i) {
            const bool isMastered = i < mastered;
            // Due days rise with i among the mastered cards, so the cards expected to go can be
            // named by index alone.
            deck.insert(
                card(u"c%1"_s.arg(i), isMastered ? 5 : i % 5,
                     isMastered ? Day::fromDate(QDate(2025, 3, 1).addDays(i)) : u"2025-02-01"_s));
        }
        deck.prune();
        QCOMPARE(deck.size(), kept);
        const int removed = 405 - kept;
        for (int i = 0; i < 405; ++i) {
            // The removed ones are the mastered cards with the latest due days.
            const bool gone = i < mastered && i >= mastered - removed;
            QCOMPARE(deck.contains(word(u"c%1"_s.arg(i)).id()), !gone);
        }
        // The index still finds every remaining card.
        for (const SrsCard &c : deck.cards())
            QCOMPARE(deck.card(c.exercise.id()), &c);
    }

    // Exactly 400 cards are still within the limit, so nothing goes even though all of them are
    // mastered. The comparison of whole decks also covers their order.
    void pruneLeavesSmallDecks()
    {
        SrsDeck deck;
        for (int i = 0; i < 400; ++i)
            deck.insert(card(u"c%1"_s.arg(i), 5, u"2025-03-01"_s));
        const SrsDeck before = deck;
        deck.prune();
        QCOMPARE(deck, before);
    }

    // Due cards per box (and cards not yet due): the session takes the lowest boxes first.
    void dueExercises_data()
    {
        // Index i of each list stands for box i. A session holds at most 15: in the first row 10
        // come from box 0 and 5 from box 1, in the second 12 from box 4 leave room for 3 from box
        // 5.
        QTest::addColumn<QList<int>>("duePerBox");
        QTest::addColumn<int>("notDue");
        QTest::addColumn<QList<int>>("takenPerBox");
        QTest::newRow("40 due") << QList<int>{10, 10, 10, 5, 5, 0} << 6
                                << QList<int>{10, 5, 0, 0, 0, 0};
        QTest::newRow("40 due in high boxes")
            << QList<int>{0, 0, 0, 0, 12, 28} << 0 << QList<int>{0, 0, 0, 0, 12, 3};
        QTest::newRow("fewer than 15")
            << QList<int>{2, 0, 3, 0, 0, 1} << 20 << QList<int>{2, 0, 3, 0, 0, 1};
        QTest::newRow("nothing due")
            << QList<int>{0, 0, 0, 0, 0, 0} << 12 << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void dueExercises()
    {
        QFETCH(QList<int>, duePerBox);
        QFETCH(int, notDue);
        QFETCH(QList<int>, takenPerBox);
        SrsDeck deck;
        // Boxes interleaved so that insertion order alone would not give the answer.
        int n = 0;
        // 40 rounds are enough for the largest count in the rows, 28. The due days cycle through
        // 20 to 28 January, so all of these cards are due at testNow, the last ones on that very
        // day.
        for (int round = 0; round < 40; ++round) {
            for (int box = 5; box >= 0; --box) {
                if (round < duePerBox[box])
                    deck.insert(
                        card(u"b%1-%2"_s.arg(box).arg(round), box, u"2025-01-2%1"_s.arg(n++ % 9)));
            }
        }
        // Due tomorrow but in box 0, so they would be taken first if the due day were not checked
        // before the box.
        for (int i = 0; i < notDue; ++i)
            deck.insert(card(u"later%1"_s.arg(i), 0, u"2025-01-29"_s));
        int due = 0;
        for (int count : duePerBox)
            due += count;
        // The count covers everything due and is not cut to the session size: 40 in the first row,
        // although the session has 15.
        QCOMPARE(deck.dueCount(testNow()), due);

        // The order is random here, so only the number taken from each box is compared.
        const QList<Exercise> session = deck.dueExercises(testNow(), SrsDeck::systemRandom());
        QList<int> taken(6, 0);
        for (const Exercise &e : session)
            ++taken[deck.card(e.id())->box];
        QCOMPARE(taken, takenPerBox);
        // A set drops duplicates, so equal sizes mean that no exercise was drawn twice.
        QSet<QString> ids;
        for (const Exercise &e : session)
            ids.insert(e.id());
        QCOMPARE(ids.size(), session.size());
    }

    void shuffleUsesTheGivenSource()
    {
        SrsDeck deck;
        for (int i = 0; i < 5; ++i)
            deck.insert(card(u"s%1"_s.arg(i), 0, u"2025-01-28"_s));
        // Cards of equal box and due day are expected in insertion order before the shuffle, which
        // makes that order the baseline for the results below.
        const QList<Exercise> inOrder{deck.cards()[0].exercise, deck.cards()[1].exercise,
                                      deck.cards()[2].exercise, deck.cards()[3].exercise,
                                      deck.cards()[4].exercise};

        // Fisher-Yates from the back: bounds 5, 4, 3, 2; always drawing 0 rotates the list.
        QList<quint32> bounds;
        // From 0 1 2 3 4, swapping the last open place with place 0 gives 4 1 2 3 0, then 3 1 2 4
        // 0, 2 1 3 4 0 and finally 1 2 3 4 0.
        const QList<Exercise> rotated = deck.dueExercises(testNow(), Scripted{{0}, &bounds});
        QCOMPARE(bounds, QList<quint32>({5, 4, 3, 2}));
        QCOMPARE(rotated,
                 QList<Exercise>({inOrder[1], inOrder[2], inOrder[3], inOrder[4], inOrder[0]}));

        // Drawing the top index each time leaves the order as it is.
        bounds.clear();
        // The draws 4, 3, 2, 1 are each one below their bound, so every swap exchanges an element
        // with itself.
        QCOMPARE(deck.dueExercises(testNow(), Scripted{{4, 3, 2, 1}, &bounds}), inOrder);

        // The same draws give the same session; a source that overshoots stays in range.
        bounds.clear();
        // 7 is beyond the bound 5 and 1000 beyond 4, so the deck has to bring draws into range
        // itself. Both calls work on copies of this object and therefore see the same sequence.
        const Scripted wild{{7, 1000, 3, 99}, &bounds};
        QCOMPARE(deck.dueExercises(testNow(), wild), deck.dueExercises(testNow(), wild));

        // A single due card needs no draw at all.
        SrsDeck one;
        one.insert(card(u"solo"_s, 0, u"2025-01-01"_s));
        bounds.clear();
        // The empty script would answer 0 if asked, so it is the empty bounds list that proves no
        // draw was made.
        QCOMPARE(one.dueExercises(testNow(), Scripted{{}, &bounds}).size(), 1);
        QVERIFY(bounds.isEmpty());
    }

    void jsonRoundTrip()
    {
        SrsDeck deck;
        // The match exercise brings options with non-ASCII text, and the card has its own value in
        // each field, so mixed-up fields would be noticed.
        deck.insert({.exercise = Exercise::build(
                         u"lektion:farben"_s, ExerciseType::match, u"Paare"_s, u"ok"_s,
                         {.options = {u"rot|red"_s, u"blau|blue"_s, u"grün|green"_s}}),
                     .box = 3,
                     .due = u"2025-02-04"_s,
                     .lapses = 2,
                     .lastSeen = u"2025-01-28"_s});
        deck.insert(card(u"b"_s, 0, QString()));
        deck.insert(card(u"a"_s, 5, u"2025-03-04"_s));

        const QJsonObject stored = deck.toJson();
        QCOMPARE(stored.size(), 3);
        const SrsCard &first = deck.cards().first();
        const QJsonObject entry = stored.value(first.exercise.id()).toObject();
        // The object returns its keys sorted, which is not the order in which the card lists its
        // columns.
        QCOMPARE(entry.keys(), QStringList({u"b"_s, u"d"_s, u"e"_s, u"l"_s, u"s"_s}));
        QCOMPARE(entry.value(u"b"_s).toInt(), 3);
        QCOMPARE(entry.value(u"l"_s).toInt(), 2);
        QCOMPARE(entry.value(u"e"_s).toObject(), first.exercise.toJson());

        // Through the written text; the order of a JSON object is its key order.
        const QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
        const SrsDeck back = SrsDeck::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(back.size(), deck.size());
        // Cards are compared one by one by id and not deck against deck, because insertion order
        // is lost in a JSON object.
        for (const SrsCard &c : deck.cards())
            QCOMPARE(*back.card(c.exercise.id()), c);
        QCOMPARE(back.toJson(), stored);
    }

    // Reads toJson between changes of different kinds, so a stored form that misses an insert,
    // replacement, answer or removal differs from the one rebuilt from the cards.
    void storedFormFollowsEveryChange()
    {
        SrsDeck deck;
        for (int i = 0; i < 6; ++i)
            deck.insert(card(u"m%1"_s.arg(i), 5, Day::fromDate(QDate(2025, 3, 1).addDays(i))));
        deck.insert(card(u"m0"_s, 5, u"2025-04-01"_s)); // replaced in place
        QCOMPARE(deck.toJson(), canonical(deck));
        const SrsDeck before = deck;
        // These four answers touch the possible paths: a new card, m1 falling from box 5 to 0, m2
        // staying in box 5, and the new card rising to box 1.
        deck.recordWrong(word(u"new"_s), testNow());
        deck.recordWrong(word(u"m1"_s), testNow());
        deck.recordRight(word(u"m2"_s), testNow());
        deck.recordRight(word(u"new"_s), testNow());
        QCOMPARE(deck.toJson(), canonical(deck));
        // A copy changes on its own; the deck it came from keeps its stored form.
        QCOMPARE(before.toJson(), canonical(before));
        QVERIFY(before.toJson() != deck.toJson());
        for (int i = 0; i < 400; ++i)
            deck.recordWrong(word(u"w%1"_s.arg(i)), testNow());
        // 7 cards are over the limit, but only m0 and m2 to m5 are still in box 5, so 5 go and 402
        // remain.
        deck.prune();
        // 407 cards, of which the five still mastered go.
        QCOMPARE(deck.size(), 402);
        QCOMPARE(deck.toJson(), canonical(deck));
    }

    void untouchedDeckWritesWhatWasRead()
    {
        // Keys this version does not know survive a load and a save.
        const QJsonValue stored = json(R"({"a1":{"e":{"id":"a1","type":"translate","prompt":"p",
            "difficulty":3},"b":2,"d":"2025-01-30","l":0,"s":"2025-01-27","pinned":true}})");
        const SrsDeck deck = SrsDeck::fromJson(stored);
        QCOMPARE(QJsonValue(deck.toJson()), stored);
        SrsDeck answered = deck;
        // Answered on the 28th, two days before it was due: box 2 becomes 3, and the new day is 7
        // days after the answer.
        answered.recordRight(answered.card(u"a1"_s)->exercise, testNow());
        const QJsonObject entry = answered.toJson().value(u"a1"_s).toObject();
        QCOMPARE(entry.value(u"b"_s).toInt(), 3);
        QCOMPARE(entry.value(u"d"_s).toString(), u"2025-02-04"_s);
        QCOMPARE(SrsDeck::fromJson(answered.toJson()), answered);
    }

    void irregularStoredDecksAreFiledAnew_data()
    {
        // Each row holds a stored form that cannot be kept as it is. The ids are listed in the
        // order the cards are expected in the deck, which follows the stored keys: with swapped
        // keys, x holds y and so y comes first.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("broken entry")
            << QByteArray(R"({"a":{"e":{"id":"a"}},"b":{"e":{"id":"b"},"b":"x"}})")
            << QStringList{u"a"_s};
        QTest::newRow("box clamped")
            << QByteArray(R"({"a":{"e":{"id":"a"},"b":12}})") << QStringList{u"a"_s};
        QTest::newRow("keys swapped")
            << QByteArray(R"({"x":{"e":{"id":"y"},"b":1},"y":{"e":{"id":"x"},"b":2}})")
            << QStringList{u"y"_s, u"x"_s};
        QTest::newRow("same id twice, wrong key first")
            << QByteArray(R"({"a":{"e":{"id":"b"},"b":1},"b":{"e":{"id":"b"},"b":4}})")
            << QStringList{u"b"_s};
        QTest::newRow("empty id under an empty key")
            << QByteArray(R"({"":{"e":{"id":""}},"a":{"e":{"id":"a"}}})") << QStringList{u"a"_s};
        QTest::newRow("entry that is not a map")
            << QByteArray(R"({"a":{"e":{"id":"a"}},"n":5})") << QStringList{u"a"_s};
    }
    void irregularStoredDecksAreFiledAnew()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, ids);
        const SrsDeck deck = SrsDeck::fromJson(json(stored));
        QStringList order;
        for (const SrsCard &c : deck.cards())
            order.append(c.exercise.id());
        QCOMPARE(order, ids);
        // One entry per card, under its id, reading back as that card.
        QStringList sorted = ids;
        // The deck order may differ from key order, while keys() returns sorted names, so the
        // expected ids are sorted first.
        sorted.sort();
        QCOMPARE(deck.toJson().keys(), sorted);
        // Reading the repaired form again must change nothing more, so one load and save is enough
        // to settle an irregular deck.
        const SrsDeck reread = SrsDeck::fromJson(deck.toJson());
        QCOMPARE(reread.size(), deck.size());
        for (const SrsCard &c : deck.cards())
            QCOMPARE(*reread.card(c.exercise.id()), c);
        QCOMPARE(reread.toJson(), deck.toJson());
    }

    // toColumns returns its pairs in a fixed sequence, unlike the JSON object, whose keys come
    // back sorted.
    void cardColumnsInOrder()
    {
        QStringList keys;
        for (const auto &column : card(u"x"_s, 1, u"2025-01-29"_s).toColumns())
            keys.append(column.first);
        QCOMPARE(keys, QStringList({u"e"_s, u"b"_s, u"d"_s, u"l"_s, u"s"_s}));
    }

    void nonMapIsEmptyDeck_data()
    {
        // Undefined is what looking up a missing key in a QJsonObject gives, so a profile without
        // a deck takes this path and starts empty.
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("list") << json(R"([{"e":{"id":"a"}}])");
        QTest::newRow("number") << QJsonValue(3);
        QTest::newRow("text") << QJsonValue(u"srs"_s);
    }
    void nonMapIsEmptyDeck()
    {
        QFETCH(QJsonValue, value);
        QVERIFY(SrsDeck::fromJson(value).isEmpty());
    }

    // One good card beside one broken entry: only the good one survives.
    void unreadableCardsAreDropped_data()
    {
        // A value of the wrong type costs the whole card, as does an exercise without a usable id;
        // the fields are not repaired by guessing.
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("box as text") << QByteArray(R"({"e":{"id":"x"},"b":"2"})");
        QTest::newRow("fractional box") << QByteArray(R"({"e":{"id":"x"},"b":1.5})");
        QTest::newRow("lapses as boolean") << QByteArray(R"({"e":{"id":"x"},"l":true})");
        QTest::newRow("exercise as list") << QByteArray(R"({"e":["x"],"b":1})");
        QTest::newRow("exercise as text") << QByteArray(R"({"e":"x"})");
        QTest::newRow("option that is not text")
            << QByteArray(R"({"e":{"id":"x","options":["a",2]},"b":1})");
        QTest::newRow("no exercise") << QByteArray(R"({"b":1,"d":"2025-01-01"})");
        QTest::newRow("empty exercise id") << QByteArray(R"({"e":{"id":"","prompt":"p"}})");
        QTest::newRow("entry that is not a map") << QByteArray(R"("x")");
        QTest::newRow("entry that is a list") << QByteArray(R"([1,2])");
    }
    void unreadableCardsAreDropped()
    {
        QFETCH(QByteArray, broken);
        // The broken entry is pasted in as raw text under its own key, so it may be any JSON
        // value, not just an object.
        const QByteArray stored = R"({"good":{"e":{"id":"good","type":"translate","prompt":"p"},)"
                                  R"("b":2,"d":"2025-01-30","l":1,"s":"2025-01-27"},"bad":)" +
                                  broken + "}";
        const SrsDeck deck = SrsDeck::fromJson(json(stored));
        QCOMPARE(deck.size(), 1);
        const SrsCard *c = deck.card(u"good"_s);
        QVERIFY(c);
        QCOMPARE(c->box, 2);
        QCOMPARE(c->lapses, 1);
        QCOMPARE(c->due, u"2025-01-30"_s);
        QCOMPARE(c->lastSeen, u"2025-01-27"_s);
    }

    void lenientCardFields_data()
    {
        // Missing and null numbers count as 0, and a number given as a day is kept as its digits.
        // Only values of a wrong type, such as "2" for a box, make a card unreadable.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("lapses");
        QTest::addColumn<QString>("due");
        QTest::newRow("missing numbers and days")
            << QByteArray(R"({"e":{"id":"x"}})") << 0 << 0 << QString();
        QTest::newRow("null numbers")
            << QByteArray(R"({"e":{"id":"x"},"b":null,"l":null})") << 0 << 0 << QString();
        QTest::newRow("whole number written as fraction")
            << QByteArray(R"({"e":{"id":"x"},"b":3.0})") << 3 << 0 << QString();
        // The interval table is indexed by the box, so a box outside it is brought back in.
        QTest::newRow("box above 5")
            << QByteArray(R"({"e":{"id":"x"},"b":9})") << 5 << 0 << QString();
        QTest::newRow("negative box")
            << QByteArray(R"({"e":{"id":"x"},"b":-4})") << 0 << 0 << QString();
        QTest::newRow("numeric day")
            << QByteArray(R"({"e":{"id":"x"},"d":20250101})") << 0 << 0 << u"20250101"_s;
    }
    void lenientCardFields()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, box);
        QFETCH(int, lapses);
        QFETCH(QString, due);
        const SrsDeck deck = SrsDeck::fromJson(json(R"({"x":)" + stored + "}"));
        QCOMPARE(deck.size(), 1);
        const SrsCard *c = deck.card(u"x"_s);
        QCOMPARE(c->box, box);
        QCOMPARE(c->lapses, lapses);
        QCOMPARE(c->due, due);
        // A box brought back into range is written back in range.
        QCOMPARE(jsonInt(deck.toJson().value(u"x"_s).toObject().value(u"b"_s)).value_or(0), box);
        // The card moves on from any stored box.
        SrsDeck moved = deck;
        moved.recordRight(c->exercise, testNow());
        // Box 5 stays at 5, and the negative box, read as 0, moves to 1.
        QCOMPARE(moved.card(u"x"_s)->box, std::min(box + 1, 5));
    }

    void cardsAreKeyedByTheirExercise()
    {
        // A card filed under a key other than its exercise id would never be found by an answer.
        const SrsDeck deck = SrsDeck::fromJson(json(R"({"old-key":{"e":{"id":"abc"},"b":1},
            "zzz":{"e":{"id":"abc"},"b":4}})"));
        // Both entries hold the exercise abc, so one card remains, and the first in key order
        // wins: old-key comes before zzz, which leaves box 1 rather than 4.
        QCOMPARE(deck.size(), 1);
        QVERIFY(deck.contains(u"abc"_s));
        QVERIFY(!deck.contains(u"old-key"_s));
        QCOMPARE(deck.card(u"abc"_s)->box, 1);
        SrsDeck answered = deck;
        answered.recordRight(deck.card(u"abc"_s)->exercise, testNow());
        QCOMPARE(answered.card(u"abc"_s)->box, 2);
    }
};

int main(int argc, char *argv[])
{
    // The zone has to be in place before any local time is computed. The last argument overwrites
    // a TZ already in the environment, and tzset makes the C library take it up.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestSrsDeck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_srs_deck.moc"
