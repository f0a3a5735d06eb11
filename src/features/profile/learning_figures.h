#pragma once

#include "models/user_profile.h"

#include <QDateTime>
#include <QList>
#include <QString>

/// One day of the last-seven-days chart.
struct DayBar
{
    QString day;     // day key
    QString weekday; // "Mo" … "So" in German, "Mon" … "Sun" otherwise
    int xp = 0;
    double height = 0; // pixels, 3..72
    bool reachedGoal = false;
};

/// One badge as the statistics block shows it.
struct BadgeTile
{
    QString id;
    QString icon; // the badge's own icon when earned, else the padlock
    QString title;
    QString description;
    bool earned = false;
};

/// Everything the statistics block of the profile page shows, in the learner's language.
struct LearningFigures
{
    bool hasAnswers = false;
    int level = 1;
    int xp = 0;
    double levelProgress = 0;
    int streak = 0;
    int longestStreak = 0;
    int accuracyPercent = 0;
    int answered = 0;
    int vocabulary = 0;
    int cards = 0;
    QList<DayBar> days;
    QList<BadgeTile> badges;
};

namespace LearningFigureRules {

constexpr double kBarMax = 72;
constexpr double kBarMin = 3;

/// A day's bar: its points over the largest of the daily goal and the seven days' points (at
/// least 1), times 72, limited to 3..72.
double barHeight(int xp, int dailyGoal, int largestOfWeek);
/// Monday is 1.
QString weekdayShort(int dayOfWeek, const QString &lang);
/// Right over all answers as a rounded percentage; 0 without answers.
int accuracyPercent(int right, int total);

/// The figures of a profile at a moment; `vocabulary` and `cards` come from the application
/// state (all courses' words, the review deck's size).
LearningFigures compute(const UserProfile &profile, int vocabulary, int cards, const QDateTime &now,
                        const QString &lang);

} // namespace LearningFigureRules
