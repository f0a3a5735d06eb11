#pragma once

#include <QString>
#include <QUrl>

/// One server per data directory: two processes writing one SQLite file through separate
/// rate limiters, caches and refresh-token rotations would undo each other. The lock is an
/// advisory file lock, so the system releases it however the holder ends (even killed), and
/// the holder publishes its address beside it so that an app can use it instead of starting a
/// second one.
class InstanceLock
{
public:
    explicit InstanceLock(QString dataDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// True when this process now holds the directory. Otherwise `error()` says why and, when
    /// known, who holds it.
    bool acquire();
    QString error() const { return m_error; }

    /// Writes the address where this server answers (owner-only, replaced atomically).
    bool publish(const QUrl &url);

    /// The address file's name in a data directory.
    static QString addressFile(const QString &dataDir);

private:
    /// What the holder published: its address and process id (empty when nothing readable).
    struct Holder
    {
        QUrl url;
        qint64 pid = 0;
    };
    static Holder readHolder(const QString &dataDir);

    QString m_dataDir;
    int m_fd = -1;
    bool m_published = false;
    QString m_error;
};
