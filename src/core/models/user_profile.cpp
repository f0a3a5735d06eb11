/*
 * Turns a profile row into an immutable value, writes it back as columns, and derives daily-goal,
 * level and answer figures from it. Reading is strict for the plain columns, which throw on a
 * wrong type, and tolerant for the learning columns, which fall back to the progress object and
 * then to a default. The derived figures are computed on each call from the points, the goal and
 * the progress object, and nothing is cached. The level methods build on one another and share the
 * rule that level n starts at 50 * (n - 1)^2 points.
 */
#include "user_profile.h"

#include "learning/day.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

// The range test comes before the cast because converting an out-of-range double to int is
// undefined. 3.0 gives 3; 3.5, 3e9 and the text "3" give no value.
std::optional<int> jsonInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

namespace {

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

[[noreturn]] void wrongType(const QString &column, const QString &expected)
{
    throw DataFormatError(
        QStringLiteral("profiles.%1: stored value is not %2").arg(column, expected));
}

QString textColumn(const QJsonObject &row, const QString &column)
{
    const QJsonValue v = row.value(column);
    if (absent(v))
        return {};
    if (!v.isString())
        wrongType(column, QStringLiteral("a text"));
    return v.toString();
}

bool boolColumn(const QJsonObject &row, const QString &column)
{
    const QJsonValue v = row.value(column);
    if (absent(v))
        return false;
    if (!v.isBool())
        wrongType(column, QStringLiteral("a boolean"));
    return v.toBool();
}

// Unlike learningInt, a present value that is not a whole number throws here instead of giving the
// fallback.
int intColumn(const QJsonObject &row, const QString &column, int fallback)
{
    const QJsonValue v = row.value(column);
    if (absent(v))
        return fallback;
    const auto i = jsonInt(v);
    if (!i)
        wrongType(column, QStringLiteral("an integer"));
    return *i;
}

// Column when it holds an integer, else the progress key when it does, else the default.
int learningInt(const QJsonObject &row, const QJsonObject &progress, const QString &key,
                int fallback)
{
    // A stored 0 is a usable integer and wins over the progress key. With "12" as text in the
    // column and 40 in progress, the result is 40.
    if (const auto i = jsonInt(row.value(key)))
        return *i;
    if (const auto i = jsonInt(progress.value(key)))
        return *i;
    return fallback;
}

// An empty column counts as unset here and gives way to the progress key, whereas a 0 in
// learningInt does not.
QString learningText(const QJsonObject &row, const QJsonObject &progress, const QString &key)
{
    const QJsonValue column = row.value(key);
    if (column.isString() && !column.toString().isEmpty())
        return column.toString();
    const QJsonValue stored = progress.value(key);
    if (stored.isString())
        return stored.toString();
    return {};
}

int progressInt(const QJsonObject &progress, const QString &key)
{
    return jsonInt(progress.value(key)).value_or(0);
}

} // namespace

UserProfile::UserProfile(const QString &id, const QString &email) : m_id(id), m_email(email) {}

