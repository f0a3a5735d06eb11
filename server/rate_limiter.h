#pragma once

#include <QHash>
#include <QString>
#include <deque>

/// Counts events per key within a sliding window. Kept in memory: a restart forgets the counts,
/// and each instance of a scaled-out deployment counts on its own.
class RateLimiter
{
public:
    RateLimiter(int limit, int windowSeconds);

    /// True when another event for the key is within the limit at `nowMs` (nothing is counted).
    bool allows(const QString &key, qint64 nowMs);
    void record(const QString &key, qint64 nowMs);
    /// Both in one step: counts the event when it is allowed.
    bool take(const QString &key, qint64 nowMs);
    void reset(const QString &key);

private:
    void prune(std::deque<qint64> &events, qint64 nowMs) const;

    int m_limit;
    qint64 m_windowMs;
    QHash<QString, std::deque<qint64>> m_events;
};
