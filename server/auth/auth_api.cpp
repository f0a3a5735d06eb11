/*
 * Answers the HTTP calls of an account service: sign-up, sign-in, token refresh, password
 * recovery, profile changes and sign-out. handle checks the text of a request and routes it by
 * path and method to one handler. Ways of signing in end in issueSession, which stores a session
 * and returns a signed access token with a refresh token; later calls turn that access token back
 * into a user through identify. Accounts, sessions and one-time tokens live in the AccountStore,
 * and attempt counts in limiters over the LimitStore. Password hashing runs on a thread pool, so
 * state read before such a wait is checked again after it.
 */
#include "auth_api.h"

#include "crypto.h"
#include "http/text_check.h"
#include "jwt.h"
#include "mailer.h"
#include "password_page.h"
#include "redirect_check.h"
#include "store/stored_time.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

namespace {

// Both limits count UTF-16 units, as QString::size does, so a character outside the basic plane
// counts as two. The messages below spell out the 6 as text and must follow any change here.
constexpr int kMinPassword = 6;
// Longer passwords are turned away before hashing, which bounds the work one request can cause.
constexpr int kMaxPassword = 1024;

// The clock handed to the rate limiters. Stored timestamps come from StoredTime instead, and token
// times are in whole seconds.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The form in which one-time tokens, codes and refresh tokens are looked up: 64 hex digits of
// SHA-256. Whoever presents a token is matched by hashing it again, so storing and looking up must
// both go through this function.
QString hashText(const QString &token)
{
    return QString::fromLatin1(Crypto::sha256(token.toUtf8()).toHex());
}

// An empty or blank body counts as an empty object, so a handler then reports the missing field
// rather than broken JSON. Only unparsable text or a top-level value that is not an object, such
// as [1], gives nullopt.
std::optional<QJsonObject> jsonBody(const Request &r)
{
    if (r.body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Takes the token out of an Authorization header. The scheme may be in any case, and 7 is the
// length of "bearer " with its space: "BEARER abc" gives "abc". Another scheme, or no header,
// gives an empty string, which identify treats as no sign-in.
QString bearer(const Request &r)
{
    const QByteArray header = r.header("authorization");
    if (header.size() > 7 && header.left(7).toLower() == "bearer ")
        return QString::fromLatin1(header.mid(7).trimmed());
    return {};
}

// The age of a stored timestamp, compared with the expiry settings.
qint64 secondsSince(const QString &timestamp)
{
    const QDateTime when = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    // An unreadable time counts as infinitely old, so a damaged record is expired instead of valid
    // for good.
    if (!when.isValid())
        return std::numeric_limits<qint64>::max();
    return when.secsTo(QDateTime::currentDateTimeUtc());
}

// Reads one field of a URL-encoded form. A form writes a space as '+', which QUrlQuery leaves
// alone, so it is replaced before the percent decoding; a real plus arrives as %2B and survives.
// For example "a+b%2Bc" becomes "a b+c".
QString formValue(const QByteArray &body, const QString &key)
{
    QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

// Looks only at the language named first and ignores weights: "de-AT,en" gives German,
// "en,de;q=0.9" gives English.
bool prefersGerman(const Request &r)
{
    return r.header("accept-language").trimmed().toLower().startsWith("de");
}

// A PKCE verifier or challenge: 43 to 128 unreserved characters.
bool pkceWellFormed(const QString &value)
{
    // Built once, on first use, and shared by later calls. An unpadded base64url SHA-256 has 43
    // characters, so an s256 challenge just meets the lower bound.
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z0-9._~-]{43,128}$)"));
    return pattern.match(value).hasMatch();
}

// `verifier` against a stored challenge and method ("s256" or "plain").
bool pkceMatches(const QString &verifier, const QString &challenge, const QString &method)
{
    const QByteArray expected = challenge.toLatin1();
    // A method other than "plain" is handled as s256. recover lets only these two names through
    // before a challenge is stored.
    if (method.compare(QLatin1String("plain"), Qt::CaseInsensitive) == 0)
        return Crypto::equalConstantTime(verifier.toLatin1(), expected);
    // For s256 the challenge is the base64url text of the verifier's hash, so the verifier is
    // hashed the same way and the two texts are compared. The comparison does not stop at the
    // first difference, so its timing tells nothing about how much matched.
    const QByteArray computed = Crypto::base64Url(Crypto::sha256(verifier.toLatin1()));
    return Crypto::equalConstantTime(computed, expected);
}

// A fresh refresh token, and the form in which it is kept.
std::pair<QString, SealedToken> newRefreshToken(const QByteArray &secret)
{
    // The caller sends the plain token to the client; the store gets only the second part. The
    // hash finds the token when it comes back, and the sealed copy lets refreshGrant hand out the
    // same token once more.
    const QString token = Crypto::randomToken(24);
    return {
        token,
        {hashText(token), QString::fromLatin1(Crypto::seal(secret, token.toLatin1()).toBase64())}};
}

// Returns a reference to one of two static strings, so it stays valid after the call. Used by both
// the link page and the form submission.
const QString &linkInvalid(bool de)
{
    static const QString german = QStringLiteral("Dieser Link ist ungültig oder abgelaufen. "
                                                 "Fordere in der App einen neuen an.");
    static const QString english = QStringLiteral("This link is invalid or has expired. Ask for "
                                                  "a new one in the app.");
    return de ? german : english;
}

// The user object as the API shows it, used for the profile calls and inside session answers. The
// password hash is left out and must stay out.
QJsonObject userJson(const UserRecord &u)
{
    const QJsonObject appMetadata{
        {QStringLiteral("provider"), QStringLiteral("email")},
        {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}};
    // The single email identity reuses the account's id for its own ids. Its last sign-in falls
    // back to the creation time, whereas the user object below leaves that field out when there
    // was none.
    const QJsonObject identity{
        {QStringLiteral("identity_id"), u.id},
        {QStringLiteral("id"), u.id},
        {QStringLiteral("user_id"), u.id},
        {QStringLiteral("identity_data"), QJsonObject{{QStringLiteral("email"), u.email},
                                                      {QStringLiteral("email_verified"), true},
                                                      {QStringLiteral("phone_verified"), false},
                                                      {QStringLiteral("sub"), u.id}}},
        {QStringLiteral("provider"), QStringLiteral("email")},
        {QStringLiteral("last_sign_in_at"),
         u.lastSignInAt.isEmpty() ? u.createdAt : u.lastSignInAt},
        {QStringLiteral("created_at"), u.createdAt},
        {QStringLiteral("updated_at"), u.updatedAt},
        {QStringLiteral("email"), u.email},
    };
    QJsonObject user{
        {QStringLiteral("id"), u.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), u.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), appMetadata},
        {QStringLiteral("user_metadata"), u.metadata},
        {QStringLiteral("identities"), QJsonArray{identity}},
        {QStringLiteral("created_at"), u.createdAt},
        {QStringLiteral("updated_at"), u.updatedAt},
        {QStringLiteral("is_anonymous"), false},
    };
    // Empty times are left out rather than sent as empty strings, which a client would fail to
    // parse as dates. The confirmation time goes out under two names.
    if (!u.emailConfirmedAt.isEmpty()) {
        user.insert(QStringLiteral("email_confirmed_at"), u.emailConfirmedAt);
        user.insert(QStringLiteral("confirmed_at"), u.emailConfirmedAt);
    }
    if (!u.lastSignInAt.isEmpty())
        user.insert(QStringLiteral("last_sign_in_at"), u.lastSignInAt);
    if (!u.recoverySentAt.isEmpty())
        user.insert(QStringLiteral("recovery_sent_at"), u.recoverySentAt);
    return user;
}

} // namespace

