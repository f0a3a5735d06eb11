#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

/// Where the signed-in session (the token pair) is kept between starts.
class SessionStore
{
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<bool> save(QByteArray session) = 0;
    virtual QCoro::Task<void> clear() = 0;
};

/// A file readable by its owner only.
class FileSessionStore : public SessionStore
{
public:
    explicit FileSessionStore(QString path);
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

private:
    QString m_path;
};

/// Nothing is kept: for tests and for a client that must not remember anyone.
class MemorySessionStore : public SessionStore
{
public:
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

private:
    std::optional<QByteArray> m_session;
};

/// The system's credential store (Secret Service, Keychain, Credential Manager), falling back to
/// the owner-only file when the store is not there or refuses.
class KeychainSessionStore : public SessionStore
{
public:
    KeychainSessionStore(QString service, QString fallbackPath);
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

    /// Whether a credential store can be asked at all in this environment.
    static bool available();

private:
    QString m_service;
    FileSessionStore m_file;
};

/// The store for the app: the credential store when there is one, else the file.
std::unique_ptr<SessionStore> defaultSessionStore(const QString &dataDir);
