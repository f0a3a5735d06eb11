/*
 * Keeps a second server out of a data directory by holding a file lock for as long as the object
 * lives. acquire comes first; publish then writes the address and process id as JSON. When acquire
 * meets a held lock, it reads that JSON to name the holder in its error text. The destructor
 * undoes both steps.
 */
#include "instance_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

InstanceLock::InstanceLock(QString dataDir) : m_dataDir(std::move(dataDir)) {}

InstanceLock::~InstanceLock()
{
    // Without the lock there is nothing to undo. With it, the address file goes first, while no
    // successor can hold the lock and have written its own.
    if (m_fd < 0)
        return;
    // A clean stop takes its address back, so nobody tries a port that is gone.
    if (m_published)
        QFile::remove(addressFile(m_dataDir));
    ::close(m_fd); // also releases the lock
}

QString InstanceLock::addressFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(u"backend.address"_s);
}

bool InstanceLock::acquire()
{
    const QByteArray path = QFile::encodeName(QDir(m_dataDir).filePath(u"backend.lock"_s));
    // O_CLOEXEC: a helper program the server starts (speech) must not keep the lock alive.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = u"cannot open %1: %2"_s.arg(QString::fromLocal8Bit(path),
                                              QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the holder.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // Saved now because close may overwrite errno.
    const int cause = errno;
    ::close(m_fd);
    // Keeps the destructor from closing the descriptor again and from removing the holder's
    // address file.
    m_fd = -1;
    if (cause != EWOULDBLOCK) {
        m_error = u"cannot lock %1: %2"_s.arg(QString::fromLocal8Bit(path),
                                              QString::fromLocal8Bit(std::strerror(cause)));
        return false;
    }
    const Holder holder = readHolder(m_dataDir);
    m_error = u"the data directory %1 is in use by another morvik-backend"_s.arg(m_dataDir);
    if (holder.pid > 0)
        m_error += u" (process %1%2)"_s.arg(holder.pid)
                       .arg(holder.url.isValid() ? u", at "_s + holder.url.toString() : QString());
    return false;
}

bool InstanceLock::publish(const QUrl &url)
{
    QSaveFile file(addressFile(m_dataDir));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject object{{u"url"_s, url.toString()},
                             {u"pid"_s, QCoreApplication::applicationPid()}};
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The file takes its final name only here, so a reader sees the old content or the new, not
    // half of it.
    m_published = file.commit();
    return m_published;
}

InstanceLock::Holder InstanceLock::readHolder(const QString &dataDir)
{
    QFile file(addressFile(dataDir));
    Holder holder;
    if (!file.open(QIODevice::ReadOnly))
        return holder;
    const QJsonObject object = QJsonDocument::fromJson(file.read(4096)).object();
    const QUrl url(object.value(u"url"_s).toString());
    // Only a plain loopback or LAN http address is taken from the file.
    if (url.isValid() && url.scheme() == u"http"_s && !url.host().isEmpty())
        holder.url = url;
    // Zero when missing or not an integer, and acquire then leaves the holder out of its message.
    holder.pid = object.value(u"pid"_s).toInteger();
    return holder;
}
