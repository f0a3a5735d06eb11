/*
 * Turns one finished session into the learner's next state without changing its inputs:
 * bookSession works on copies and returns a new profile, deck and outcome. Points are settled
 * first, because level, daily goal and streak depend on them. Deck, streak, protections and
 * history follow and are laid over the old progress object, so keys not written here survive.
 * Badges come last, since they are judged on the profile that already holds the new figures.
 */
#include "session_booking.h"

#include "day.h"

#include <QJsonArray>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Stored totals can be anything up to the int limit; adding must not overflow.
int addCapped(int a, qint64 b)
{
    // Widening a before the addition matters: INT_MAX + 10 is formed exactly in 64 bits and then
    // cut back to INT_MAX.
    return int(std::clamp<qint64>(qint64(a) + b, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

int progressInt(const QJsonObject &progress, const QString &key)
{
    return jsonInt(progress.value(key)).value_or(0);
}

} // namespace

SessionOutcome SessionOutcome::empty(const SessionResult &result)
{
    return SessionOutcome{.result = result};
}

QString weekKey(const QDateTime &dateTime)
{
    const QDate date = dateTime.toLocalTime().date();
    // d counts from 0 on 1 January and w runs from 1 (Monday) to 7. Wednesday 1 January 2025 gives
    // (0 - 3 + 11) / 7 = 1, and Monday 6 January gives (5 - 1 + 11) / 7 = 2. Friday 1 January 2021
    // gives 6 / 7 = 0.
    const qint64 d = QDate(date.year(), 1, 1).daysTo(date);
    const qint64 w = date.dayOfWeek();
    // d - w + 11 is at least 4, so integer division is the floor.
    return u"%1-W%2"_s.arg(date.year()).arg((d - w + 11) / 7);
}

QMap<QString, int> pruneHistory(QMap<QString, int> history)
{
    // QMap is sorted by key, so begin() is the smallest text, which for padded day keys is the
    // oldest day.
    while (history.size() > SessionPoints::kHistoryDays)
        history.erase(history.begin());
    return history;
}

std::optional<SessionBooking> bookSession(const UserProfile &profile, const SessionResult &result,
                                          const SrsDeck &deck, int vocabCount, const QDateTime &now)
{
    using namespace SessionPoints;
    const qsizetype answers = result.results.size();
    if (answers == 0)
        return std::nullopt;

    const QString today = Day::today(now);
    const QJsonObject &oldProgress = profile.progress();

    const int right = result.correctCount();
    // Five answers with four right give 4 * 10 + 1 * 2 = 42; five out of five give 50 + 15 = 65.
    qint64 sessionXp = qint64(right) * kRight + qint64(answers - right) * kWrong;
    if (result.isPerfect() && answers >= kPerfectMinAnswers)
        sessionXp += kPerfectBonus;

    const int goal = profile.dailyGoal();
    const int before = profile.xpToday(now);
    // Only the session that crosses the goal earns the bonus. With a goal of 50 and 40 points
    // before, a session of 12 crosses it and yields 32; the next one that day starts above the
    // goal and gets nothing extra.
    const bool goalReached = before < goal && qint64(before) + sessionXp >= goal;
    if (goalReached)
        sessionXp += kGoalBonus;
    const int xpGained = addCapped(0, sessionXp);

    const int newXp = addCapped(profile.xp(), xpGained);
    const bool levelUp = UserProfile::levelFor(newXp) > UserProfile::levelFor(profile.xp());

    int cleared = 0;
    // Counted against the deck as it was before the booking, so a card first created by a wrong
    // answer in this same session does not count as cleared.
    for (const ExerciseResult &r : result.results) {
        if (r.correct && deck.contains(r.exercise.id()))
            ++cleared;
    }

    SrsDeck booked = deck;
    booked.apply(result, now);

    int streak = profile.streak();
    int longest = profile.longestStreak();
    int freezes = profile.streakFreezes();
    QString lastLearnDay = profile.lastLearnDay();
    bool freezeUsed = false;
    const std::optional<int> gap = Day::diff(lastLearnDay, today);
    // An unpadded key of today ("2025-5-20") is today too and must not restart the streak.
    const bool learnedToday = lastLearnDay == today || gap == 0;
    // The streak moves at most once a day. The bonus already in sessionXp cannot tip this test,
    // because it was only added once the goal had been met without it.
    if (qint64(before) + sessionXp >= goal && !learnedToday) {
        if (!gap) {
            streak = 1;
        } else if (*gap == 1) {
            streak = addCapped(streak, 1);
        } else if (*gap == 2 && freezes >= 1) {
            // A gap of 2 means exactly one missed day. Last day 18 May, today 20 May: a streak of
            // 6 becomes 7 and one protection is spent.
            streak = addCapped(streak, 1);
            freezes -= 1;
            freezeUsed = true;
        } else {
            // Longer gaps, a missed day without protection and a last day in the future all start
            // again at 1.
            streak = 1;
        }
        lastLearnDay = today;
        longest = std::max(longest, streak);
    }

    const QString week = weekKey(now);
    const QJsonValue storedWeek = oldProgress.value(u"freeze_week"_s);
    // The first booking under a new week key grants one protection, up to kMaxFreezes. It comes
    // after the streak step, so the new protection cannot rescue a streak in the booking that
    // grants it.
    if (!storedWeek.isString() || storedWeek.toString() != week)
        freezes = std::min(addCapped(freezes, 1), kMaxFreezes);

    QMap<QString, int> history = profile.xpHistory();
    history[today] = addCapped(history.value(today), xpGained);
    history = pruneHistory(std::move(history));
    QJsonObject historyJson;
    for (auto it = history.cbegin(); it != history.cend(); ++it)
        historyJson.insert(it.key(), it.value());

    const int reviewsCleared = addCapped(progressInt(oldProgress, u"reviews_cleared"_s), cleared);

    QJsonObject progress = oldProgress;
    progress.insert(u"srs"_s, booked.toJson());
    progress.insert(u"xp_today"_s, addCapped(before, xpGained));
    progress.insert(u"xp_day"_s, today);
    progress.insert(u"xp_history"_s, historyJson);
    progress.insert(u"answered_total"_s,
                    addCapped(progressInt(oldProgress, u"answered_total"_s), answers));
    progress.insert(u"answered_correct"_s,
                    addCapped(progressInt(oldProgress, u"answered_correct"_s), right));
    progress.insert(u"reviews_cleared"_s, reviewsCleared);
    progress.insert(u"freeze_week"_s, week);
    progress.insert(u"xp"_s, newXp);
    progress.insert(u"daily_goal"_s, goal);
    progress.insert(u"longest_streak"_s, longest);
    progress.insert(u"last_learn_day"_s, lastLearnDay);
    progress.insert(u"streak_freezes"_s, freezes);

    // Several figures live both as fields and inside progress, so both must be given the same
    // values.
    UserProfile::Changes changes{.streak = streak,
                                 .progress = progress,
                                 .xp = newXp,
                                 .longestStreak = longest,
                                 .lastLearnDay = lastLearnDay,
                                 .streakFreezes = freezes};
    UserProfile bookedProfile = profile.copyWith(changes);

    const QStringList owned = profile.badges();
    const QStringList earned = newlyEarned({.profile = bookedProfile,
                                            .result = result,
                                            .vocabCount = vocabCount,
                                            .reviewsCleared = reviewsCleared,
                                            .now = now},
                                           owned);
    if (!earned.isEmpty()) {
        progress.insert(u"badges"_s, QJsonArray::fromStringList(owned + earned));
        // The profile was built with progress as it stood before the badges, so it has to be given
        // the extended object again.
        bookedProfile = bookedProfile.copyWith({.progress = progress});
    }

    SessionOutcome outcome{.result = result,
                           .xpGained = xpGained,
                           .level = UserProfile::levelFor(newXp),
                           .levelUp = levelUp,
                           .streak = streak,
                           .goalReached = goalReached,
                           .freezeUsed = freezeUsed,
                           .newAchievements = {}};
    for (const QString &id : earned) {
        // An id without a known achievement is still stored as a badge but is left out of the
        // outcome's list.
        if (const Achievement *a = achievementById(id))
            outcome.newAchievements.append(*a);
    }

    return SessionBooking{.profile = std::move(bookedProfile),
                          .deck = std::move(booked),
                          .outcome = std::move(outcome)};
}
