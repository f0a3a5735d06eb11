#pragma once

#include "l10n/app_strings.h"
#include "learning/session_booking.h"
#include "models/user_profile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

/// One earned badge as the page shows it, in one language.
struct BadgeCard
{
    QString icon;
    QString title;
    QString description;

    bool operator==(const BadgeCard &other) const = default;
};

/// What the session-complete page shows for an outcome, worked out once.
struct SessionFigures
{
    /// Right answers, " / ", all answers.
    QString score;
    /// Right over all answers, 0..1, and as a rounded percentage.
    double accuracy = 0.0;
    int accuracyPercent = 0;
    QString accuracyText;
    /// Empty without a level-up.
    QString levelUpBanner;
    bool goalBanner = false;
    bool streakSavedBanner = false;
    /// Empty once the day's goal is reached.
    QString xpToGoal;
    QList<BadgeCard> badges;
};

/// Points still missing to the daily goal, limited to 0..goal; none once the day's points reach
/// the goal.
std::optional<int> xpLeftToGoal(int dailyGoal, int xpToday);

/// The page's figures for an outcome. `profile` is the learner's profile after the booking (for
/// the day's points); `strings` speaks the learner's language.
SessionFigures sessionFigures(const SessionOutcome &outcome,
                              const std::optional<UserProfile> &profile, const AppStrings &strings,
                              const QDateTime &now);
