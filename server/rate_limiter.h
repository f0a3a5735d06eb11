#pragma once

#include <QString>

class LimitStore;

/// Counts events per key within a sliding window, in the store: a restart keeps the counts,
/// and every instance of a scaled-out deployment counts against the same limit.
class RateLimiter
{
public:
    RateLimiter(LimitStore &store, const QString &bucket, int limit, int windowSeconds);

    /// True when another event for the key is within the limit at `nowMs` (nothing is counted).
    bool allows(const QString &key, qint64 nowMs) const;
    void record(const QString &key, qint64 nowMs);
    /// Both in one step: counts the event when it is allowed.
    bool take(const QString &key, qint64 nowMs);
    void reset(const QString &key);

private:
    LimitStore &m_store;
    QString m_bucket;
    int m_limit;
    qint64 m_windowMs;
};
