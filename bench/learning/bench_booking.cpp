// Time per call of the session booking and of the review deck's JSON reading and writing, at
// the sizes a long-time learner reaches: 400 cards, 30 days of history.

#include "learning/day.h"
#include "learning/session_booking.h"
#include "learning/srs_deck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 31;
// 20 ms in nanoseconds, the length a round aims at; measure() spends a quarter of it on finding
// the call count.
constexpr qint64 kRoundNanos = 20'000'000;

// Volatile makes each store count as a side effect, so the compiler can't drop the addition of a
// call's result. main() reads it once more for the exit code.
volatile qint64 g_sink = 0;

// The number is part of both question and answer, so equal numbers build equal content and
// different numbers differ. fullDeck() and typicalSession() rely on that to hit or miss a card.
// The first option has to repeat the answer text exactly.
Exercise lessonItem(int i)
{
    return Exercise::build(
        u"lektion:fotografie grundlagen"_s, ExerciseType::multipleChoice,
        u"Frage %1: Welche Blende ergibt bei gleicher Belichtungszeit das hellere Bild?"_s.arg(i),
        u"f/2.8 (Antwort %1)"_s.arg(i),
        {.options = {u"f/2.8 (Antwort %1)"_s.arg(i), u"f/8"_s, u"f/11"_s, u"f/16"_s},
         .explanation = u"Eine kleinere Blendenzahl bedeutet eine größere Öffnung und damit mehr "
                        u"Licht auf dem Sensor."_s,
         .imageQuery = u"camera aperture"_s});
}

// 400 cards, boxes 0..5 in turn, due days spread over the next weeks.
SrsDeck fullDeck(const QDateTime &now)
{
    SrsDeck deck;
    for (int i = 0; i < SrsDeck::kMaxCards; ++i) {
        // The due offset runs from -5 to 34 days: card 0 was due five days ago, card 5 is due
        // today, card 39 in 34 days. The cycles of 6, 40, 3 and 20 differ in length, so box, due
        // day, lapses and last day seen mix across the deck.
        deck.insert({.exercise = lessonItem(i),
                     .box = i % 6,
                     .due = Day::plus(i % 40 - 5, now),
                     .lapses = i % 3,
                     .lastSeen = Day::plus(-(i % 20), now)});
    }
    return deck;
}

// 20 answers: 10 right to carded exercises, 5 wrong new ones (the deck goes over 400 and is
// pruned), 5 right without a card.
SessionResult typicalSession()
{
    SessionResult r{.results = {}, .completed = true};
    // Steps of seven pick the cards 0, 7 and so on up to 63, all inside the deck. The numbers from
    // 1000 and from 2000 lie beyond it and don't overlap, so no exercise comes up twice in the
    // session.
    for (int i = 0; i < 10; ++i)
        r.results.append({.exercise = lessonItem(i * 7), .correct = true});
    for (int i = 0; i < 5; ++i)
        r.results.append({.exercise = lessonItem(1000 + i), .correct = false});
    for (int i = 0; i < 5; ++i)
        r.results.append({.exercise = lessonItem(2000 + i), .correct = true});
    return r;
}

UserProfile seasonedLearner(const SrsDeck &deck, const QDateTime &now)
{
    QJsonObject history;
    // Starts at one day back, because today's points sit in xp_today and xp_day instead. Yesterday
    // gets 21 and the day 30 days ago gets 50.
    for (int i = 1; i <= 30; ++i)
        history.insert(Day::plus(-i, now), 20 + i);
    // The deck stored here is the one main() also hands to bookSession as an argument of its own,
    // so profile and argument describe the same cards.
    QJsonObject progress{
        {u"srs"_s, deck.toJson()},
        {u"xp_today"_s, 12},
        {u"xp_day"_s, Day::today(now)},
        {u"xp_history"_s, history},
        {u"answered_total"_s, 5230},
        {u"answered_correct"_s, 4410},
        {u"reviews_cleared"_s, 640},
        {u"freeze_week"_s, weekKey(now)},
        {u"badges"_s, QJsonArray{u"first_session"_s, u"streak_7"_s, u"level_5"_s}},
        {u"theme"_s, u"dark"_s},
    };
    return UserProfile(u"bench"_s, u"bench@example.org"_s)
        .copyWith({.streak = 41,
                   .progress = progress,
                   .xp = 9000,
                   .dailyGoal = 50,
                   .longestStreak = 41,
                   .lastLearnDay = Day::plus(-1, now),
                   .streakFreezes = 1});
}

struct Figures
{
    double median = 0;
    double min = 0;
    double max = 0;
    qint64 callsPerRound = 0;
};