bool plausibleEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return email.size() <= 320 && pattern.match(email).hasMatch();
}

// The limiters share one LimitStore and are told apart by their names, so two of them must not use
// the same name. Recovery allows one mail per account in each recoverIntervalSeconds, the number
// its refusal quotes; recovery per address borrows the sign-in limit.
AuthApi::AuthApi(const BackendConfig &config, AccountStore &store, LimitStore &limits,
                 Mailer &mailer)
    : m_config(config), m_store(store), m_mailer(mailer),
      m_signInByAddress(limits, QStringLiteral("sign_in_address"), config.signInPerAddress,
                        config.rateWindowSeconds),
      m_signInFailuresByAccount(limits, QStringLiteral("sign_in_failures"), config.signInPerAccount,
                                config.rateWindowSeconds),
      m_signUpByAddress(limits, QStringLiteral("sign_up_address"), config.signUpPerAddress,
                        config.rateWindowSeconds),
      m_recoverByAccount(limits, QStringLiteral("recover_account"), 1,
                         config.recoverIntervalSeconds),
      m_recoverByAddress(limits, QStringLiteral("recover_address"), config.signInPerAddress,
                         config.rateWindowSeconds)
{}

// Builds an error answer in one of two shapes. A client that sends the API version header gets the
// textual code under "code"; one without it gets the HTTP status there and the text under
// "error_code". Entries in extra are kept unless they use one of these names.
Response AuthApi::error(const Request &r, int status, const QString &code, const QString &message,
                        const QJsonObject &extra) const
{
    QJsonObject body = extra;
    const QByteArray version = r.header("x-supabase-api-version");
    if (!version.isEmpty()) {
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("message"), message);
        Response response = Response::json(status, body);
        // The client's version is echoed so that it knows which of the two shapes it received.
        response.withHeader("X-Supabase-Api-Version", version);
        return response;
    }
    body.insert(QStringLiteral("code"), status);
    body.insert(QStringLiteral("error_code"), code);
    body.insert(QStringLiteral("msg"), message);
    return Response::json(status, body);
}