UserProfile UserProfile::fromMap(const QString &id, const QJsonObject &row)
{
    UserProfile p;
    const QString storedId = textColumn(row, QStringLiteral("id"));
    // The id in the row wins; the argument only fills in when the row has none.
    p.m_id = storedId.isEmpty() ? id : storedId;
    p.m_email = textColumn(row, QStringLiteral("email"));
    p.m_name = textColumn(row, QStringLiteral("name"));
    const QString language = textColumn(row, QStringLiteral("language"));
    p.m_language = language.isEmpty() ? QStringLiteral("en") : language;
    p.m_learningStyle = textColumn(row, QStringLiteral("learning_style"));
    p.m_onboardingComplete = boolColumn(row, QStringLiteral("onboarding_complete"));
    p.m_streak = intColumn(row, QStringLiteral("streak"), 0);
    p.m_lastActiveDay = textColumn(row, QStringLiteral("last_active_day"));

    // The progress object has to be read before the learning columns below, since they look into
    // it for their fallbacks.
    const QJsonValue progress = row.value(QStringLiteral("progress"));
    if (!absent(progress)) {
        if (!progress.isObject())
            wrongType(QStringLiteral("progress"), QStringLiteral("a JSON object"));
        p.m_progress = progress.toObject();
    }

    const QJsonValue topics = row.value(QStringLiteral("recent_topics"));
    if (!absent(topics)) {
        if (!topics.isArray())
            wrongType(QStringLiteral("recent_topics"), QStringLiteral("a list of texts"));
        for (const QJsonValue &topic : topics.toArray()) {
            if (!topic.isString())
                wrongType(QStringLiteral("recent_topics"), QStringLiteral("a list of texts"));
            p.m_recentTopics.append(topic.toString());
        }
    }

    p.m_xp = learningInt(row, p.m_progress, QStringLiteral("xp"), 0);
    p.m_dailyGoal = learningInt(row, p.m_progress, QStringLiteral("daily_goal"), kDefaultDailyGoal);
    p.m_longestStreak = learningInt(row, p.m_progress, QStringLiteral("longest_streak"), 0);
    p.m_lastLearnDay = learningText(row, p.m_progress, QStringLiteral("last_learn_day"));
    p.m_streakFreezes =
        learningInt(row, p.m_progress, QStringLiteral("streak_freezes"), kDefaultStreakFreezes);
    return p;
}

// Leaves out id and email, which only toInsertMap writes. The learning values go out as columns
// only; the progress object is written as it is held, without copying them into it.
ColumnMap UserProfile::toUpdateMap() const
{
    return {
        {QStringLiteral("name"), m_name},
        {QStringLiteral("language"), m_language},
        {QStringLiteral("learning_style"), m_learningStyle},
        {QStringLiteral("onboarding_complete"), m_onboardingComplete},
        {QStringLiteral("streak"), m_streak},
        {QStringLiteral("last_active_day"), m_lastActiveDay},
        {QStringLiteral("progress"), m_progress},
        {QStringLiteral("recent_topics"), QJsonArray::fromStringList(m_recentTopics)},
        {QStringLiteral("xp"), m_xp},
        {QStringLiteral("daily_goal"), m_dailyGoal},
        {QStringLiteral("longest_streak"), m_longestStreak},
        {QStringLiteral("last_learn_day"), m_lastLearnDay},
        {QStringLiteral("streak_freezes"), m_streakFreezes},
    };
}

ColumnMap UserProfile::toInsertMap() const
{
    ColumnMap columns{{QStringLiteral("id"), m_id}, {QStringLiteral("email"), m_email}};
    columns.append(toUpdateMap());
    return columns;
}

// A field set to an empty text or 0 does replace the old value, because only an unset optional
// keeps it. The id cannot be changed this way. A new progress object replaces the old one whole,
// and xp and the other learning fields are not read from it again.
UserProfile UserProfile::copyWith(const Changes &c) const
{
    UserProfile p = *this;
    p.m_email = c.email.value_or(m_email);
    p.m_name = c.name.value_or(m_name);
    p.m_language = c.language.value_or(m_language);
    p.m_learningStyle = c.learningStyle.value_or(m_learningStyle);
    p.m_onboardingComplete = c.onboardingComplete.value_or(m_onboardingComplete);
    p.m_streak = c.streak.value_or(m_streak);
    p.m_lastActiveDay = c.lastActiveDay.value_or(m_lastActiveDay);
    p.m_progress = c.progress.value_or(m_progress);
    p.m_recentTopics = c.recentTopics.value_or(m_recentTopics);
    p.m_xp = c.xp.value_or(m_xp);
    p.m_dailyGoal = c.dailyGoal.value_or(m_dailyGoal);
    p.m_longestStreak = c.longestStreak.value_or(m_longestStreak);
    p.m_lastLearnDay = c.lastLearnDay.value_or(m_lastLearnDay);
    p.m_streakFreezes = c.streakFreezes.value_or(m_streakFreezes);
    return p;
}

// Points recorded under another day count as 0, so a new day needs no reset of the stored figures.
int UserProfile::xpToday(const QDateTime &now) const
{
    // "xp_day" is compared in its text form, whatever was stored.
    if (RecordJson::text(m_progress.value(QStringLiteral("xp_day"))) != Day::today(now))
        return 0;
    return jsonInt(m_progress.value(QStringLiteral("xp_today"))).value_or(0);
}

