/*
 * Talks HTTP to the backend for auth, tables, procedures and server functions, around one session
 * they share. Table and procedure calls go through send(), which renews an ageing token, then
 * raw(), which waits for an absent backend, then rawOnce(), which builds and sends the request;
 * sign-in, sign-up and token calls enter at raw() without the session. Apart from a session read
 * back from the store, session changes pass through setSession(), which updates memory, store and
 * timer before listeners hear of them. Status 0 stands for "no answer" throughout.
 */
#include "backend_client.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Wider than the 60-second timer interval, so a tick falls inside the margin before the token
// expires: with 100 s left a tick does nothing, and the next one, at 40 s, refreshes.
constexpr qint64 kRefreshMargin = 90; // seconds before expiry

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A body that is not a JSON object gives an empty object, so callers meet missing fields instead
// of a parse error.
QJsonObject objectOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// The service's text from the first of the fields clients read.
QString serviceMessage(const QJsonObject &o, const QString &fallback)
{
    // The order is the priority, and empty or non-string values are passed over: {"msg": "",
    // "message": "Taken"} gives "Taken".
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            return v.toString();
    }
    return fallback;
}

// Whether a request that may have reached the backend can be sent again: reads, updates and
// deletions change nothing the second time, and neither does an insert that resolves
// duplicates of its own key.
bool resendable(const QByteArray &method, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    if (method == "GET" || method == "HEAD" || method == "PUT" || method == "PATCH" ||
        method == "DELETE")
        return true;
    if (method != "POST")
        return false;
    // TableQuery::insert() sends such a header only when told to ignore duplicates. Sign-in and
    // token requests carry none, so they count as not resendable.
    for (const auto &[name, value] : headers) {
        if (name.compare("Prefer", Qt::CaseInsensitive) == 0 &&
            (value.contains("resolution=merge-duplicates") ||
             value.contains("resolution=ignore-duplicates")))
            return true;
    }
    return false;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A verifier for the PKCE flow: 64 unreserved characters from the system's secure source.
QString pkceVerifier()
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString out;
    // sizeof counts the terminating zero, 67 for 66 characters, and bounded() excludes its upper
    // limit; subtracting one therefore yields the indexes 0 to 65.
    for (int i = 0; i < 64; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

// Hashes the verifier's text and encodes the 32 raw digest bytes, not their hex form. Without
// padding that makes 43 characters that need no escaping in a URL.
QString pkceChallenge(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Writes the user as the raw object because fromJson() rebuilds id and email from it. A change
// made only to the separate fields would be lost on the next start.
QJsonObject AuthSession::toJson() const
{
    return {{u"access_token"_s, accessToken},
            {u"refresh_token"_s, refreshToken},
            {u"expires_at"_s, expiresAt},
            {u"user"_s, user.raw}};
}

// Reads both the service's token replies and the text written by toJson(), so the field names in
// the two must stay the same.
std::optional<AuthSession> AuthSession::fromJson(const QJsonObject &o)
{
    AuthSession s;
    s.accessToken = o.value(u"access_token"_s).toString();
    s.refreshToken = o.value(u"refresh_token"_s).toString();
    s.expiresAt = qint64(o.value(u"expires_at"_s).toDouble());
    // The lifetime counts from now: 3600 read at 1000000 becomes 1003600. With neither field the
    // expiry stays 0, which ensureFresh() treats as already due.
    if (s.expiresAt == 0 && o.contains(u"expires_in"_s))
        s.expiresAt = nowSeconds() + qint64(o.value(u"expires_in"_s).toDouble());
    s.user.raw = o.value(u"user"_s).toObject();
    s.user.id = s.user.raw.value(u"id"_s).toString();
    s.user.email = s.user.raw.value(u"email"_s).toString();
    // A session is whole or absent: without a refresh token it could not be renewed, and without a
    // user id refreshSession() could not match it with the stored one.
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || s.user.id.isEmpty())
        return std::nullopt;
    return s;
}

BackendClient::BackendClient(QUrl baseUrl, QString publishableKey,
                             std::unique_ptr<SessionStore> store, QObject *parent)
    : QObject(parent), m_base(std::move(baseUrl)), m_key(std::move(publishableKey)),
      m_store(std::move(store))
{
    // rawOnce() owns each reply through a unique_ptr, so the manager must not delete it as well.
    m_net.setAutoDeleteReplies(false);
    // Refresh in the background too, so an idle app keeps a valid session.
    m_refreshTimer.setInterval(60 * 1000);
    connect(&m_refreshTimer, &QTimer::timeout, this,
            [this]() -> QCoro::Task<void> { co_await ensureFresh(); });
}

BackendClient::~BackendClient() = default;

std::optional<AuthUser> BackendClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void BackendClient::emitEvent(const AuthEvent &event)
{
    // Stored before the signal goes out, so a listener added from inside a slot is replayed this
    // event and not the one before.
    m_latest = event;
    emit authEvent(event);
}

void BackendClient::listen(QObject *context, std::function<void(const AuthEvent &)> listener)
{
    // The connection ends with `context`. Until the first event has been emitted there is nothing
    // to replay, and the listener simply waits for it.
    connect(this, &BackendClient::authEvent, context, listener);
    if (m_latest) {
        // The latest event reaches a new listener first, after the current call returns.
        QMetaObject::invokeMethod(
            context, [listener, event = *m_latest] { listener(event); }, Qt::QueuedConnection);
    }
}

QList<std::pair<QByteArray, QByteArray>> BackendClient::authHeaders() const
{
    // With nobody signed in the publishable key takes the token's place, as it does in rawOnce().
    const QString bearer = m_session ? m_session->accessToken : m_key;
    return {{"apikey", m_key.toUtf8()}, {"Authorization", "Bearer " + bearer.toUtf8()}};
}

QCoro::Task<BackendClient::HttpResult>
BackendClient::raw(QByteArray method, QString path, QByteArray body,
                   QList<std::pair<QByteArray, QByteArray>> headers, int timeoutMs,
                   bool withSession, bool protocolHeaders)
{
    // Nothing has been sent yet at this point, so requests of every kind may wait here, including
    // those that must not go out twice. If the backend stays away, the caller gets status 0 and
    // handles it like any network failure.
    if (m_recovery.wait && m_recovery.away && m_recovery.away()) {
        const bool back = co_await m_recovery.wait();
        if (!back) {
            HttpResult away;
            away.networkError = u"The backend is not running."_s;
            co_return away;
        }
    }
    HttpResult result =
        co_await rawOnce(method, path, body, headers, timeoutMs, withSession, protocolHeaders);
    // A refusal does not prove the request never arrived: the network layer itself sends once
    // more when a connection closes before the answer, and that second try is what was refused.
    if (result.status != 0 || !m_recovery.wait || !protocolHeaders || !resendable(method, headers))
        co_return result;
    // Reached only when the first try got no answer and a repeat is harmless. The second result is
    // returned whatever it is, so there are at most two tries; if the wait fails, the first
    // failure stands.
    const bool back = co_await m_recovery.wait();
    if (back)
        result =
            co_await rawOnce(method, path, body, headers, timeoutMs, withSession, protocolHeaders);
    co_return result;
}

QCoro::Task<BackendClient::HttpResult>
BackendClient::rawOnce(QByteArray method, QString path, QByteArray body,
                       QList<std::pair<QByteArray, QByteArray>> headers, int timeoutMs,
                       bool withSession, bool protocolHeaders)
{
    // The query is split off because setPath() would escape the "?" into the path:
    // "/auth/v1/token?grant_type=password" becomes a path and the query "grant_type=password". The
    // base URL's own path stays in front. Callers must pass the query already percent-encoded, as
    // StrictMode does not repair it.
    QUrl url = m_base;
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    url.setPath(m_base.path() + (q < 0 ? path : path.left(q)));
    if (q >= 0)
        url.setQuery(path.mid(q + 1), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    if (protocolHeaders) {
        request.setRawHeader("apikey", m_key.toUtf8());
        // The token is read at the moment of sending, so a repeat after a refresh carries the new
        // one without the caller passing it in.
        const QString bearer = withSession && m_session ? m_session->accessToken : m_key;
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
        request.setRawHeader("Accept", "application/json");
        // Null and empty differ here: a default QByteArray() means no body and leaves the content
        // type out, while an empty but non-null body still gets one.
        if (!body.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
    }
    // Set last, so a caller's header replaces a protocol header of the same name.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkAccessManager *net = &m_net;
    if (path.startsWith(u"/functions/"_s)) {
        // Function calls rotate through the three slots, 0, 1, 2, 0 and so on, and a manager is
        // created on a slot's first use. It then lives as long as the client, which keeps `net`
        // valid across the wait below.
        auto &slot = m_functionNets[m_nextFunctionNet++ % m_functionNets.size()];
        if (!slot) {
            slot = std::make_unique<QNetworkAccessManager>();
            slot->setAutoDeleteReplies(false);
        }
        net = slot.get();
    }
    std::unique_ptr<QNetworkReply> reply(net->sendCustomRequest(request, method, body));
    co_await qCoro(reply.get()).waitForFinished();
    HttpResult result;
    // Without an HTTP answer the attribute is an invalid variant and converts to 0. An answer such
    // as 404 keeps its status and body and leaves networkError empty.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // Names are stored in lower case because servers vary theirs; look them up that way.
    for (const auto &[name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    if (result.status == 0)
        result.networkError = reply->errorString();
    co_return result;
}

// Sends with the session, refreshing at most once before the request and once after a 401. If that
// second refresh fails, the original 401 goes back to the caller, who decides what to throw.
QCoro::Task<BackendClient::HttpResult>
BackendClient::send(QByteArray method, QString path, QByteArray body,
                    QList<std::pair<QByteArray, QByteArray>> headers, int timeoutMs)
{
    co_await ensureFresh();
    HttpResult result = co_await raw(method, path, body, headers, timeoutMs, true);
    if (result.status == 401 && m_session) {
        // The token may have run out between the check and the answer.
        const bool refreshed = co_await refreshSession();
        if (refreshed)
            result = co_await raw(method, path, body, headers, timeoutMs, true);
    }
    co_return result;
}

// The outcome of the refresh is not passed on: if it got no answer, the request still goes out
// with the old token, and if it ended the session, with the key alone.
QCoro::Task<void> BackendClient::ensureFresh()
{
    if (!m_session || m_session->expiresAt - nowSeconds() > kRefreshMargin)
        co_return;
    co_await refreshSession();
}

QCoro::Task<bool> BackendClient::refreshSession()
{
    if (!m_session)
        co_return false;
    if (m_refreshing) {
        // One refresh at a time: a spent refresh token would end the session.
        co_await qCoro(this, &BackendClient::refreshDone);
        co_return m_session.has_value();
    }
    // From here on each way out must clear the flag and emit refreshDone(); otherwise the callers
    // waiting above would hang and no later refresh could start.
    m_refreshing = true;
    // Another window of this learner may have turned the pair over already, and its refresh
    // token spent ours: the store holds the pair written last, so take it instead of ending
    // the session.
    if (const auto stored = co_await m_store->load()) {
        const auto other = AuthSession::fromJson(objectOf(*stored));
        // m_session is tested again because it may have been cleared while the store was loading.
        // The user id must match, so that another account's stored pair is not taken over, and an
        // equal refresh token means the store holds nothing newer.
        if (m_session && other && other->user.id == m_session->user.id &&
            other->refreshToken != m_session->refreshToken) {
            m_session = other;
            // A stored pair with, say, 3000 s left is used without asking the service, and needs
            // no saving since it came from the store. With 50 s left it is adopted too, but the
            // code goes on to refresh it with its own refresh token.
            if (other->expiresAt - nowSeconds() > kRefreshMargin) {
                emitEvent({AuthEventKind::TokenRefreshed, m_session});
                m_refreshing = false;
                emit refreshDone();
                co_return true;
            }
        }
    }
    if (!m_session) {
        m_refreshing = false;
        emit refreshDone();
        co_return false;
    }
    const QByteArray body = compact({{u"refresh_token"_s, m_session->refreshToken}});
    // Uses raw() and not send(), whose ensureFresh() would wait for this very refresh to finish.
    // The session is left out, so the key is sent in place of the ageing access token.
    const HttpResult reply =
        co_await raw("POST", u"/auth/v1/token?grant_type=refresh_token"_s, body, {}, 30000, false);
    bool ok = false;
    if (reply.status == 200) {
        const auto session = AuthSession::fromJson(objectOf(reply.body));
        if (session) {
            // Awaited before the flag is cleared, so waiting callers resume with the new session
            // in place. A 200 without a usable session changes nothing and returns false, and so
            // does a 5xx status.
            co_await setSession(session, AuthEventKind::TokenRefreshed);
            ok = true;
        }
    } else if (reply.status >= 400 && reply.status < 500) {
        // The service no longer knows this session: signed out elsewhere or reused.
        co_await setSession(std::nullopt, AuthEventKind::SignedOut);
    }
    // Without an answer (no network) the session stays for the next try.
    m_refreshing = false;
    emit refreshDone();
    co_return ok;
}

QCoro::Task<void> BackendClient::setSession(std::optional<AuthSession> session, AuthEventKind kind)
{
    // Memory changes first, so requests started while the store is still writing already use the
    // new state. The event comes last: a listener that hears of a session can count on the store
    // call having finished.
    m_session = std::move(session);
    if (m_session) {
        co_await m_store->save(compact(m_session->toJson()));
        m_refreshTimer.start();
    } else {
        co_await m_store->clear();
        m_refreshTimer.stop();
    }
    emitEvent({kind, m_session});
}

QCoro::Task<bool> BackendClient::restore()
{
    const auto stored = co_await m_store->load();
    std::optional<AuthSession> session;
    if (stored)
        session = AuthSession::fromJson(objectOf(*stored));
    // Set directly and not through setSession(): nothing is announced or written back, and the
    // timer stays off until initialize(). Text that does not parse into a whole session counts as
    // none.
    m_session = session;
    m_restored = true;
    co_return m_session.has_value();
}

QCoro::Task<void> BackendClient::initialize()
{
    if (!m_restored)
        co_await restore();
    // The timer starts before the refresh, so a start without network keeps the old session and
    // tries again within a minute. When the refresh succeeds, listeners get TokenRefreshed first
    // and InitialSession after it.
    if (m_session) {
        m_refreshTimer.start();
        if (m_session->expiresAt - nowSeconds() <= kRefreshMargin) {
            co_await refreshSession();
            if (!m_session) // the refresh ended it and announced the sign-out
                co_return;
        }
    }
    // Sent without a session too, which is how listeners learn that start-up is over and nobody is
    // signed in.
    emitEvent({AuthEventKind::InitialSession, m_session});
}

void BackendClient::throwAuth(const HttpResult &reply) const
{
    // No answer or a failing service is not an authentication error: screens show their
    // generic text for it rather than a guess from the words.
    if (reply.status == 0)
        throw BackendError(0, u"network"_s, u"Network error: %1"_s.arg(reply.networkError));
    // An empty object here means the body was no JSON object or had no fields, such as a proxy's
    // HTML page, so even a 4xx status is then reported as a service failure and not as an
    // AuthError.
    const QJsonObject o = objectOf(reply.body);
    if (reply.status >= 500 || o.isEmpty())
        throw BackendError(reply.status, u"server"_s,
                           serviceMessage(o, u"The service failed (HTTP %1)"_s.arg(reply.status)));
    // Some replies carry the HTTP status as a number in "code". toString() gives an empty string
    // for a number, so {"code": 400, "error_code": "weak_password"} ends up as "weak_password".
    QString code = o.value(u"code"_s).toString();
    if (code.isEmpty())
        code = o.value(u"error_code"_s).toString();
    throw AuthError(serviceMessage(o, u"Authentication failed (HTTP %1)"_s.arg(reply.status)),
                    reply.status, code);
}

AuthSession BackendClient::parseSession(const HttpResult &reply) const
{
    if (reply.status != 200)
        throwAuth(reply);
    // throwAuth() does not return, so the status is 200 here and only the content can still be
    // wrong.
    const auto session = AuthSession::fromJson(objectOf(reply.body));
    if (!session)
        throw BackendError(reply.status, u"bad_response"_s, u"The service sent no session"_s);
    return *session;
}

QCoro::Task<AuthUser> BackendClient::signUp(QString email, QString password)
{
    // Kept in the member for exchangeCodeForSession(). Each sign-up or reset request replaces it,
    // so a code belongs to the latest request made.
    m_pkceVerifier = pkceVerifier();
    const QByteArray body = compact({{u"email"_s, email},
                                     {u"password"_s, password},
                                     {u"code_challenge"_s, pkceChallenge(m_pkceVerifier)},
                                     {u"code_challenge_method"_s, u"s256"_s}});
    const HttpResult reply = co_await raw("POST", u"/auth/v1/signup"_s, body, {}, 30000, false);
    if (reply.status != 200)
        throwAuth(reply);
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (!doc.isObject())
        throw BackendError(reply.status, u"bad_response"_s, u"The service sent no user"_s);
    const QJsonObject o = doc.object();
    // The reply's shape decides, not its status: tokens mean the user is signed in at once, and
    // the event has gone out before this returns.
    if (const auto session = AuthSession::fromJson(o)) {
        co_await setSession(session, AuthEventKind::SignedIn);
        co_return session->user;
    }
    // Confirmation required: a bare user without tokens, nobody signed in yet.
    AuthUser user;
    // The user may be wrapped in "user" or be the whole reply; either way `raw` ends up as the
    // user object. A missing id stays empty for the caller to check.
    user.raw = o.value(u"user"_s).isObject() ? o.value(u"user"_s).toObject() : o;
    user.id = user.raw.value(u"id"_s).toString();
    user.email = user.raw.value(u"email"_s).toString();
    co_return user;
}

QCoro::Task<AuthSession> BackendClient::signInWithPassword(QString email, QString password)
{
    const QByteArray body = compact({{u"email"_s, email}, {u"password"_s, password}});
    const HttpResult reply =
        co_await raw("POST", u"/auth/v1/token?grant_type=password"_s, body, {}, 30000, false);
    // Parsed before anything is stored, so a refused sign-in throws and leaves an existing session
    // untouched. Checking the current password by signing in again relies on this.
    const AuthSession session = parseSession(reply);
    co_await setSession(session, AuthEventKind::SignedIn);
    co_return session;
}

QCoro::Task<void> BackendClient::resetPasswordForEmail(QString email, QString redirectTo)
{
    m_pkceVerifier = pkceVerifier();
    const QByteArray body = compact({{u"email"_s, email},
                                     {u"code_challenge"_s, pkceChallenge(m_pkceVerifier)},
                                     {u"code_challenge_method"_s, u"s256"_s}});
    QString path = u"/auth/v1/recover"_s;
    // Encoding keeps the target's own "?" and "&" inside the value, so "a?b=1" travels as
    // "a%3Fb%3D1" and rawOnce() splits the path at the right place.
    if (!redirectTo.isEmpty())
        path += u"?redirect_to="_s + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo));
    const HttpResult reply = co_await raw("POST", path, body, {}, 30000, false);
    if (reply.status != 200)
        throwAuth(reply);
}

QCoro::Task<AuthSession> BackendClient::exchangeCodeForSession(QString authCode)
{
    const QByteArray body =
        compact({{u"auth_code"_s, authCode}, {u"code_verifier"_s, m_pkceVerifier}});
    const HttpResult reply =
        co_await raw("POST", u"/auth/v1/token?grant_type=pkce"_s, body, {}, 30000, false);
    const AuthSession session = parseSession(reply);
    // Cleared only once a session has arrived, so after a failed exchange the verifier is still
    // there for another try.
    m_pkceVerifier.clear();
    co_await setSession(session, AuthEventKind::PasswordRecovery);
    co_return session;
}

QCoro::Task<AuthUser> BackendClient::updatePassword(QString password)
{
    if (!m_session)
        throw AuthError(u"Auth session missing!"_s, 0, u"session_missing"_s);
    const QByteArray body = compact({{u"password"_s, password}});
    const HttpResult reply = co_await send("PUT", u"/auth/v1/user"_s, body);
    if (reply.status != 200)
        throwAuth(reply);
    // Copied after the request, because send() may have refreshed the tokens meanwhile and an
    // earlier copy would bring the spent ones back. The reply describes the user only, so tokens,
    // expiry and id are carried over.
    AuthSession session = *m_session;
    session.user.raw = objectOf(reply.body);
    session.user.email = session.user.raw.value(u"email"_s).toString();
    co_await setSession(session, AuthEventKind::UserUpdated);
    co_return session.user;
}

QCoro::Task<void> BackendClient::signOut()
{
    // Goes through raw() so that a session about to end is not refreshed first. The result is
    // dropped: after an answer or the 10-second limit the session is forgotten here either way.
    if (m_session)
        co_await raw("POST", u"/auth/v1/logout?scope=local"_s, QByteArray(), {}, 10000, true);
    co_await setSession(std::nullopt, AuthEventKind::SignedOut);
}

QCoro::Task<void> BackendClient::deleteUser()
{
    if (!m_session)
        throw AuthError(u"Auth session missing!"_s, 0, u"session_missing"_s);
    const HttpResult reply = co_await send("DELETE", u"/auth/v1/user"_s, QByteArray());
    // Any other status throws before the session is cleared, so after a failed deletion the user
    // is still signed in and can try again.
    if (reply.status != 204 && reply.status != 200)
        throwAuth(reply);
    co_await setSession(std::nullopt, AuthEventKind::SignedOut);
}

TableQuery BackendClient::from(const QString &table)
{
    return TableQuery(*this, table);
}

namespace {

// For data calls, where every failure is a BackendError, a 4xx status included. The code goes
// through a variant, so a numeric 404 becomes "404", and a missing one becomes an empty string.
[[noreturn]] void throwBackend(const BackendClient::HttpResult &reply)
{
    if (reply.status == 0)
        throw BackendError(0, u"network"_s, u"Network error: %1"_s.arg(reply.networkError));
    const QJsonObject o = objectOf(reply.body);
    throw BackendError(reply.status, o.value(u"code"_s).toVariant().toString(),
                       serviceMessage(o, u"Request failed (HTTP %1)"_s.arg(reply.status)),
                       o.value(u"details"_s).toString());
}

} // namespace

QCoro::Task<QJsonValue> BackendClient::rpc(QString function, QJsonObject args)
{
    const HttpResult reply = co_await send("POST", u"/rest/v1/rpc/"_s + function, compact(args));
    if (reply.status < 200 || reply.status >= 300)
        throwBackend(reply);
    // A procedure may return a bare value, which QJsonDocument does not hold at the top level.
    // Inside brackets it becomes the only element: 5 is read as [5] and gives 5, while an empty
    // body is read as [] and gives null.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + reply.body + "]");
    co_return doc.array().isEmpty() ? QJsonValue() : doc.array().first();
}

QCoro::Task<BackendClient::FunctionReply> BackendClient::invoke(QString function, QByteArray body,
                                                                FunctionOptions options)
{
    const QString path = u"/functions/v1/"_s + function;
    HttpResult reply;
    // Three ways to call: own headers go straight to raw(), with no refresh and no resend; the
    // default goes through send(); the last refreshes beforehand but hands a 401 back to the
    // caller.
    if (options.onlyHeaders) {
        reply =
            co_await raw("POST", path, body, *options.onlyHeaders, options.timeoutMs, true, false);
    } else if (options.retryUnauthorized) {
        reply = co_await send("POST", path, body, {}, options.timeoutMs);
    } else {
        co_await ensureFresh();
        reply = co_await raw("POST", path, body, {}, options.timeoutMs, true);
    }
    // Other statuses, 4xx and 5xx included, are returned as data, so callers must check the status
    // themselves.
    if (reply.status == 0)
        throwBackend(reply);
    co_return FunctionReply{reply.status, reply.body};
}

// Holds the client by reference, so a query must not outlive it.
TableQuery::TableQuery(BackendClient &client, QString table)
    : m_client(client), m_table(std::move(table))
{}

TableQuery &TableQuery::select(const QString &columns)
{
    m_select = columns;
    return *this;
}

TableQuery &TableQuery::eq(const QString &column, const QString &value)
{
    // The operator is part of the value: column "id" with "7" is sent as id=eq.7. Filters add up,
    // and a row has to meet all of them.
    m_filters.append({column, u"eq."_s + value});
    return *this;
}

TableQuery &TableQuery::isNull(const QString &column)
{
    // Needs an operator of its own, since equality does not match null in SQL.
    m_filters.append({column, u"is.null"_s});
    return *this;
}

TableQuery &TableQuery::order(const QString &column, bool ascending)
{
    // The first call gives the main sort key and later calls break ties: "a.asc,b.desc".
    m_order.append(column + (ascending ? u".asc"_s : u".desc"_s));
    return *this;
}

TableQuery &TableQuery::limit(int count)
{
    m_limit = count;
    return *this;
}

QString TableQuery::path() const
{
    QUrlQuery query;
    query.addQueryItem(u"select"_s, m_select);
    for (const auto &[column, condition] : m_filters)
        query.addQueryItem(column, condition);
    if (!m_order.isEmpty())
        query.addQueryItem(u"order"_s, m_order.join(QLatin1Char(',')));
    if (m_limit)
        query.addQueryItem(u"limit"_s, QString::number(*m_limit));
    // Values are percent-encoded whole, so "&", "=" or "#" in them stay values.
    QString encoded;
    // Commas, stars and parentheses stay readable because column lists and sort keys use them as
    // syntax. A filter value "a&b" comes out as eq.a%26b and cannot start a new parameter.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' +
                                       QUrl::toPercentEncoding(value, ".,*()"));
    }
    return u"/rest/v1/"_s + m_table + QLatin1Char('?') + encoded;
}

QCoro::Task<QJsonArray> TableQuery::run(QByteArray method, QByteArray body, QString prefer)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer.toLatin1()});
    const auto reply = co_await m_client.send(method, path(), body, headers);
    if (reply.status < 200 || reply.status >= 300)
        throwBackend(reply);
    // With return=minimal a successful write answers without a body, which would otherwise fail as
    // bad JSON below; it counts as no rows.
    if (reply.body.trimmed().isEmpty())
        co_return QJsonArray();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw BackendError(reply.status, u"bad_response"_s, u"The backend sent no list of rows"_s);
    co_return doc.array();
}