// The request and path are taken by value because this is a coroutine: the handlers it awaits hold
// references to r across their own waits, and the copy in this frame outlives them.
QCoro::Task<Response> AuthApi::handle(Request r, QString path)
{
    const QByteArray &m = r.method;
    // Addresses, passwords and metadata are stored or compared as sent, or not at all.
    QString textProblem = TextCheck::queryProblem(r.query);
    // The password form posts URL-encoded fields, not JSON, so its body would fail the JSON check.
    // verifySubmit reads it with formValue.
    if (textProblem.isEmpty() && !(path == QLatin1String("/verify") && m == "POST"))
        textProblem = TextCheck::jsonProblem(r.body);
    if (!textProblem.isEmpty())
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Invalid text: %1").arg(textProblem));
    if (path == QLatin1String("/signup") && m == "POST")
        co_return co_await signUp(r);
    if (path == QLatin1String("/token") && m == "POST")
        co_return co_await token(r);
    if (path == QLatin1String("/recover") && m == "POST")
        co_return co_await recover(r);
    if (path == QLatin1String("/verify") && m == "GET")
        co_return verifyPage(r);
    if (path == QLatin1String("/verify") && m == "POST")
        co_return co_await verifySubmit(r);
    if (path == QLatin1String("/user") && m == "GET")
        co_return getUser(r);
    if (path == QLatin1String("/user") && m == "PUT")
        co_return co_await updateUser(r);
    if (path == QLatin1String("/user") && m == "DELETE")
        co_return deleteUser(r);
    if (path == QLatin1String("/logout") && m == "POST")
        co_return logout(r);
    if (path == QLatin1String("/settings") && m == "GET")
        co_return settings();
    if (path == QLatin1String("/health") && m == "GET")
        co_return Response::json(
            200, QJsonObject{{QStringLiteral("name"), QStringLiteral("morvik-backend")},
                             {QStringLiteral("description"), QStringLiteral("auth")}});
    // A known path with the wrong method ends here too and gets 404, not 405.
    co_return error(r, 404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// ---- users and sessions ----------------------------------------------------------------------

QJsonObject AuthApi::sessionJson(const UserRecord &user, const QString &sessionId,
                                 const QString &refreshToken, const QString &authMethod) const
{
    // Both times are in seconds. With an expiry of 3600, a token issued at 1700000000 carries exp
    // 1700003600, and the same value goes to the client as expires_at.
    const qint64 iat = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = iat + m_config.jwtExpirySeconds;
    // identify depends on sub, role, session_id and exp: without a sub or with another role a
    // token is malformed, and session_id ties it to a session that can be ended. Changing these
    // names or values here means changing them there.
    const QJsonObject claims{
        {QStringLiteral("iss"), m_publicUrl + QStringLiteral("/auth/v1")},
        {QStringLiteral("sub"), user.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), exp},
        {QStringLiteral("iat"), iat},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), user.metadata},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), authMethod},
                                                       {QStringLiteral("timestamp"), iat}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false},
    };
    // The plain refresh token appears only in this answer. The user part comes from the record
    // passed in, so the caller must pass one that is up to date.
    return {
        {QStringLiteral("access_token"),
         QString::fromLatin1(Jwt::sign(claims, m_config.jwtSecret))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), m_config.jwtExpirySeconds},
        {QStringLiteral("expires_at"), exp},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), userJson(user)},
    };
}

// Opens a new session for a user whose right to sign in the caller has already established;
// nothing is checked here. authMethod ends up in the token's amr claim. verifyPage also reads the
// status and the JSON body of this answer, so their form matters beyond the client.
Response AuthApi::issueSession(const Request &r, const UserRecord &user, const QString &authMethod)
{
    const QString sessionId = Crypto::uuid();
    const QString now = StoredTime::now();
    const auto [token, sealed] = newRefreshToken(m_config.jwtSecret);
    // The session must be stored before the tokens go out: identify looks it up on every call, so
    // an access token without a stored session would be refused at once.
    if (!m_store.startSession(sessionId, user.id, sealed, now))
        return error(r, 500, QStringLiteral("unexpected_failure"),
                     QStringLiteral("Could not start the session"));
    // The record was read before this sign-in, so the copy gets the new time; otherwise the answer
    // would show the previous sign-in.
    UserRecord fresh = user;
    fresh.lastSignInAt = now;
    return Response::json(200, sessionJson(fresh, sessionId, token, authMethod));
}

// Turns the bearer token into a user, or into the reason why it is none. The signature comes
// first, then the expiry, then the session in the store. Handlers must check isUser before they
// use the ids and pass a refusal on to identityError.
Identity AuthApi::identify(const Request &r) const
{
    Identity id;
    const QString token = bearer(r);
    // The publishable key marks the app, not a person, so it counts as no sign-in, the same as a
    // missing token.
    if (token.isEmpty() || token == m_config.publishableKey)
        return id;
    // Set before the checks so that each early return below is a refusal; only the end of the
    // method makes it a user.
    id.kind = Identity::Kind::Invalid;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray raw = token.toLatin1();
    // A signed-in client sends the same token with every request until it refreshes: its
    // signature is checked once, its expiry every time.
    auto known = m_verified.constFind(raw);
    if (known == m_verified.cend()) {
        const Jwt::Verified v = Jwt::verify(raw, m_config.jwtSecret, now);
        switch (v.failure) {
        case Jwt::Failure::None:
            break;
        case Jwt::Failure::Expired:
            id.failure = Identity::Failure::Expired;
            return id;
        case Jwt::Failure::BadSignature:
            id.failure = Identity::Failure::BadSignature;
            return id;
        case Jwt::Failure::Malformed:
            id.failure = Identity::Failure::Malformed;
            return id;
        }
        // A correct signature is not enough: the token must name a user and carry the role that
        // sessionJson writes. Failing tokens are not remembered, so they are verified anew each
        // time.
        const QString sub = v.claims.value(QStringLiteral("sub")).toString();
        if (sub.isEmpty() ||
            v.claims.value(QStringLiteral("role")).toString() != QLatin1String("authenticated")) {
            id.failure = Identity::Failure::Malformed;
            return id;
        }
        // Keeps the table bounded. At 4096 entries it is emptied as a whole, which costs no one
        // their session: a token still in use is verified once more and entered again.
        if (m_verified.size() >= 4096)
            m_verified.clear();
        // A missing exp claim reads as 0, so such a token counts as expired in the check that
        // follows.
        known =
            m_verified.insert(raw, {sub, v.claims.value(QStringLiteral("session_id")).toString(),
                                    qint64(v.claims.value(QStringLiteral("exp")).toDouble())});
    }
    // Applies to remembered and new tokens alike. A token whose exp equals the current second is
    // already expired. Its entry is dropped, since it can never become valid again.
    if (known->expiresAt <= now) {
        m_verified.erase(known);
        id.failure = Identity::Failure::Expired;
        return id;
    }
    const QString sub = known->userId;
    const QString session = known->sessionId;
    // A token outlives neither its session (sign-out, password change) nor its account.
    const auto email = m_store.sessionEmail(session, sub);
    // No address means that the session is gone, so a token can be refused here long before its
    // exp.
    if (!email) {
        id.failure = Identity::Failure::SessionEnded;
        return id;
    }
    id.kind = Identity::Kind::User;
    id.userId = sub;
    id.sessionId = session;
    // The address comes from the store, not from the token's email claim.
    id.email = *email;
    return id;
}

