/*
 * Translates a limit per time window into store calls, passing the start of the window as nowMs
 * minus its length.
 */
#include "rate_limiter.h"

#include "store/limit_store.h"

// Widened before multiplying: 2592000 seconds (30 days) in milliseconds would overflow an int.
RateLimiter::RateLimiter(LimitStore &store, const QString &bucket, int limit, int windowSeconds)
    : m_store(store), m_bucket(bucket), m_limit(limit), m_windowMs(qint64(windowSeconds) * 1000)
{}

bool RateLimiter::allows(const QString &key, qint64 nowMs) const
{
    // A limit of zero or less refuses everything without asking the store.
    return m_limit > 0 && m_store.underLimit(m_bucket, key, nowMs - m_windowMs, m_limit);
}

void RateLimiter::record(const QString &key, qint64 nowMs)
{
    m_store.addEvent(m_bucket, key, nowMs, nowMs - m_windowMs);
}

bool RateLimiter::take(const QString &key, qint64 nowMs)
{
    return m_limit > 0 && m_store.takeEvent(m_bucket, key, nowMs, nowMs - m_windowMs, m_limit);
}

void RateLimiter::reset(const QString &key)
{
    m_store.clearEvents(m_bucket, key);
}
