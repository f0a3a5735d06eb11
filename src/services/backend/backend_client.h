#pragma once

#include "errors.h"
#include "session_store.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>

struct AuthUser
{
    QString id;
    QString email;
    QJsonObject raw;
};

struct AuthSession
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // unix seconds
    AuthUser user;

    QJsonObject toJson() const;
    static std::optional<AuthSession> fromJson(const QJsonObject &object);
};

enum class AuthEventKind
{
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery
};

struct AuthEvent
{
    AuthEventKind kind = AuthEventKind::InitialSession;
    std::optional<AuthSession> session;
};

Q_DECLARE_METATYPE(AuthEvent)

class TableQuery;

/// How a server function is called.
struct FunctionOptions
{
    /// When set, these headers are sent instead of the protocol's own (the AI function is
    /// called with exactly its three), and nothing is retried: they carry the caller's token.
    std::optional<QList<std::pair<QByteArray, QByteArray>>> onlyHeaders = std::nullopt;
    /// 0: no limit (a long AI answer may take minutes; the server bounds its own wait).
    int timeoutMs = 120000;
    /// After a 401, refresh the session once and send again.
    bool retryUnauthorized = true;
};

/// Client of the hosted-backend protocol: auth (sessions kept, refreshed before they expire
/// and after a 401), REST over tables, procedures and server functions.
class BackendClient : public QObject
{
    Q_OBJECT

public:
    BackendClient(QUrl baseUrl, QString publishableKey, std::unique_ptr<SessionStore> store,
                  QObject *parent = nullptr);
    ~BackendClient() override;

    /// Points the client at a backend found only after construction (the embedded one).
    void configure(QUrl baseUrl, QString publishableKey)
    {
        m_base = std::move(baseUrl);
        m_key = std::move(publishableKey);
    }

    /// How the client meets a backend that went away and comes back (the app's own, looked
    /// after by the app).
    struct Recovery
    {
        /// True while the backend is known to be away: requests wait before they are sent.
        std::function<bool()> away;
        /// Resolves true once the backend answers again, false when it will not.
        std::function<QCoro::Task<bool>()> wait;
    };
    /// A request that found no backend is sent once more after `wait` where sending it twice
    /// changes nothing (reads, updates, deletions, inserts resolving duplicates of their key);
    /// calls with headers of their own (the AI function) never are.
    void setRecovery(Recovery recovery) { m_recovery = std::move(recovery); }

    /// Reads a stored session without asking the backend; true when there is one.
    QCoro::Task<bool> restore();
    /// Restores a stored session (refreshing it when it is about to expire) and announces it.
    QCoro::Task<void> initialize();

    std::optional<AuthUser> currentUser() const;
    std::optional<AuthSession> currentSession() const { return m_session; }

    /// Calls `listener` for every auth event, starting with the latest one, while `context` lives.
    void listen(QObject *context, std::function<void(const AuthEvent &)> listener);

    // Auth.
    /// The new user; signed in at once unless the service wants the address confirmed first.
    QCoro::Task<AuthUser> signUp(QString email, QString password);
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo = {});
    /// Exchanges the code of a PKCE link for a session.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    QCoro::Task<AuthUser> updatePassword(QString password);
    /// Ends the session at the service (failures ignored) and forgets it here.
    QCoro::Task<void> signOut();
    /// Deletes the signed-in account at the service, then forgets the session.
    QCoro::Task<void> deleteUser();
    /// Refreshes the session now; false when there is none or the service ended it.
    QCoro::Task<bool> refreshSession();

    // Data.
    TableQuery from(const QString &table);
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args);
    /// Calls a server function; the reply's status and body are returned as they are.
    struct FunctionReply
    {
        int status = 0;
        QByteArray body;
    };
    /// Throws `BackendError` only when no answer came (network).
    QCoro::Task<FunctionReply> invoke(QString function, QByteArray body,
                                      FunctionOptions options = {});

    /// Headers every request carries ("apikey", "Authorization").
    QList<std::pair<QByteArray, QByteArray>> authHeaders() const;

    QUrl baseUrl() const { return m_base; }
    QString publishableKey() const { return m_key; }
    QNetworkAccessManager *network() { return &m_net; }

    struct HttpResult
    {
        int status = 0; // 0: no answer (network)
        QByteArray body;
        QString networkError;
        QHash<QByteArray, QByteArray> headers;
    };
    /// One request with the key and the current access token; a 401 refreshes once and retries.
    QCoro::Task<HttpResult> send(QByteArray method, QString path, QByteArray body,
                                 QList<std::pair<QByteArray, QByteArray>> headers = {},
                                 int timeoutMs = 30000);

signals:
    void authEvent(const AuthEvent &event);
    void refreshDone();

private:
    QCoro::Task<HttpResult> raw(QByteArray method, QString path, QByteArray body,
                                QList<std::pair<QByteArray, QByteArray>> headers, int timeoutMs,
                                bool withSession, bool protocolHeaders = true);
    QCoro::Task<HttpResult> rawOnce(QByteArray method, QString path, QByteArray body,
                                    QList<std::pair<QByteArray, QByteArray>> headers, int timeoutMs,
                                    bool withSession, bool protocolHeaders);
    QCoro::Task<void> ensureFresh();
    QCoro::Task<void> setSession(std::optional<AuthSession> session, AuthEventKind kind);
    AuthSession parseSession(const HttpResult &reply) const;
    [[noreturn]] void throwAuth(const HttpResult &reply) const;
    void emitEvent(const AuthEvent &event);

    QUrl m_base;
    QString m_key;
    std::unique_ptr<SessionStore> m_store;
    QNetworkAccessManager m_net;
    // Server functions (the AI calls above all) on managers of their own, taken in turn: one
    // manager keeps at most six connections to a host, and a course build runs nine chains
    // of calls at once, each waiting seconds for its answer.
    std::array<std::unique_ptr<QNetworkAccessManager>, 3> m_functionNets;
    std::size_t m_nextFunctionNet = 0;
    std::optional<AuthSession> m_session;
    std::optional<AuthEvent> m_latest;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    bool m_restored = false;
    QString m_pkceVerifier;
    Recovery m_recovery;
};

/// A REST request on one table, built up and then run.
class TableQuery
{
public:
    TableQuery(BackendClient &client, QString table);

    TableQuery &select(const QString &columns);
    TableQuery &eq(const QString &column, const QString &value);
    TableQuery &isNull(const QString &column);
    TableQuery &order(const QString &column, bool ascending);
    TableQuery &limit(int count);

    QCoro::Task<QJsonArray> get();
    /// The one matching row, or nothing.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle();
    /// Inserts rows; with `returning` the inserted rows come back.
    QCoro::Task<QJsonArray> insert(QJsonValue rows, bool returning = true,
                                   bool ignoreDuplicates = false, QString onConflict = {});
    QCoro::Task<QJsonArray> update(QJsonObject values, bool returning = false);
    QCoro::Task<void> remove();

private:
    QString path() const;
    QCoro::Task<QJsonArray> run(QByteArray method, QByteArray body, QString prefer);

    BackendClient &m_client;
    QString m_table;
    QString m_select = QStringLiteral("*");
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
};