// Per-call time in microseconds over rounds of about 20 ms each.
Figures measure(const std::function<qint64()> &call)
{
    QElapsedTimer timer;
    qint64 calls = 0;
    timer.start();
    // Calibration, which also warms up the code: it counts the calls that fit into 5 ms and takes
    // four times as many per round. 250 calls lead to rounds of 1000. The clock is read after
    // every call here but not in the rounds, so very short calls end up with rounds under 20 ms.
    while (timer.nsecsElapsed() < kRoundNanos / 4) {
        g_sink = g_sink + call();
        ++calls;
    }
    // The lower bound of one keeps the division by perRound below from ever dividing by zero.
    const qint64 perRound = std::max<qint64>(1, calls * 4);

    std::vector<double> micros;
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        for (qint64 i = 0; i < perRound; ++i)
            g_sink = g_sink + call();
        // Nanoseconds to microseconds, then per call: a round of 20 ms with 1000 calls gives 20.
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0 / double(perRound));
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros.front(), micros.back(), perRound};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // A fixed moment instead of the current time, so due days, history and week are the same in
    // every run of the benchmark.
    const QDateTime now(QDate(2025, 5, 20), QTime(18, 30));
    const SrsDeck deck = fullDeck(now);
    const UserProfile profile = seasonedLearner(deck, now);
    const SessionResult result = typicalSession();
    const QJsonObject deckJson = deck.toJson();
    const QByteArray deckText = QJsonDocument(deckJson).toJson(QJsonDocument::Compact);
    // Read once, outside the timing, so the case that books on this deck measures the booking and
    // not the reading.
    const SrsDeck readDeck = SrsDeck::fromJson(deckJson);

    // A trial with the arguments of the first case. The five wrong new answers would take the deck
    // to 405, so a size of exactly kMaxCards shows that pruning took place. It also shows that a
    // booking comes back, which the first case dereferences without asking.
    const auto booked = bookSession(profile, result, deck, 120, now);
    if (!booked || booked->deck.size() != SrsDeck::kMaxCards) {
        out << "unexpected booking result\n";
        return 1;
    }

    // Each case returns a number taken from its result, which measure() adds to the sink. The
    // lambdas refer to the locals above and build none of the input data themselves.
    const QList<std::pair<QString, std::function<qint64()>>> cases{
        {u"bookSession (400 cards, 30-day history, 20 answers)"_s,
         [&] { return qint64(bookSession(profile, result, deck, 120, now)->outcome.xpGained); }},
        {u"SrsDeck::fromJson (400 cards, parsed JSON)"_s,
         [&] { return qint64(SrsDeck::fromJson(deckJson).size()); }},
        {u"SrsDeck::toJson (400 cards, the kept stored form)"_s,
         [&] { return qint64(deck.toJson().size()); }},
        {u"400 x SrsDeck::insert (every card's JSON built anew)"_s,
         [&] {
             // Starts empty in each call, so every card is a real insertion and not the
             // replacement of one already there.
             SrsDeck built;
             for (const SrsCard &card : deck.cards())
                 built.insert(card);
             return qint64(built.size());
         }},
        {u"bookSession on a deck just read with SrsDeck::fromJson"_s,
         [&] {
             // Differs from the first case only in where the deck came from, so the gap between
             // the two rows is the effect of that origin.
             return qint64(bookSession(profile, result, readDeck, 120, now)->outcome.xpGained);
         }},
        {u"text -> SrsDeck (QJsonDocument::fromJson + fromJson)"_s,
         [&] {
             return qint64(SrsDeck::fromJson(QJsonDocument::fromJson(deckText).object()).size());
         }},
        {u"SrsDeck -> text (toJson + QJsonDocument::toJson)"_s,
         [&] {
             return qint64(QJsonDocument(deck.toJson()).toJson(QJsonDocument::Compact).size());
         }},
    };

    out << "deck JSON text: " << deckText.size() << " bytes for " << deck.size() << " cards\n";
    out << "median / min / max of " << kRounds << " rounds, microseconds per call\n";
    for (const auto &[name, call] : cases) {
        const Figures f = measure(call);
        out << QString::number(f.median, 'f', 2).rightJustified(9) << " / "
            << QString::number(f.min, 'f', 2) << " / " << QString::number(f.max, 'f', 2) << "  "
            << name << "  (" << f.callsPerRound << " calls per round)\n";
        out.flush();
    }
    // Using the sum here gives the sink a last reader; the exit code is 0 unless the sum happens
    // to be -1.
    return g_sink == -1 ? 2 : 0;
}
