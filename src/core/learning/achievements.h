#pragma once

#include "models/exercise.h"
#include "models/user_profile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/// What the achievement criteria look at, after a booking.
struct AchievementContext
{
    UserProfile profile = {};
    SessionResult result = {};
    /// Vocabulary entries over all of the learner's projects.
    int vocabCount = 0;
    /// "reviews_cleared" after the booking.
    int reviewsCleared = 0;
    /// The moment of the booking; its local hour decides the time-of-day badges.
    QDateTime now = {};
};

/// A badge: texts per language code and the condition under which it is earned.
struct Achievement
{
    QString id = {};
    QString icon = {};
    QHash<QString, QString> titles = {};
    QHash<QString, QString> descriptions = {};
    bool (*earned)(const AchievementContext &) = nullptr;

    /// The text for `lang`, else English, else the id.
    QString title(const QString &lang) const;
    /// The text for `lang`, else English, else empty.
    QString description(const QString &lang) const;
};

/// The twelve achievements in the order of checking and display.
extern const QList<Achievement> kAchievements;
/// The icon of a badge not yet earned.
inline constexpr QLatin1StringView kLockedAchievementIcon{"lock"};

const Achievement *achievementById(const QString &id);

/// The ids, in list order, that are not owned yet and whose criterion holds.
QStringList newlyEarned(const AchievementContext &context, const QStringList &owned);
