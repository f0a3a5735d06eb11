#include "usage_limits.h"

#include "store/database.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

UsageLimits::UsageLimits(const BackendConfig &config, Database &db) : m_config(config), m_db(db) {}

QDate UsageLimits::today()
{
    return QDateTime::currentDateTimeUtc().date();
}

bool UsageLimits::takeCall(const QString &userId, qint64 nowMs)
{
    const qint64 windowStart = nowMs - 60 * 1000;
    m_db.exec(u"DELETE FROM ai_calls WHERE at_ms <= ?"_s, {windowStart});
    if (m_config.aiRequestsPerMinute > 0) {
        const qint64 recent =
            m_db.scalar(u"SELECT COUNT(*) FROM ai_calls WHERE user_id = ? AND at_ms > ?"_s,
                        {userId, windowStart})
                .value_or(0)
                .toLongLong();
        if (recent >= m_config.aiRequestsPerMinute)
            return false;
    }
    m_db.exec(u"INSERT INTO ai_calls (user_id, at_ms) VALUES (?, ?)"_s, {userId, nowMs});
    return true;
}

bool UsageLimits::tokensLeft(const QString &userId, const QDate &day) const
{
    if (m_config.aiTokensPerDay <= 0)
        return true;
    const qint64 used = m_db.scalar(u"SELECT tokens FROM ai_usage WHERE user_id = ? AND day = ?"_s,
                                    {userId, day.toString(Qt::ISODate)})
                            .value_or(0)
                            .toLongLong();
    return used < m_config.aiTokensPerDay;
}

void UsageLimits::addTokens(const QString &userId, qint64 tokens, const QDate &day)
{
    if (tokens <= 0)
        return;
    // One statement, so two instances adding at once both count.
    m_db.exec(u"INSERT INTO ai_usage (user_id, day, tokens) VALUES (?, ?, ?) "
              u"ON CONFLICT (user_id, day) DO UPDATE SET tokens = tokens + excluded.tokens"_s,
              {userId, day.toString(Qt::ISODate), tokens});
    m_db.exec(u"DELETE FROM ai_usage WHERE day < ?"_s, {day.addDays(-7).toString(Qt::ISODate)});
}
