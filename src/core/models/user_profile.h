#pragma once

#include "column_map.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

/// The learner's profile row. Immutable: a change is a copy made with `copyWith`.
class UserProfile
{
public:
    /// Fields to replace in `copyWith`; unset fields keep their value.
    struct Changes
    {
        std::optional<QString> email = std::nullopt;
        std::optional<QString> name = std::nullopt;
        std::optional<QString> language = std::nullopt;
        std::optional<QString> learningStyle = std::nullopt;
        std::optional<bool> onboardingComplete = std::nullopt;
        std::optional<int> streak = std::nullopt;
        std::optional<QString> lastActiveDay = std::nullopt;
        std::optional<QJsonObject> progress = std::nullopt;
        std::optional<QStringList> recentTopics = std::nullopt;
        std::optional<int> xp = std::nullopt;
        std::optional<int> dailyGoal = std::nullopt;
        std::optional<int> longestStreak = std::nullopt;
        std::optional<QString> lastLearnDay = std::nullopt;
        std::optional<int> streakFreezes = std::nullopt;
    };

    static constexpr int kDefaultDailyGoal = 30;
    static constexpr int kDefaultStreakFreezes = 1;

    /// The profile a new learner starts with.
    UserProfile(const QString &id, const QString &email);
    /// An empty profile (no id); async code needs values it can make before filling them.
    UserProfile() = default;

    /// Reads a `profiles` row. Absent and null columns take their defaults; a column holding a
    /// value of the wrong type is broken stored data and throws DataFormatError. The five
    /// learning columns fall back to the same keys in `progress` when they hold no usable value.
    static UserProfile fromMap(const QString &id, const QJsonObject &row);

    ColumnMap toUpdateMap() const;
    ColumnMap toInsertMap() const;

    UserProfile copyWith(const Changes &changes) const;

    const QString &id() const { return m_id; }
    const QString &email() const { return m_email; }
    const QString &name() const { return m_name; }
    const QString &language() const { return m_language; }
    const QString &learningStyle() const { return m_learningStyle; }
    bool onboardingComplete() const { return m_onboardingComplete; }
    int streak() const { return m_streak; }
    const QString &lastActiveDay() const { return m_lastActiveDay; }
    const QJsonObject &progress() const { return m_progress; }
    const QStringList &recentTopics() const { return m_recentTopics; }
    int xp() const { return m_xp; }
    int dailyGoal() const { return m_dailyGoal; }
    int longestStreak() const { return m_longestStreak; }
    const QString &lastLearnDay() const { return m_lastLearnDay; }
    int streakFreezes() const { return m_streakFreezes; }

    // Derived values. The ones that depend on the day take the present as an argument.
    int xpToday(const QDateTime &now) const;
    bool dailyGoalReached(const QDateTime &now) const;
    double goalProgress(const QDateTime &now) const;
    int xpToGoal(const QDateTime &now) const;
    int level() const;
    int xpIntoLevel() const;
    int xpPerLevel() const;
    double levelProgress() const;
    QStringList badges() const;
    int answeredTotal() const;
    int answeredCorrect() const;
    double accuracy() const;
    QMap<QString, int> xpHistory() const;

    /// Level for a number of points: 1 below 1 point, else floor(sqrt(xp / 50)) + 1.
    static int levelFor(int xp);

    bool operator==(const UserProfile &other) const = default;

private:
    QString m_id;
    QString m_email;
    QString m_name;
    QString m_language = QStringLiteral("en");
    QString m_learningStyle;
    bool m_onboardingComplete = false;
    int m_streak = 0;
    QString m_lastActiveDay;
    QJsonObject m_progress;
    QStringList m_recentTopics;
    int m_xp = 0;
    int m_dailyGoal = kDefaultDailyGoal;
    int m_longestStreak = 0;
    QString m_lastLearnDay;
    int m_streakFreezes = kDefaultStreakFreezes;
};

/// A JSON number that is a whole number within int range; JSON itself has no integer type.
std::optional<int> jsonInt(const QJsonValue &value);