// Maps a failed identify to its answer: 401 when nobody signed in, 403 when a token was sent but
// refused. The texts separate an expired token and an ended session from the rest.
Response AuthApi::identityError(const Request &r, const Identity &identity) const
{
    if (identity.kind == Identity::Kind::Anonymous)
        return error(r, 401, QStringLiteral("no_authorization"),
                     QStringLiteral("This endpoint requires a valid Bearer token"));
    switch (identity.failure) {
    case Identity::Failure::Expired:
        return error(r, 403, QStringLiteral("bad_jwt"),
                     QStringLiteral("invalid JWT: unable to parse or verify signature, token has "
                                    "invalid claims: token is expired"));
    case Identity::Failure::SessionEnded:
        return error(r, 403, QStringLiteral("session_not_found"),
                     QStringLiteral("Session from session_id claim in JWT does not exist"));
    // A bad signature and a malformed token get the same answer.
    default:
        return error(r, 403, QStringLiteral("bad_jwt"),
                     QStringLiteral("invalid JWT: unable to parse or verify signature"));
    }
}

// ---- sign-up and sign-in ---------------------------------------------------------------------

QCoro::Task<Response> AuthApi::signUp(const Request &r)
{
    const auto body = jsonBody(r);
    if (!body)
        co_return error(r, 400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON"));
    // Counted before the fields are checked, so attempts with a bad address or password use up the
    // allowance too. Only a body that is not a JSON object goes uncounted.
    if (!m_signUpByAddress.take(r.remote.toString(), nowMs()))
        co_return error(r, 429, QStringLiteral("over_request_rate_limit"),
                        QStringLiteral("Request rate limit reached"));

    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QJsonValue passwordValue = body->value(QStringLiteral("password"));
    if (email.isEmpty())
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("To signup, please provide your email"));
    if (!plausibleEmail(email))
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unable to validate email address: invalid format"));
    // The type is checked first because toString turns a number into an empty string; a password
    // of 123456 without quotes is refused here, not as too short.
    if (!passwordValue.isString() || passwordValue.toString().isEmpty())
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Signup requires a valid password"));
    const QString password = passwordValue.toString();
    if (password.size() < kMinPassword || password.size() > kMaxPassword)
        co_return error(
            r, 422, QStringLiteral("weak_password"),
            QStringLiteral("Password should be at least 6 characters."),
            {{QStringLiteral("weak_password"),
              QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
    // The two PKCE fields must come together or not at all. Their values are not used further,
    // because sign-up returns the session directly instead of a code.
    const bool hasChallenge = body->contains(QStringLiteral("code_challenge"));
    const bool hasMethod = body->contains(QStringLiteral("code_challenge_method"));
    if (hasChallenge != hasMethod)
        co_return error(
            r, 400, QStringLiteral("validation_failed"),
            QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    // Spares the costly hash for a known address. It does not settle the matter, since the address
    // can be taken during the wait below; addUser decides.
    if (m_store.userByEmail(email))
        co_return error(r, 422, QStringLiteral("user_already_exists"),
                        QStringLiteral("User already registered"));

    // Runs on the thread pool, and the coroutine continues when the hash is ready, so other
    // requests are served meanwhile.
    const QString hash = co_await QtConcurrent::run(&Crypto::hashPassword, password);
    // An empty hash means that hashing failed. Stopping here keeps an account without a usable
    // password out of the store.
    if (hash.isEmpty())
        co_return error(r, 500, QStringLiteral("unexpected_failure"),
                        QStringLiteral("Could not store the password"));
    const QString id = Crypto::uuid();
    const QString now = StoredTime::now();
    UserRecord user;
    user.id = id;
    user.email = email;
    user.passwordHash = hash;
    // The address counts as confirmed from the start, which agrees with mailer_autoconfirm in
    // settings.
    user.createdAt = user.updatedAt = user.emailConfirmedAt = now;
    user.metadata = body->value(QStringLiteral("data")).toObject();
    if (!m_store.addUser(user)) // the same address signed up while the hash was made
        co_return error(r, 422, QStringLiteral("user_already_exists"),
                        QStringLiteral("User already registered"));
    co_return issueSession(r, *m_store.user(id), QStringLiteral("password"));
}

// The grant type comes from the query string, the credentials from the JSON body.
QCoro::Task<Response> AuthApi::token(const Request &r)
{
    const auto body = jsonBody(r);
    if (!body)
        co_return error(r, 400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON"));
    const QString grant = r.queryValue(QStringLiteral("grant_type"));
    if (grant == QLatin1String("password"))
        co_return co_await passwordGrant(r, *body);
    if (grant == QLatin1String("refresh_token"))
        co_return refreshGrant(r, *body);
    if (grant == QLatin1String("pkce"))
        co_return pkceGrant(r, *body);
    co_return error(r, 400, QStringLiteral("unsupported_grant_type"),
                    QStringLiteral("unsupported_grant_type"));
}

// Signs in with address and password under two limits: one counts attempts per network address,
// the other only failures per account. A wrong password and an unknown address get the same
// answer.
QCoro::Task<Response> AuthApi::passwordGrant(const Request &r, const QJsonObject &body)
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (!m_signInByAddress.take(r.remote.toString(), nowMs()))
        co_return error(r, 429, QStringLiteral("over_request_rate_limit"),
                        QStringLiteral("Request rate limit reached"));
    if (email.isEmpty() || password.isEmpty())
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("missing email or phone"));
    // Only asks whether the account may try again and counts nothing. Failures are recorded after
    // the check and cleared by a success, so correct sign-ins do not use up the allowance.
    if (!m_signInFailuresByAccount.allows(email, nowMs()))
        co_return error(r, 429, QStringLiteral("over_request_rate_limit"),
                        QStringLiteral("Request rate limit reached"));

    const auto user = m_store.userByEmail(email);
    bool verified = false;
    // An overlong password is not hashed at all; verified stays false and the attempt counts as a
    // failure. For an unknown address a job still runs on the password, so that the lack of an
    // account does not show as an immediate answer.
    if (password.size() <= kMaxPassword) {
        if (user)
            verified =
                co_await QtConcurrent::run(&Crypto::verifyPassword, user->passwordHash, password);
        else
            co_await QtConcurrent::run(&Crypto::burnVerification, password);
    }
    if (!user || !verified) {
        // Failures are recorded for unknown addresses as well, so reaching the limit does not
        // reveal whether an account exists.
        m_signInFailuresByAccount.record(email, nowMs());
        co_return error(r, 400, QStringLiteral("invalid_credentials"),
                        QStringLiteral("Invalid login credentials"));
    }
    // The account may have gone while the password was checked.
    const auto current = m_store.user(user->id);
    if (!current)
        co_return error(r, 400, QStringLiteral("invalid_credentials"),
                        QStringLiteral("Invalid login credentials"));
    // Reached only with the right password and an existing account. Clearing earlier would let a
    // failed attempt wipe the count.
    m_signInFailuresByAccount.reset(email);
    co_return issueSession(r, *current, QStringLiteral("password"));
}

// Trades a refresh token for a new pair within the same session. The successor is made up front,
// because the store spends the old token and records the new one in one call, and the outcome then
// says which token to answer with.
Response AuthApi::refreshGrant(const Request &r, const QJsonObject &body)
{
    const QString presented = body.value(QStringLiteral("refresh_token")).toString();
    // Built once because several cases below share it: no token, an unknown token, a missing
    // account and a sealed token that cannot be opened.
    const Response notFound =
        error(r, 400, QStringLiteral("refresh_token_not_found"),
              QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    if (presented.isEmpty())
        return notFound;
    const QString presentedHash = hashText(presented);
    const auto [next, sealed] = newRefreshToken(m_config.jwtSecret);
    // A client that lost the answer to its refresh may ask again for a short while and gets
    // the token that was issued then; any later reuse ends the whole session.
    const QString graceFrom = StoredTime::of(
        QDateTime::currentDateTimeUtc().addSecs(-qint64(m_config.refreshReuseSeconds)));
    const RefreshOutcome outcome =
        m_store.spendRefreshToken(presentedHash, sealed, StoredTime::now(), graceFrom);
    if (outcome.kind == RefreshOutcome::Kind::NotFound)
        return notFound;
    if (outcome.kind == RefreshOutcome::Kind::AlreadyUsed)
        return error(r, 400, QStringLiteral("refresh_token_already_used"),
                     QStringLiteral("Invalid Refresh Token: Already Used"));
    const auto user = m_store.user(outcome.userId);
    if (!user)
        return notFound;
    QString answered = next;
    // On a repeated request the successor made above is not the valid one. The token issued the
    // first time is opened from its sealed copy, so both answers carry the same refresh token.
    // Sealing and opening use jwtSecret, so changing that secret makes sealed copies unreadable.
    if (outcome.kind == RefreshOutcome::Kind::Reissued) {
        const auto token = Crypto::open(m_config.jwtSecret,
                                        QByteArray::fromBase64(outcome.childSealed.toLatin1()));
        if (!token)
            return notFound;
        answered = QString::fromLatin1(*token);
    }
    // No new session is started: the stored session id goes into the new access token.
    return Response::json(
        200, sessionJson(*user, outcome.sessionId, answered, QStringLiteral("token_refresh")));
}

// Exchanges the one-time code from a recovery link for a session. The client proves with its
// verifier that it is the one that began the flow. The code was stored by verifyPage under its
// hash.
Response AuthApi::pkceGrant(const Request &r, const QJsonObject &body)
{
    const QString code = body.value(QStringLiteral("auth_code")).toString();
    const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
    if (code.isEmpty() || verifier.isEmpty())
        return error(r, 400, QStringLiteral("validation_failed"),
                     QStringLiteral("invalid request: both auth code and code verifier should be "
                                    "non-empty"));
    const QString codeHash = hashText(code);
    const auto flow = m_store.flowState(codeHash);
    if (!flow)
        return error(r, 404, QStringLiteral("flow_state_not_found"),
                     QStringLiteral("invalid flow state, no valid flow state found"));
    // With a limit of 300 seconds a code aged 300 still works and one aged 301 does not. An
    // expired code is removed here, so a second try finds nothing and gets 404.
    if (secondsSince(flow->createdAt) > m_config.pkceExpirySeconds) {
        m_store.removeFlowState(codeHash);
        return error(r, 422, QStringLiteral("flow_state_expired"),
                     QStringLiteral("invalid flow state, flow state has expired"));
    }
    // A wrong verifier leaves the code for the right one; the right one spends it, and of
    // several exchanges at once only the one that removed it goes on.
    if (!pkceWellFormed(verifier) || !pkceMatches(verifier, flow->challenge, flow->challengeMethod))
        return error(
            r, 400, QStringLiteral("bad_code_verifier"),
            QStringLiteral("code challenge does not match previously saved code verifier"));
    const auto user = m_store.user(flow->userId);
    // The removal stands first in the condition, so the code is spent even when the account is
    // gone. Its result must be checked: false means that another exchange took the code.
    if (!m_store.removeFlowState(codeHash) || !user)
        return error(r, 404, QStringLiteral("flow_state_not_found"),
                     QStringLiteral("invalid flow state, no valid flow state found"));
    // The method was saved with the code, so the token records how the flow began, such as
    // "recovery".
    return issueSession(r, *user, flow->authMethod);
}

// ---- recovery --------------------------------------------------------------------------------

bool AuthApi::redirectAllowed(const QString &url) const
{
    if (url.isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    return redirectAllowedBy(url, m_config.redirectAllowList);
}

// Builds the link for the recovery mail. A redirect that is not allowed is left out without an
// error, so the link still works and opens the built-in page.
QString AuthApi::verifyLink(const QString &token, const QString &redirectTo) const
{
    QUrl link(m_publicUrl + QStringLiteral("/auth/v1/verify"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), token);
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("recovery"));
    // Encoded first because addQueryItem takes text that is already encoded: an & or # inside the
    // target would otherwise end the parameter early. verifyPage checks the target again, since a
    // link can be edited on its way.
    if (redirectAllowed(redirectTo))
        query.addQueryItem(QStringLiteral("redirect_to"),
                           QString::fromUtf8(QUrl::toPercentEncoding(redirectTo)));
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

// Sends a mail with a link for setting a new password. With a PKCE challenge, the link later
// yields a code for pkceGrant; without one, verifyPage puts the session itself into the redirect.
QCoro::Task<Response> AuthApi::recover(const Request &r)
{
    const auto body = jsonBody(r);
    if (!body)
        co_return error(r, 400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON"));
    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    if (!plausibleEmail(email))
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unable to validate email address: invalid format"));
    const QString challenge = body->value(QStringLiteral("code_challenge")).toString();
    const QString method =
        body->value(QStringLiteral("code_challenge_method")).toString().toLower();
    // A challenge and its method are valid only as a pair; the comparison is true when exactly one
    // of them is empty.
    if (challenge.isEmpty() != method.isEmpty())
        co_return error(
            r, 400, QStringLiteral("validation_failed"),
            QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    if (!challenge.isEmpty() && (!pkceWellFormed(challenge) || (method != QLatin1String("s256") &&
                                                                method != QLatin1String("plain"))))
        co_return error(r, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("code challenge or method is invalid"));
    // Both limits come after the checks of form, so a mistyped request does not block the next
    // one. They come before the account lookup, so an unknown address runs into them just like a
    // known one.
    if (!m_recoverByAddress.take(r.remote.toString(), nowMs()))
        co_return error(r, 429, QStringLiteral("over_request_rate_limit"),
                        QStringLiteral("Request rate limit reached"));
    if (!m_recoverByAccount.take(email, nowMs()))
        co_return error(r, 429, QStringLiteral("over_email_send_rate_limit"),
                        QStringLiteral("For security purposes, you can only request this after %1 "
                                       "seconds.")
                            .arg(m_config.recoverIntervalSeconds));

    const auto user = m_store.userByEmail(email);
    if (!user) // same answer as for a known address
        co_return Response::json(200, QJsonObject());

    // The plain token leaves only in the mail; the store keeps its hash with the challenge and the
    // time from which its age is counted.
    const QString token = Crypto::randomToken(32);
    if (!m_store.replaceRecoveryToken(
            {hashText(token), user->id, challenge, method, StoredTime::now()}))
        co_return error(r, 500, QStringLiteral("unexpected_failure"),
                        QStringLiteral("Error sending recovery email"));

    const QString link = verifyLink(token, r.queryValue(QStringLiteral("redirect_to")));
    // One arg call fills both %1 places. The link contains percent escapes such as %3A, which a
    // further arg call could take for place markers. The hour is plain text, while the limit
    // applied is recoveryExpirySeconds, so the two must be changed together.
    const QString text =
        QStringLiteral("Hallo,\n\nüber diesen Link setzt du ein neues Passwort für dein "
                       "Morvik-Konto:\n%1\n\nDer Link gilt eine Stunde. Wenn du das nicht "
                       "angefordert hast, ignoriere diese E-Mail einfach.\n\n---\n\n"
                       "Hi,\n\nuse this link to set a new password for your Morvik account:\n%1\n\n"
                       "The link is valid for one hour. If you did not ask for it, just ignore "
                       "this email.\n")
            .arg(link);
    // Waits for the outcome so that a failed delivery is reported to the client instead of a
    // success.
    const bool sent = co_await m_mailer.send(
        user->email, QStringLiteral("Morvik: neues Passwort / new password"), text);
    if (!sent)
        co_return error(r, 500, QStringLiteral("unexpected_failure"),
                        QStringLiteral("Error sending recovery email"));
    co_return Response::json(200, QJsonObject());
}

// Handles the opened link. It ends in one of three ways: the built-in password page when no
// redirect is allowed, a redirect with a code when a challenge was stored, or a redirect with the
// session itself.
Response AuthApi::verifyPage(const Request &r)
{
    const bool de = prefersGerman(r);
    const QString token = r.queryValue(QStringLiteral("token"));
    const QString type = r.queryValue(QStringLiteral("type"));
    const QString redirectTo = r.queryValue(QStringLiteral("redirect_to"));
    // Only reads the token. Nothing is spent until it is clear where the visitor goes.
    const auto stored = m_store.recoveryToken(hashText(token));
    const bool valid = type == QLatin1String("recovery") && !token.isEmpty() && stored &&
                       secondsSince(stored->createdAt) <= m_config.recoveryExpirySeconds;
    const bool redirect = redirectAllowed(redirectTo);
    if (!valid) {
        // The app is told of the failure in the fragment when its address is allowed; otherwise
        // the visitor sees the message on the built-in page.
        if (redirect)
            return Response::redirect(
                redirectTo +
                QStringLiteral("#error=access_denied&error_code=otp_expired"
                               "&error_description=Email+link+is+invalid+or+has+expired"));
        return passwordPage(de, {}, linkInvalid(de), true);
    }
    if (!redirect) // our own page; the token is spent only when the new password is saved
        return passwordPage(de, token, {}, false);

    // Of several openings of the link at once, only the one that spent the token goes on.
    if (!m_store.takeRecoveryToken(stored->hash))
        return Response::redirect(
            redirectTo + QStringLiteral("#error=access_denied&error_code=otp_expired"
                                        "&error_description=Email+link+is+invalid+or+has+expired"));
    const auto user = m_store.user(stored->userId);
    if (!user)
        return passwordPage(de, {}, QStringLiteral("-"), true);
    // With a challenge, the address carries only a code, which is worthless without the verifier
    // that the app kept. The challenge moves from the recovery token to the code, and pkceGrant
    // checks it there.
    if (!stored->challenge.isEmpty()) {
        const QString code = Crypto::uuid();
        m_store.addFlowState({hashText(code), stored->userId, stored->challenge,
                              stored->challengeMethod, QStringLiteral("recovery"),
                              StoredTime::now()});
        QUrl target(redirectTo);
        QUrlQuery query(target);
        query.addQueryItem(QStringLiteral("code"), code);
        target.setQuery(query);
        return Response::redirect(target.toString(QUrl::FullyEncoded));
    }
    // Without a challenge, the session travels in the fragment, the part after #, which a browser
    // does not send to the server of the target page.
    const Response issued = issueSession(r, *user, QStringLiteral("recovery"));
    // issueSession reports failure only through its status, and an error body has none of the
    // fields read below.
    if (issued.status != 200)
        return passwordPage(de, {}, QStringLiteral("-"), true);
    const QJsonObject s = QJsonDocument::fromJson(issued.body).object();
    QUrlQuery fragment;
    // The numbers among these values go through QVariant to become text, since
    // QJsonValue::toString gives an empty string for a number: 3600 becomes "3600".
    for (const char *key :
         {"access_token", "expires_at", "expires_in", "refresh_token", "token_type"})
        fragment.addQueryItem(QLatin1String(key),
                              s.value(QLatin1String(key)).toVariant().toString());
    fragment.addQueryItem(QStringLiteral("type"), QStringLiteral("recovery"));
    return Response::redirect(redirectTo + QLatin1Char('#') +
                              fragment.toString(QUrl::FullyEncoded));
}

// Receives the form of the built-in page. The token is checked again, because time has passed
// since the page was shown. Input errors show the form again with the same, still unspent token,
// so the visitor can correct them without a new mail.
QCoro::Task<Response> AuthApi::verifySubmit(const Request &r)
{
    const bool de = prefersGerman(r);
    const QString token = formValue(r.body, QStringLiteral("token"));
    const QString password = formValue(r.body, QStringLiteral("password"));
    const QString confirm = formValue(r.body, QStringLiteral("password_confirm"));
    const auto stored = m_store.recoveryToken(hashText(token));
    if (token.isEmpty() || !stored ||
        secondsSince(stored->createdAt) > m_config.recoveryExpirySeconds)
        co_return passwordPage(de, {}, linkInvalid(de), true);
    if (password.size() < kMinPassword || password.size() > kMaxPassword)
        co_return passwordPage(de, token,
                               de ? QStringLiteral("Das Passwort braucht mindestens 6 Zeichen.")
                                  : QStringLiteral("The password needs at least 6 characters."),
                               false);
    if (password != confirm)
        co_return passwordPage(de, token,
                               de ? QStringLiteral("Die beiden Passwörter stimmen nicht überein.")
                                  : QStringLiteral("The two passwords do not match."),
                               false);
    // Made only after the cheap checks have passed, on the thread pool as in signUp.
    const QString hash = co_await QtConcurrent::run(&Crypto::hashPassword, password);
    // The token may have been used by another submission while the hash was made: spending
    // it and saving the password are one step.
    if (!m_store.resetPassword(hashText(token), hash, StoredTime::now()))
        co_return passwordPage(de, {},
                               de ? QStringLiteral("Dieser Link wurde schon benutzt.")
                                  : QStringLiteral("This link has already been used."),
                               true);
    // No token is passed, so this final page cannot be used to submit again. No session is started
    // either; the user signs in with the new password.
    co_return passwordPage(de, {},
                           de ? QStringLiteral("Dein neues Passwort ist gespeichert. Melde dich "
                                               "jetzt in der App damit an.")
                              : QStringLiteral("Your new password is saved. Sign in with it in the "
                                               "app now."),
                           true);
}

// ---- the signed-in user ----------------------------------------------------------------------

Response AuthApi::getUser(const Request &r)
{
    const Identity identity = identify(r);
    if (!identity.isUser())
        return identityError(r, identity);
    const auto user = m_store.user(identity.userId);
    // An account missing at this point is reported like an ended session, so the client has one
    // case to handle.
    if (!user)
        return identityError(
            r, Identity{Identity::Kind::Invalid, Identity::Failure::SessionEnded, {}, {}, {}});
    return Response::json(200, userJson(*user));
}

// Changes the password, the metadata or both. The password part comes first and returns on an
// error, so a refused password leaves the metadata unchanged as well.
QCoro::Task<Response> AuthApi::updateUser(const Request &r)
{
    const Identity identity = identify(r);
    if (!identity.isUser())
        co_return identityError(r, identity);
    const auto body = jsonBody(r);
    if (!body)
        co_return error(r, 400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON"));
    auto user = m_store.user(identity.userId);
    if (!user)
        co_return identityError(
            r, Identity{Identity::Kind::Invalid, Identity::Failure::SessionEnded, {}, {}, {}});
    // Sending the current address along is fine, whatever its case or surrounding spaces; only a
    // different one is refused.
    if (body->contains(QStringLiteral("email")) &&
        body->value(QStringLiteral("email")).toString().trimmed().toLower() != user->email)
        co_return error(r, 422, QStringLiteral("validation_failed"),
                        QStringLiteral("Changing the email address is not supported"));

    // Taken once, so both changes of one request carry the same time.
    const QString now = StoredTime::now();
    if (body->contains(QStringLiteral("password"))) {
        const QString password = body->value(QStringLiteral("password")).toString();
        if (password.size() < kMinPassword || password.size() > kMaxPassword)
            co_return error(
                r, 422, QStringLiteral("weak_password"),
                QStringLiteral("Password should be at least 6 characters."),
                {{QStringLiteral("weak_password"),
                  QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
        // Hashes cannot be compared as text when they are salted, so the new password is verified
        // against the old hash; a match means that it is the same password.
        const bool same =
            co_await QtConcurrent::run(&Crypto::verifyPassword, user->passwordHash, password);
        if (same)
            co_return error(
                r, 422, QStringLiteral("same_password"),
                QStringLiteral("New password should be different from the old password."));
        const QString hash = co_await QtConcurrent::run(&Crypto::hashPassword, password);
        // The account may have been removed during the two waits above, so it is looked up again
        // before anything is written.
        if (!m_store.user(identity.userId))
            co_return identityError(
                r, Identity{Identity::Kind::Invalid, Identity::Failure::SessionEnded, {}, {}, {}});
        // Every other session ends with the old password.
        m_store.changePassword(identity.userId, hash, now, identity.sessionId);
    }
    if (body->contains(QStringLiteral("data"))) {
        // The patch is merged key by key at the top level only, and a key set to null is stored as
        // null, not removed. {"a":1,"b":{"c":2}} patched with {"b":{"d":3}} gives
        // {"a":1,"b":{"d":3}}.
        QJsonObject metadata = user->metadata;
        const QJsonObject patch = body->value(QStringLiteral("data")).toObject();
        for (auto it = patch.begin(); it != patch.end(); ++it)
            metadata.insert(it.key(), it.value());
        m_store.setUserMetadata(identity.userId, metadata, now);
    }
    // Read again, because the record loaded at the start does not hold the changes just written.
    co_return Response::json(200, userJson(*m_store.user(identity.userId)));
}

// The id comes from the verified token, not from the request, so a caller can delete only their
// own account. Remembered tokens need no cleaning up, as identify asks the store about the session
// each time.
Response AuthApi::deleteUser(const Request &r)
{
    const Identity identity = identify(r);
    if (!identity.isUser())
        return identityError(r, identity);
    m_store.removeUser(identity.userId);
    return Response::empty(204);
}

// Ends sessions in the store; the access tokens that belong to them then fail in identify before
// they expire.
Response AuthApi::logout(const Request &r)
{
    const Identity identity = identify(r);
    if (!identity.isUser())
        return identityError(r, identity);
    // Without a scope only the session of this token ends. "global" ends the user's sessions
    // including this one, "others" spares this one, and an unknown scope is refused without ending
    // anything.
    const QString scope = r.hasQuery(QStringLiteral("scope"))
                              ? r.queryValue(QStringLiteral("scope"))
                              : QStringLiteral("local");
    if (scope == QLatin1String("local"))
        m_store.endSession(identity.sessionId);
    else if (scope == QLatin1String("global"))
        m_store.endSessions(identity.userId);
    else if (scope == QLatin1String("others"))
        m_store.endSessions(identity.userId, identity.sessionId);
    else
        return error(r, 400, QStringLiteral("validation_failed"),
                     QStringLiteral("Unsupported logout scope %1").arg(scope));
    return Response::empty(204);
}

// Fixed values that tell a client which ways of signing in exist. They describe what the handlers
// above do and must be changed with them: email sign-up is open, and signUp confirms addresses by
// itself.
Response AuthApi::settings() const
{
    return Response::json(200,
                          QJsonObject{{QStringLiteral("external"),
                                       QJsonObject{{QStringLiteral("email"), true},
                                                   {QStringLiteral("phone"), false},
                                                   {QStringLiteral("anonymous_users"), false}}},
                                      {QStringLiteral("disable_signup"), false},
                                      {QStringLiteral("mailer_autoconfirm"), true},
                                      {QStringLiteral("phone_autoconfirm"), false},
                                      {QStringLiteral("sms_provider"), QString()}});
}
