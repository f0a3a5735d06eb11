#pragma once

#include <QString>

/// Events counted per key within a sliding window (sign-ins, sign-ups, recovery mails), kept
/// in the database so that restarts and several instances share one count.
class LimitStore
{
public:
    /// Whether fewer than `limit` events of `key` happened after `windowStartMs`.
    virtual bool underLimit(const QString &bucket, const QString &key, qint64 windowStartMs,
                            int limit) const = 0;
    /// Counts an event; events before the window are forgotten.
    virtual void addEvent(const QString &bucket, const QString &key, qint64 atMs,
                          qint64 windowStartMs) = 0;
    /// Both in one step: counts the event when it is within the limit. Instances taking at
    /// once never pass the limit together; a failed write refuses.
    virtual bool takeEvent(const QString &bucket, const QString &key, qint64 atMs,
                           qint64 windowStartMs, int limit) = 0;
    virtual void clearEvents(const QString &bucket, const QString &key) = 0;

protected:
    ~LimitStore() = default;
};
