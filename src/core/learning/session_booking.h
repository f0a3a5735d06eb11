#pragma once

#include "achievements.h"
#include "models/exercise.h"
#include "models/user_profile.h"
#include "srs_deck.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

/// What a finished session earned; shown on the session-complete page.
struct SessionOutcome
{
    SessionResult result = {};
    /// Including the perfect-session and daily-goal bonuses.
    int xpGained = 0;
    int level = 1;
    bool levelUp = false;
    int streak = 0;
    /// This session carried the day's points from below the daily goal to at least the goal.
    bool goalReached = false;
    /// A streak protection was spent to keep the streak.
    bool freezeUsed = false;
    QList<Achievement> newAchievements = {};

    /// The outcome of a session that books nothing.
    static SessionOutcome empty(const SessionResult &result);
};

/// Everything one booking changes.
struct SessionBooking
{
    UserProfile profile = {};
    SrsDeck deck = {};
    SessionOutcome outcome = {};
};

namespace SessionPoints {
constexpr int kRight = 10;
constexpr int kWrong = 2;
constexpr int kPerfectBonus = 15;
constexpr int kPerfectMinAnswers = 5;
constexpr int kGoalBonus = 20;
constexpr int kMaxFreezes = 2;
constexpr int kHistoryDays = 30;
} // namespace SessionPoints

/// Books one practice session into the learner's figures: points with bonuses, level, streak
/// and its protections, the daily history, the answer totals, the review deck and the badges.
/// Pure: `now` is the moment of the booking, `vocabCount` the learner's vocabulary entries over
/// all projects. Nothing to book (no answers) gives nothing; the caller then shows
/// `SessionOutcome::empty(result)`. Stored progress values of the wrong type read as absent.
std::optional<SessionBooking> bookSession(const UserProfile &profile, const SessionResult &result,
                                          const SrsDeck &deck, int vocabCount,
                                          const QDateTime &now);

/// "YYYY-Wn", n unpadded, weeks from Monday counted without a correction at the turn of the
/// year: the last days of December can be week 53 and the first days of January week 0.
QString weekKey(const QDateTime &dateTime);

/// The 30 latest days of a day-key to points map (keys compared as text).
QMap<QString, int> pruneHistory(QMap<QString, int> history);
