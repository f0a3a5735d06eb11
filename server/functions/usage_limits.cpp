/*
 * Turns the configured limits into store calls, which hold the counts; nothing is remembered here
 * between calls.
 */
#include "usage_limits.h"

#include "store/function_store.h"

#include <QDateTime>

UsageLimits::UsageLimits(const BackendConfig &config, FunctionStore &store)
    : m_config(config), m_store(store)
{}

QDate UsageLimits::today()
{
    return QDateTime::currentDateTimeUtc().date();
}

bool UsageLimits::takeCall(const QString &userId, qint64 nowMs)
{
    return m_store.takeAiCall(userId, nowMs, nowMs - 60 * 1000, m_config.aiRequestsPerMinute);
}

bool UsageLimits::tokensLeft(const QString &userId, const QDate &day) const
{
    // A limit of zero or less switches the daily check off.
    if (m_config.aiTokensPerDay <= 0)
        return true;
    return m_store.aiTokens(userId, day) < m_config.aiTokensPerDay;
}

void UsageLimits::addTokens(const QString &userId, qint64 tokens, const QDate &day)
{
    // Zero or negative amounts never reach the store.
    if (tokens <= 0)
        return;
    m_store.addAiTokens(userId, day, tokens, day.addDays(-7));
}