QCoro::Task<QJsonArray> TableQuery::get()
{
    co_return co_await run("GET", QByteArray(), {});
}

QCoro::Task<std::optional<QJsonObject>> TableQuery::maybeSingle()
{
    const QJsonArray rows = co_await run("GET", QByteArray(), {});
    if (rows.isEmpty())
        co_return std::nullopt;
    // Raised here and not by the service, which has answered with a normal list. After limit(1) a
    // second match cannot be noticed.
    if (rows.size() > 1)
        throw BackendError(406, u"PGRST116"_s,
                           u"JSON object requested, multiple (or no) rows returned"_s);
    co_return rows.first().toObject();
}

QCoro::Task<QJsonArray> TableQuery::insert(QJsonValue rows, bool returning, bool ignoreDuplicates,
                                           QString onConflict)
{
    // Not a filter, but path() writes the list as plain name=value pairs, so it comes out as
    // on_conflict=a,b without an operator.
    if (!onConflict.isEmpty())
        m_filters.append({u"on_conflict"_s, onConflict});
    QStringList prefer{returning ? u"return=representation"_s : u"return=minimal"_s};
    if (ignoreDuplicates)
        prefer << u"resolution=ignore-duplicates"_s;
    const QByteArray body = rows.isArray()
                                ? QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(rows.toObject()).toJson(QJsonDocument::Compact);
    // Only with ignoreDuplicates can raw() repeat this after a lost answer; a plain insert might
    // add its rows twice.
    co_return co_await run("POST", body, prefer.join(QLatin1Char(',')));
}

QCoro::Task<QJsonArray> TableQuery::update(QJsonObject values, bool returning)
{
    // The filters set so far choose the rows; with none, the request addresses the whole table.
    co_return co_await run("PATCH", QJsonDocument(values).toJson(QJsonDocument::Compact),
                           returning ? u"return=representation"_s : u"return=minimal"_s);
}

QCoro::Task<void> TableQuery::remove()
{
    // As with update(), set the filters first, since they alone narrow down what is deleted.
    co_await run("DELETE", QByteArray(), u"return=minimal"_s);
}
