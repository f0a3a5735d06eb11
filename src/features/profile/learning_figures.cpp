/*
 * Turns a user profile into the plain values that a statistics view shows. compute copies the
 * totals, builds seven day bars ending today, and then lists each known achievement as earned or
 * locked. It reads no clock or shared state for the moment and language, which come in as
 * arguments.
 */
#include "learning_figures.h"

#include "learning/achievements.h"
#include "learning/day.h"

#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace LearningFigureRules {

double barHeight(int xp, int dailyGoal, int largestOfWeek)
{
    // The 1 prevents a division by zero. With a goal of 50, a weekly high of 40 and 25 points, the
    // bar is 25 / 50 * 72 = 36; a day without points still gets 3.
    const int scale = std::max({dailyGoal, largestOfWeek, 1});
    return std::clamp(double(xp) / scale * kBarMax, kBarMin, kBarMax);
}

QString weekdayShort(int dayOfWeek, const QString &lang)
{
    static const QStringList german{u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s, u"So"_s};
    static const QStringList english{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s,
                                     u"Fri"_s, u"Sat"_s, u"Sun"_s};
    const QStringList &names = lang == u"de"_s ? german : english;
    // value() returns an empty string for a day outside 1 to 7.
    return names.value(dayOfWeek - 1);
}

int accuracyPercent(int right, int total)
{
    if (total <= 0)
        return 0;
    // 100.0 forces floating-point division: 2 of 3 gives 66.7, rounded to 67.
    return qRound(100.0 * right / total);
}

LearningFigures compute(const UserProfile &profile, int vocabulary, int cards, const QDateTime &now,
                        const QString &lang)
{
    LearningFigures f;
    f.answered = profile.answeredTotal();
    f.hasAnswers = f.answered > 0;
    f.level = profile.level();
    f.xp = profile.xp();
    f.levelProgress = profile.levelProgress();
    f.streak = profile.streak();
    f.longestStreak = profile.longestStreak();
    f.accuracyPercent = accuracyPercent(profile.answeredCorrect(), f.answered);
    f.vocabulary = vocabulary;
    f.cards = cards;

    const QMap<QString, int> history = profile.xpHistory();
    int largest = 0;
    for (int back = 6; back >= 0; --back) {
        DayBar bar;
        bar.day = Day::plus(-back, now);
        bar.xp = history.value(bar.day);
        bar.weekday = weekdayShort(Day::parse(bar.day).value_or(now.date()).dayOfWeek(), lang);
        bar.reachedGoal = bar.xp >= profile.dailyGoal();
        largest = std::max(largest, bar.xp);
        f.days.append(bar);
    }
    // Heights need a second pass because the week's largest value is known only after all seven
    // days are read.
    for (DayBar &bar : f.days)
        bar.height = barHeight(bar.xp, profile.dailyGoal(), largest);

    const QStringList owned = profile.badges();
    for (const Achievement &a : kAchievements) {
        const bool earned = owned.contains(a.id);
        f.badges.append({a.id, earned ? a.icon : QString(kLockedAchievementIcon), a.title(lang),
                         a.description(lang), earned});
    }
    return f;
}

} // namespace LearningFigureRules
