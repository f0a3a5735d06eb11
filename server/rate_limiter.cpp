#include "rate_limiter.h"

RateLimiter::RateLimiter(int limit, int windowSeconds)
    : m_limit(limit), m_windowMs(qint64(windowSeconds) * 1000)
{}

void RateLimiter::prune(std::deque<qint64> &events, qint64 nowMs) const
{
    while (!events.empty() && events.front() <= nowMs - m_windowMs)
        events.pop_front();
}

bool RateLimiter::allows(const QString &key, qint64 nowMs)
{
    auto it = m_events.find(key);
    if (it == m_events.end())
        return m_limit > 0;
    prune(*it, nowMs);
    if (it->empty()) {
        m_events.erase(it);
        return m_limit > 0;
    }
    return it->size() < size_t(m_limit);
}

void RateLimiter::record(const QString &key, qint64 nowMs)
{
    std::deque<qint64> &events = m_events[key];
    prune(events, nowMs);
    events.push_back(nowMs);
    // Keep memory bounded under a flood: old keys are dropped as they empty.
    if (m_events.size() > 100000) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            prune(*it, nowMs);
            it = it->empty() ? m_events.erase(it) : std::next(it);
        }
    }
}

bool RateLimiter::take(const QString &key, qint64 nowMs)
{
    if (!allows(key, nowMs))
        return false;
    record(key, nowMs);
    return true;
}

void RateLimiter::reset(const QString &key)
{
    m_events.remove(key);
}
