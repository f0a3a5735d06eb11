/*
 * Computes the display figures from the arguments alone, with the clock passed in and no state
 * kept between calls.
 */
#include "session_figures.h"

#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<int> xpLeftToGoal(int dailyGoal, int xpToday)
{
    if (xpToday >= dailyGoal)
        return std::nullopt;
    // With a goal of 50, 30 points leave 20, and -10 points leave 50 rather than 60. The inner max
    // stops the upper bound falling below 0, since std::clamp needs ordered bounds.
    return std::clamp(dailyGoal - xpToday, 0, std::max(dailyGoal, 0));
}

SessionFigures sessionFigures(const SessionOutcome &outcome,
                              const std::optional<UserProfile> &profile, const AppStrings &strings,
                              const QDateTime &now)
{
    SessionFigures f;
    const SessionResult &result = outcome.result;
    f.score = u"%1 / %2"_s.arg(result.correctCount()).arg(result.results.size());
    f.accuracy = result.accuracy();
    // Two right out of three give 66.67, shown as 67%.
    f.accuracyPercent = qRound(f.accuracy * 100.0);
    f.accuracyText = QString::number(f.accuracyPercent) + u'%';
    if (outcome.levelUp)
        f.levelUpBanner = strings.t(u"levelUp"_s) + u' ' + strings.t(u"level"_s) + u' ' +
                          QString::number(outcome.level);
    f.goalBanner = outcome.goalReached;
    f.streakSavedBanner = outcome.freezeUsed;
    // Without a profile the day's points are unknown, so xpToGoal stays empty.
    if (profile) {
        if (const auto left = xpLeftToGoal(profile->dailyGoal(), profile->xpToday(now)))
            f.xpToGoal = strings.t(u"xpToGoal"_s, {{u"n"_s, QString::number(*left)}});
    }
    for (const Achievement &a : outcome.newAchievements)
        f.badges.append({a.icon, a.title(strings.lang()), a.description(strings.lang())});
    return f;
}
