/*
 * Keeps one opaque byte string in a file, in memory or in the system's credential store, behind
 * the same three coroutines. The keychain variant owns a file store: loading and saving turn to it
 * when the keychain job reports an error, and clearing empties both. The file and memory variants
 * finish without suspending, while the keychain one waits for a job's signal and so needs a
 * running event loop.
 */
#include "session_store.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {
const QString kAccount = u"session"_s;
}

FileSessionStore::FileSessionStore(QString path) : m_path(std::move(path)) {}

QCoro::Task<std::optional<QByteArray>> FileSessionStore::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

QCoro::Task<bool> FileSessionStore::save(QByteArray session)
{
    // open() does not create missing parent directories, so they have to exist first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        co_return false;
    // The permissions given to open() take effect only when it creates the file; this call narrows
    // one that already existed.
    file.setPermissions(ownerOnly);
    const bool ok = file.write(session) == session.size();
    // flush() stands first so that it runs even after a short write, and buffered data that cannot
    // reach the file counts as failure.
    co_return file.flush() && ok;
}

QCoro::Task<void> FileSessionStore::clear()
{
    QFile::remove(m_path);
    co_return;
}

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load()
{
    co_return m_session;
}

QCoro::Task<bool> MemorySessionStore::save(QByteArray session)
{
    m_session = std::move(session);
    co_return true;
}

QCoro::Task<void> MemorySessionStore::clear()
{
    m_session.reset();
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service, QString fallbackPath)
    : m_service(std::move(service)), m_file(std::move(fallbackPath))
{}

bool KeychainSessionStore::available()
{
#if defined(Q_OS_LINUX)
    // Without a session bus the Secret Service cannot be reached (and asking may stall).
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
#else
    return true;
#endif
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load()
{
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives in the coroutine frame and error() is read after it finishes, so it must not
    // delete itself.
    job.setAutoDelete(false);
    job.setKey(kAccount);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::NoError)
        co_return job.binaryData();
    co_return co_await m_file.load();
}

QCoro::Task<bool> KeychainSessionStore::save(QByteArray session)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(kAccount);
    job.setBinaryData(session);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::NoError) {
        co_await m_file.clear(); // one place only
        co_return true;
    }
    co_return co_await m_file.save(session);
}

QCoro::Task<void> KeychainSessionStore::clear()
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(kAccount);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_await m_file.clear();
}

std::unique_ptr<SessionStore> defaultSessionStore(const QString &dataDir)
{
    const QString file = dataDir + u"/session.json"_s;
    if (KeychainSessionStore::available())
        return std::make_unique<KeychainSessionStore>(u"morvik_learning"_s, file);
    return std::make_unique<FileSessionStore>(file);
}
