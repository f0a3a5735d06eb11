/*
 * Answers authentication requests over HTTP and tells callers whose identity a request carries. A
 * request enters through handle with its sub-path and comes back as an awaited Response, while
 * identify gives its result directly, without a task. The handlers share the account store, the
 * mailer, the public URL and a set of rate limiters.
 */
#pragma once

#include "config.h"
#include "http/http_types.h"
#include "rate_limiter.h"
#include "store/account_store.h"
#include "store/limit_store.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>

class Mailer;

/// Who a request speaks for, read from its bearer token.
struct Identity
{
    enum class Kind
    {
        Anonymous,
        User,
        Invalid
    };
    enum class Failure
    {
        None,
        Malformed,
        BadSignature,
        Expired,
        SessionEnded
    };

    // A default-constructed Identity is anonymous with no failure, so isUser() is false until kind
    // is set to User.
    Kind kind = Kind::Anonymous;
    Failure failure = Failure::None;
    QString userId;
    QString sessionId;
    QString email;

    bool isUser() const { return kind == Kind::User; }
};

/// The auth service under /auth/v1: accounts, sessions with rotating refresh tokens, PKCE,
/// recovery by mail and the page that sets a new password.
class AuthApi
{
public:
    AuthApi(const BackendConfig &config, AccountStore &store, LimitStore &limits, Mailer &mailer);

    /// `path` is the part after /auth/v1.
    QCoro::Task<Response> handle(Request request, QString path);

    Identity identify(const Request &request) const;

    // The URL is stored exactly as given, and m_publicUrl is empty until this is called.
    void setPublicUrl(const QString &url) { m_publicUrl = url; }

private:
    // A coroutine keeps a reference parameter as a reference, so the Request must live until the
    // task finishes. handle takes its arguments by value, which keeps them in its own frame across
    // suspensions.
    QCoro::Task<Response> signUp(const Request &r);
    QCoro::Task<Response> token(const Request &r);
    QCoro::Task<Response> passwordGrant(const Request &r, const QJsonObject &body);
    // Being a plain function, this cannot suspend, so no other coroutine on the same thread runs
    // partway through it.
    Response refreshGrant(const Request &r, const QJsonObject &body);
    Response pkceGrant(const Request &r, const QJsonObject &body);
    QCoro::Task<Response> recover(const Request &r);
    Response verifyPage(const Request &r);
    QCoro::Task<Response> verifySubmit(const Request &r);
    Response getUser(const Request &r);
    QCoro::Task<Response> updateUser(const Request &r);
    Response deleteUser(const Request &r);
    Response logout(const Request &r);
    Response settings() const;

    Response error(const Request &r, int status, const QString &code, const QString &message,
                   const QJsonObject &extra = {}) const;
    Response identityError(const Request &r, const Identity &identity) const;

    /// Starts a session and answers with its tokens.
    Response issueSession(const Request &r, const UserRecord &user, const QString &authMethod);
    QJsonObject sessionJson(const UserRecord &user, const QString &sessionId,
                            const QString &refreshToken, const QString &authMethod) const;

    bool redirectAllowed(const QString &url) const;
    QString verifyLink(const QString &token, const QString &redirectTo) const;

    // Held by reference, not owned: config, store and mailer must outlive this object and its
    // unfinished tasks.
    const BackendConfig &m_config;
    AccountStore &m_store;
    Mailer &m_mailer;
    QString m_publicUrl;
    struct VerifiedToken
    {
        QString userId;
        QString sessionId;
        qint64 expiresAt = 0;
    };
    // Mutable, so const methods can change it too. QHash does no locking, so access from several
    // threads would need outside synchronization.
    mutable QHash<QByteArray, VerifiedToken> m_verified;
    // Separate limiters keep counts by address apart from counts by account.
    RateLimiter m_signInByAddress;
    RateLimiter m_signInFailuresByAccount;
    RateLimiter m_signUpByAddress;
    RateLimiter m_recoverByAccount;
    RateLimiter m_recoverByAddress;
};

bool plausibleEmail(const QString &email);