// With a goal of 0 this is true even before the first point of the day.
bool UserProfile::dailyGoalReached(const QDateTime &now) const
{
    return xpToday(now) >= m_dailyGoal;
}

double UserProfile::goalProgress(const QDateTime &now) const
{
    // A goal below 1 counts as met, which also keeps zero out of the division. Otherwise 12 of 30
    // points give 0.4, and 45 of 30 are held at 1.0.
    if (m_dailyGoal < 1)
        return 1.0;
    return std::clamp(double(xpToday(now)) / m_dailyGoal, 0.0, 1.0);
}

// With a goal of 30, 12 points leave 18 and 45 points leave 0. The upper bound keeps a negative
// daily total from asking for more than the goal.
int UserProfile::xpToGoal(const QDateTime &now) const
{
    // clamp needs lo <= hi; a negative goal leaves nothing to go.
    return std::clamp(m_dailyGoal - xpToday(now), 0, std::max(m_dailyGoal, 0));
}

// Levels start at 0, 50, 200 and 450 points: for 200, sqrt(200 / 50) is 2, so the level is 3. The
// products need 64 bits, because near the largest int the check of the next level start, 50 * 6554
// * 6554, exceeds the int range.
int UserProfile::levelFor(int xp)
{
    if (xp < 1)
        return 1;
    // The square root gives the estimate; the integer checks remove rounding at level starts.
    qint64 n = qint64(std::floor(std::sqrt(double(xp) / 50.0)));
    while (n > 0 && 50 * n * n > xp)
        --n;
    while (50 * (n + 1) * (n + 1) <= xp)
        ++n;
    return int(n) + 1;
}

int UserProfile::level() const
{
    return levelFor(m_xp);
}

// Subtracts the points at which the current level starts: 250 points are level 3, which starts at
// 200, so 50 are into it. Below 1 point the raw value is returned, which may be negative.
int UserProfile::xpIntoLevel() const
{
    if (m_xp < 1)
        return m_xp;
    const qint64 below = level() - 1;
    return int(m_xp - 50 * below * below);
}

// The distance between two level starts, which grows with the level: level 1 spans 50 points,
// level 3 spans 450 - 200 = 250.
int UserProfile::xpPerLevel() const
{
    if (m_xp < 1)
        return 50;
    const qint64 l = level();
    return int(50 * l * l - 50 * (l - 1) * (l - 1));
}

double UserProfile::levelProgress() const
{
    const int per = xpPerLevel();
    if (per == 0)
        return 0.0;
    // 250 points give 50 / 250 = 0.2. The clamp turns a negative point count into 0.
    return std::clamp(double(xpIntoLevel()) / per, 0.0, 1.0);
}

// A missing or non-list value gives an empty list and entries that are not texts are skipped,
// whereas fromMap throws for such entries in recent_topics.
QStringList UserProfile::badges() const
{
    QStringList out;
    for (const QJsonValue &badge : m_progress.value(QStringLiteral("badges")).toArray()) {
        if (badge.isString())
            out.append(badge.toString());
    }
    return out;
}

int UserProfile::answeredTotal() const
{
    return progressInt(m_progress, QStringLiteral("answered_total"));
}

int UserProfile::answeredCorrect() const
{
    return progressInt(m_progress, QStringLiteral("answered_correct"));
}

// A fraction, not a percentage: 8 correct of 10 give 0.8. No answers yet gives 0 rather than a
// division by zero.
double UserProfile::accuracy() const
{
    const int total = answeredTotal();
    if (total == 0)
        return 0.0;
    return double(answeredCorrect()) / total;
}

// Entries whose value is not a whole number are left out. The QMap orders the rest by key text.
QMap<QString, int> UserProfile::xpHistory() const
{
    QMap<QString, int> out;
    const QJsonValue history = m_progress.value(QStringLiteral("xp_history"));
    if (!history.isObject())
        return out;
    const QJsonObject map = history.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (const auto points = jsonInt(it.value()))
            out.insert(it.key(), *points);
    }
    return out;
}
