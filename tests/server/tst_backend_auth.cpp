/*
 * Drives the auth endpoints over HTTP and checks status codes, error names and the effect on
 * sessions. One backend, started in `initTestCase` with tight limits, serves nearly all tests, so
 * each uses its own e-mail addresses to keep accounts and failure counts apart. The typical path
 * is to sign up, take tokens from the session object, act, and then try the old tokens again to
 * see what still works. Mails are read from the backend's outbox folder, and the links in them are
 * requested like any other path. Tests that restart the backend leave it running for the next one.
 */
#include "auth/jwt.h"
#include "backend_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty string when the answer was an error. Passed on to `request`, an empty token means
// the publishable key is sent as bearer, so tests check for it where it matters.
QString tokenOf(const QJsonObject &session)
{
    return session.value(u"access_token"_s).toString();
}

QString refreshOf(const QJsonObject &session)
{
    return session.value(u"refresh_token"_s).toString();
}

QString linkIn(const QByteArray &mail)
{
    // Takes the first verification link up to the next white space; without a match the result is
    // empty.
    static const QRegularExpression link(u"(http://\\S+/auth/v1/verify\\?\\S+)"_s);
    return link.match(QString::fromUtf8(mail)).captured(1);
}

QString pathOf(const QString &url)
{
    // `request` puts the backend's address in front, so scheme, host and port are dropped. The
    // query stays percent-encoded; a decoded `redirect_to` could otherwise break the link apart.
    const QUrl u(url);
    return u.path() + u"?"_s + u.query(QUrl::FullyEncoded);
}

} // namespace

// The auth service of a real morvik-backend: accounts, sessions, refresh rotation, PKCE,
// recovery and the rules around them.
class TestBackendAuth : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;

private slots:
    void initTestCase()
    {
        // These values are numbers the tests count on: three failures lock an account, recovery
        // mails may follow each other without a pause, and bodies above 4096 bytes are refused.
        // Changing one means changing the tests that reach it.
        m_backend = std::make_unique<Backend>(
            QVariantMap{{u"auth/redirect_allow_list"_s, u"http://app.local/"_s},
                        {u"auth/sign_in_failures_per_account"_s, 3},
                        {u"auth/recover_interval_seconds"_s, 0},
                        {u"server/max_body_bytes"_s, 4096}});
        QVERIFY(m_backend->start());
    }

    void accountLife()
    {
        Backend &b = *m_backend;
        const QJsonObject signedUp = b.signUp(u"  Lena@Example.org "_s);
        QVERIFY2(!tokenOf(signedUp).isEmpty(), signedUp.isEmpty() ? "no session" : "");
        QCOMPARE(signedUp.value(u"token_type"_s).toString(), u"bearer"_s);
        QCOMPARE(signedUp.value(u"expires_in"_s).toInt(), 3600);
        const QJsonObject user = signedUp.value(u"user"_s).toObject();
        QCOMPARE(user.value(u"email"_s).toString(), u"lena@example.org"_s);
        QCOMPARE(user.value(u"aud"_s).toString(), u"authenticated"_s);

        const HttpReply me = b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(signedUp));
        QCOMPARE(me.status, 200);
        QCOMPARE(me.object().value(u"id"_s), user.value(u"id"_s));

        // Opens a second session beside the one from sign-up, again with different capitals in the
        // address.
        const HttpReply signIn =
            b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                   {{u"email"_s, u"LENA@example.org"_s}, {u"password"_s, u"secret-1"_s}});
        QCOMPARE(signIn.status, 200);
        const QJsonObject session = signIn.object();

        // Refresh: a new pair in the same session; the spent token can no longer refresh
        // after the reuse interval (here: immediately re-presenting returns the active child).
        const HttpReply refreshed = b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                                           {{u"refresh_token"_s, refreshOf(session)}});
        QCOMPARE(refreshed.status, 200);
        const QJsonObject next = refreshed.object();
        QVERIFY(refreshOf(next) != refreshOf(session));
        // Decodes the middle part of `header.payload.signature` without checking the signature,
        // just to compare what two tokens say.
        const auto claims = [](const QJsonObject &s) {
            const QByteArray payload = tokenOf(s).toLatin1().split('.').value(1);
            return QJsonDocument::fromJson(
                       QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding))
                .object();
        };
        QCOMPARE(claims(next).value(u"session_id"_s), claims(session).value(u"session_id"_s));
        // The spent token is presented again at once. Within the reuse interval this counts as a
        // client that lost the answer, so it gets the same successor token and no second branch.
        const HttpReply again = b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                                       {{u"refresh_token"_s, refreshOf(session)}});
        QCOMPARE(again.status, 200);
        QCOMPARE(refreshOf(again.object()), refreshOf(next));

        // Sign-out ends the session: its access token and refresh token stop working.
        QCOMPARE(b.request("POST", u"/auth/v1/logout"_s, {}, tokenOf(next)).status, 204);
        const HttpReply after = b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(next));
        // The token itself has not expired, as it was issued for 3600 seconds; the refusal comes
        // from the missing session, as the error code shows.
        QCOMPARE(after.status, 403);
        QCOMPARE(after.object().value(u"error_code"_s).toString(), u"session_not_found"_s);
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                        {{u"refresh_token"_s, refreshOf(next)}})
                     .status,
                 400);
        // The first session (from sign-up) is untouched.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(signedUp)).status, 200);
    }

    void reuseOfASpentTokenEndsTheSession()
    {
        // Needs a backend of its own: with no reuse interval, the repeated refresh in
        // `accountLife` would end the session instead of returning its successor.
        Backend b({{u"auth/refresh_reuse_seconds"_s, 0}});
        QVERIFY(b.start());
        const QJsonObject s0 = b.signUp(u"reuse@example.org"_s);
        // Spends the first refresh token. From here s0 holds the used one and s1 its active child.
        const QJsonObject s1 = b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                                      {{u"refresh_token"_s, refreshOf(s0)}})
                                   .object();
        QVERIFY(!refreshOf(s1).isEmpty());
        QTest::qWait(1100); // past the (zero) reuse interval, at second resolution
        const HttpReply reuse = b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                                       {{u"refresh_token"_s, refreshOf(s0)}});
        QCOMPARE(reuse.status, 400);
        QCOMPARE(reuse.object().value(u"error_code"_s).toString(), u"refresh_token_already_used"_s);
        QCOMPARE(reuse.object().value(u"msg"_s).toString(),
                 u"Invalid Refresh Token: Already Used"_s);
        // The whole family is gone: the active child and the access token too.
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                        {{u"refresh_token"_s, refreshOf(s1)}})
                     .status,
                 400);
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(s1)).status, 403);
    }

    // A token that was just accepted is refused as soon as its session ends, however it ends.
    void sessionEndsForATokenInUse_data()
    {
        // The word in each row selects the branch in the test and is also part of the e-mail
        // address, so every row works on a fresh account.
        QTest::addColumn<QString>("ending");
        QTest::newRow("signed out here") << u"logout"_s;
        QTest::newRow("signed out everywhere from another session") << u"global"_s;
        QTest::newRow("password changed in another session") << u"password"_s;
        QTest::newRow("account deleted") << u"delete"_s;
    }
    void sessionEndsForATokenInUse()
    {
        QFETCH(QString, ending);
        Backend &b = *m_backend;
        const QString email = u"in-use-%1@example.org"_s.arg(ending);
        // Two sessions of one account: `other` comes from the sign-up, `used` from a sign-in.
        // Three of the four endings are triggered through `other`, so the backend has to drop a
        // token that took no part in the request.
        const QString other = tokenOf(b.signUp(email));
        const QString used = tokenOf(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                                            {{u"email"_s, email}, {u"password"_s, u"secret-1"_s}})
                                         .object());
        // Both the auth and the data service accept the token first. The refusals at the end
        // therefore come from the ended session, even if a service remembers tokens it has
        // checked.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, used).status, 200);
        QCOMPARE(b.request("GET", u"/rest/v1/profiles?select=id"_s, {}, used).status, 200);
        // Without a scope only the caller's own session ends, so this row signs out with `used`
        // itself.
        if (ending == u"logout"_s)
            QCOMPARE(b.request("POST", u"/auth/v1/logout"_s, {}, used).status, 204);
        else if (ending == u"global"_s)
            QCOMPARE(b.request("POST", u"/auth/v1/logout?scope=global"_s, {}, other).status, 204);
        else if (ending == u"password"_s)
            QCOMPARE(b.json("PUT", u"/auth/v1/user"_s, {{u"password"_s, u"fresh-secret"_s}}, other)
                         .status,
                     200);
        else
            QCOMPARE(b.request("DELETE", u"/auth/v1/user"_s, {}, other).status, 204);
        // The same dead session is reported differently: 403 by the auth service, 401 by the data
        // service.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, used).status, 403);
        QCOMPARE(b.request("GET", u"/rest/v1/profiles?select=id"_s, {}, used).status, 401);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Every row is posted twice by `errors`, so this one costs the known account two failed
        // sign-ins, just under the limit of three. Another row with a wrong password for the same
        // address would reach the lock and get 429.
        QTest::newRow("wrong password")
            << u"/auth/v1/token?grant_type=password"_s
            << QByteArray(R"({"email":"known@example.org","password":"nope-nope"})") << 400
            << u"invalid_credentials"_s << u"Invalid login credentials"_s;
        // Status, code and text have to equal those of the row above; a difference would reveal
        // which addresses have an account.
        QTest::newRow("unknown account, same answer")
            << u"/auth/v1/token?grant_type=password"_s
            << QByteArray(R"({"email":"ghost@example.org","password":"whatever"})") << 400
            << u"invalid_credentials"_s << u"Invalid login credentials"_s;
        // The capitals show that an address is taken regardless of its spelling.
        QTest::newRow("registered twice")
            << u"/auth/v1/signup"_s
            << QByteArray(R"({"email":"KNOWN@example.org","password":"another1"})") << 422
            << u"user_already_exists"_s << u"User already registered"_s;
        // Five characters, one below the minimum of six; the rows that follow use six, so that
        // only their own error can be the cause.
        QTest::newRow("short password")
            << u"/auth/v1/signup"_s
            << QByteArray(R"({"email":"new@example.org","password":"12345"})") << 422
            << u"weak_password"_s << u"Password should be at least 6 characters."_s;
        QTest::newRow("no e-mail")
            << u"/auth/v1/signup"_s << QByteArray(R"({"password":"123456"})") << 400
            << u"validation_failed"_s << u"To signup, please provide your email"_s;
        QTest::newRow("invalid e-mail")
            << u"/auth/v1/signup"_s
            << QByteArray(R"({"email":"not-an-address","password":"123456"})") << 400
            << u"validation_failed"_s << u"Unable to validate email address: invalid format"_s;
        // Cut off after the colon, so parsing fails before any field can be checked.
        QTest::newRow("malformed JSON")
            << u"/auth/v1/signup"_s << QByteArray("{\"email\":") << 400 << u"bad_json"_s
            << u"Could not parse request body as JSON"_s;
        QTest::newRow("unknown grant")
            << u"/auth/v1/token?grant_type=magic"_s << QByteArray("{}") << 400
            << u"unsupported_grant_type"_s << u"unsupported_grant_type"_s;
        QTest::newRow("refresh token never issued")
            << u"/auth/v1/token?grant_type=refresh_token"_s
            << QByteArray(R"({"refresh_token":"abc"})") << 400 << u"refresh_token_not_found"_s
            << u"Invalid Refresh Token: Refresh Token Not Found"_s;
    }
    void errors()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Backend &b = *m_backend;
        // Static, because the function runs once per row but the account can be created only once.
        // The first row signs up, the later ones reuse the result.
        static const bool known = !b.signUp(u"known@example.org"_s).isEmpty();
        QVERIFY(known);
        // Without a version header the answer has the older shape: `code` repeats the HTTP status
        // as a number, `error_code` holds the name and `msg` the text.
        const HttpReply legacy = b.request("POST", path, body);
        QCOMPARE(legacy.status, status);
        QCOMPARE(legacy.object().value(u"error_code"_s).toString(), code);
        QCOMPARE(legacy.object().value(u"msg"_s).toString(), message);
        QCOMPARE(legacy.object().value(u"code"_s).toInt(), status);
        // With the client's API version header: {"code": name, "message": text}, header echoed.
        const HttpReply current =
            b.request("POST", path, body, {}, {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(current.status, status);
        QCOMPARE(current.object().value(u"code"_s).toString(), code);
        QCOMPARE(current.object().value(u"message"_s).toString(), message);
        QCOMPARE(current.header("x-supabase-api-version"), QByteArray("2024-01-01"));
    }

    void apiKeyAndTokenChecks()
    {
        Backend &b = *m_backend;
        // The last argument leaves out the `apikey` header. The key still goes along as bearer,
        // which is not enough for the request to pass.
        const HttpReply noKey = b.request("GET", u"/rest/v1/profiles"_s, {}, {}, {}, false);
        QCOMPARE(noKey.status, 401);
        QCOMPARE(noKey.object().value(u"message"_s).toString(), u"No API key found in request"_s);
        // The extra header is set after the default one and so replaces the valid key.
        const HttpReply wrongKey =
            b.request("GET", u"/auth/v1/settings"_s, {}, {}, {{"apikey", "nope"}});
        QCOMPARE(wrongKey.status, 401);
        QCOMPARE(wrongKey.object().value(u"message"_s).toString(), u"Invalid API key"_s);

        const QJsonObject s = b.signUp(u"tokens@example.org"_s);
        // The test reads the signing secret from the data directory to make tokens of its own.
        // Whoever has it can sign in as anybody, so group and others must not be able to read the
        // file.
        QFile secretFile(b.dataDir() + u"/jwt_secret"_s);
        QVERIFY(secretFile.open(QIODevice::ReadOnly));
        QCOMPARE(secretFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        const QByteArray secret = secretFile.readAll().trimmed();
        const QByteArray payload = tokenOf(s).toLatin1().split('.').value(1);
        // Starting from the claims of a real token leaves just one thing wrong in each case below,
        // so the answer can be tied to that one cause.
        QJsonObject claims =
            QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding))
                .object();

        // Correctly signed but ten seconds past its end: this must be reported as expired, under a
        // different code than a bad signature.
        claims[u"exp"_s] = QDateTime::currentSecsSinceEpoch() - 10;
        const HttpReply expired = b.request("GET", u"/rest/v1/profiles"_s, {},
                                            QString::fromLatin1(Jwt::sign(claims, secret)));
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.object().value(u"code"_s).toString(), u"PGRST303"_s);
        QVERIFY(expired.header("www-authenticate").contains("invalid_token"));

        // The expiry is moved ten minutes ahead again, so that only the foreign secret can be the
        // reason for the refusal.
        claims[u"exp"_s] = QDateTime::currentSecsSinceEpoch() + 600;
        const HttpReply forged =
            b.request("GET", u"/rest/v1/profiles"_s, {},
                      QString::fromLatin1(Jwt::sign(claims, "another secret of enough length")));
        QCOMPARE(forged.status, 401);
        QCOMPARE(forged.object().value(u"code"_s).toString(), u"PGRST301"_s);
        // An unsigned token ("alg": "none") is no token.
        const QByteArray none =
            QByteArray(R"({"alg":"none","typ":"JWT"})")
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
            '.' + tokenOf(s).toLatin1().split('.').value(1) + '.';
        // The payload is that of a living session and the signature part is empty. Accepting it
        // would let anyone write their own claims.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, QString::fromLatin1(none)).status, 403);
        // With no token given, the publishable key is the bearer. It identifies no user, and the
        // answer is 401, not the 403 of a bad token.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s).status, 401);
    }

    void signInAttemptsAreLimited()
    {
        Backend &b = *m_backend;
        b.signUp(u"limited@example.org"_s);
        // The address has its own test account, because the lock stays in force and would disturb
        // any other test that signs in with it.
        const QJsonObject wrong{{u"email"_s, u"limited@example.org"_s},
                                {u"password"_s, u"wrong-one"_s}};
        // Three tries match the configured limit. All of them still get the ordinary 400; only the
        // fourth request meets the lock.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s, wrong).status, 400);
        // The account is locked for the window, even with the right password.
        const HttpReply locked =
            b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                   {{u"email"_s, u"limited@example.org"_s}, {u"password"_s, u"secret-1"_s}});
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.object().value(u"error_code"_s).toString(), u"over_request_rate_limit"_s);
    }

    void passwordChange()
    {
        Backend &b = *m_backend;
        // Two sessions of one account: the change is made through `first`, and `second` shows what
        // happens to the others.
        const QJsonObject first = b.signUp(u"change@example.org"_s, u"old-secret"_s);
        const QJsonObject second =
            b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                   {{u"email"_s, u"change@example.org"_s}, {u"password"_s, u"old-secret"_s}})
                .object();
        // A refused change must leave everything as it was; `tokenOf(first)` goes on being used
        // for the attempts that follow.
        const HttpReply same =
            b.json("PUT", u"/auth/v1/user"_s, {{u"password"_s, u"old-secret"_s}}, tokenOf(first));
        QCOMPARE(same.status, 422);
        QCOMPARE(same.object().value(u"error_code"_s).toString(), u"same_password"_s);
        // Three characters: the minimum length holds for a change as it does for a sign-up.
        QCOMPARE(
            b.json("PUT", u"/auth/v1/user"_s, {{u"password"_s, u"abc"_s}}, tokenOf(first)).status,
            422);
        const HttpReply changed =
            b.json("PUT", u"/auth/v1/user"_s, {{u"password"_s, u"new-secret"_s}}, tokenOf(first));
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.object().value(u"email"_s).toString(), u"change@example.org"_s);
        // This session stays, the other one ends; only the new password signs in.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(first)).status, 200);
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(second)).status, 403);
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                        {{u"email"_s, u"change@example.org"_s}, {u"password"_s, u"new-secret"_s}})
                     .status,
                 200);
    }

    void recoveryPage()
    {
        Backend &b = *m_backend;
        // The session is kept to show further down that a recovery ends sessions that were open
        // before it.
        const QJsonObject old = b.signUp(u"forgot@example.org"_s, u"forgotten"_s);
        QCOMPARE(
            b.json("POST", u"/auth/v1/recover"_s, {{u"email"_s, u"forgot@example.org"_s}}).status,
            200);
        // Unknown addresses get the same answer and no mail.
        const QByteArray before = b.lastMail();
        QCOMPARE(
            b.json("POST", u"/auth/v1/recover"_s, {{u"email"_s, u"nobody@example.org"_s}}).status,
            200);
        // The newest mail is still the one to the known address, so none was sent for the unknown
        // one. The equal status alone would not show that.
        QCOMPARE(b.lastMail(), before);
        // A malformed address may be refused openly, since that says nothing about which accounts
        // exist.
        QCOMPARE(b.json("POST", u"/auth/v1/recover"_s, {{u"email"_s, u"broken"_s}}).status, 400);

        const QString link = linkIn(before);
        QVERIFY2(!link.isEmpty(), before.constData());
        // No target was asked for, so the link carries none and leads to the backend's own form
        // instead of a redirect.
        QVERIFY(!link.contains(u"redirect_to"_s));
        // Opening the link shows the form; it does not spend the token.
        const HttpReply page = b.request("GET", pathOf(link), {}, {}, {}, false);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<form"));
        // The page holds a working token, so its policy forbids loading anything that is not
        // explicitly allowed.
        QVERIFY(page.header("content-security-policy").contains("default-src 'none'"));
        const QString token = QUrlQuery(QUrl(link)).queryItemValue(u"token"_s);
        // The form has to carry the token, because submitting it is a separate request that must
        // name the token again.
        QVERIFY(page.body.contains(token.toLatin1()));

        // Posts the form as a browser does: URL-encoded, which replaces the JSON content type, and
        // without the `apikey` header. The German language header decides the wording that the
        // checks below look for.
        auto submit = [&](const QString &password, const QString &confirm) {
            QUrlQuery form;
            form.addQueryItem(u"token"_s, token);
            form.addQueryItem(u"type"_s, u"recovery"_s);
            form.addQueryItem(u"password"_s, password);
            form.addQueryItem(u"password_confirm"_s, confirm);
            return b.request("POST", u"/auth/v1/verify"_s,
                             form.toString(QUrl::FullyEncoded).toLatin1(), {},
                             {{"Content-Type", "application/x-www-form-urlencoded"},
                              {"Accept-Language", "de-DE"}},
                             false);
        };
        // Neither the short password nor the mismatch may use up the link, since the third
        // submission succeeds with the same token.
        QVERIFY(submit(u"12345"_s, u"12345"_s).body.contains("mindestens 6 Zeichen"));
        QVERIFY(submit(u"brand-new"_s, u"brand-neu"_s).body.contains("stimmen nicht"));
        const HttpReply saved = submit(u"brand-new"_s, u"brand-new"_s);
        // The refusals above are recognised by their text on the page; for the successful one the
        // status is checked as well.
        QCOMPARE(saved.status, 200);
        QVERIFY(saved.body.contains("gespeichert"));
        // The link is spent, old sessions ended, and only the new password works.
        QVERIFY(submit(u"again-new"_s, u"again-new"_s).body.contains("ungültig"));
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(old)).status, 403);
        // The old password must fail as well as the old session; otherwise a recovery would not
        // shut out someone who knows it.
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                        {{u"email"_s, u"forgot@example.org"_s}, {u"password"_s, u"forgotten"_s}})
                     .status,
                 400);
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                        {{u"email"_s, u"forgot@example.org"_s}, {u"password"_s, u"brand-new"_s}})
                     .status,
                 200);

        QDir outbox(b.dataDir() + u"/outbox"_s);
        // Mails contain links that give access to an account, so like the secret file they must
        // not be readable by group or others. One file stands for all; the recovery above
        // guarantees that there is one.
        const QFileInfo mailFile(outbox.filePath(outbox.entryList({u"*.eml"_s}).constFirst()));
        QCOMPARE(mailFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void pkceRecovery()
    {
        Backend &b = *m_backend;
        b.signUp(u"pkce@example.org"_s, u"pkce-secret"_s);
        // Any fixed text will do for the test; 64 characters lie within the 43 to 128 that PKCE
        // allows.
        const QByteArray verifier = QByteArray(64, 'v');
        // The challenge is the SHA-256 of the verifier in unpadded base64url: 32 bytes become 43
        // characters. Padding would make the string differ from what the server computes.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QCOMPARE(b.json("POST", u"/auth/v1/recover?redirect_to=http%3A%2F%2Fapp.local%2Fdone"_s,
                        {{u"email"_s, u"pkce@example.org"_s},
                         {u"code_challenge"_s, challenge},
                         {u"code_challenge_method"_s, u"s256"_s}})
                     .status,
                 200);
        const QString link = linkIn(b.lastMail());
        QVERIFY(link.contains(u"redirect_to"_s));
        // The request does not follow redirects, so nothing has to answer at `app.local`; the
        // location header is all the test needs.
        const HttpReply redirect = b.request("GET", pathOf(link), {}, {}, {}, false);
        QCOMPARE(redirect.status, 303);
        const QUrl target(QString::fromLatin1(redirect.header("location")));
        QCOMPARE(target.host(), u"app.local"_s);
        // The redirect hands over a short code and not a session. On its own it is worthless
        // without the verifier.
        const QString code = QUrlQuery(target).queryItemValue(u"code"_s);
        QVERIFY(!code.isEmpty());

        // Takes the verifier as an argument, so the same code can be tried with a wrong one, the
        // right one and the right one again.
        const auto exchange = [&](const QByteArray &v) {
            return b.json("POST", u"/auth/v1/token?grant_type=pkce"_s,
                          {{u"auth_code"_s, code}, {u"code_verifier"_s, QString::fromLatin1(v)}});
        };
        // A wrong verifier is refused without spending the code, because the next exchange still
        // succeeds.
        const HttpReply wrong = exchange(QByteArray(64, 'w'));
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.object().value(u"error_code"_s).toString(), u"bad_code_verifier"_s);
        const HttpReply session = exchange(verifier);
        QCOMPARE(session.status, 200);
        QCOMPARE(session.object().value(u"user"_s).toObject().value(u"email"_s).toString(),
                 u"pkce@example.org"_s);
        // The successful exchange removed the stored flow, so even the right verifier finds
        // nothing the second time.
        const HttpReply replay = exchange(verifier);
        QCOMPARE(replay.status, 404);
        QCOMPARE(replay.object().value(u"error_code"_s).toString(), u"flow_state_not_found"_s);
    }

    void redirectsOnlyToAllowedAddresses()
    {
        Backend &b = *m_backend;
        b.signUp(u"redirect@example.org"_s);
        // The request is answered with 200 although the target is not on the list: the address is
        // silently left out and the mail still goes out.
        QCOMPARE(b.json("POST", u"/auth/v1/recover?redirect_to=http%3A%2F%2Fevil.example%2F"_s,
                        {{u"email"_s, u"redirect@example.org"_s}})
                     .status,
                 200);
        const QString link = linkIn(b.lastMail());
        QVERIFY(!link.contains(u"evil"_s));
        // Somebody could also add the target to the finished link. The answer has to be the page
        // itself with 200, not a 303 to the foreign host, so the list applies when the link is
        // opened too.
        QCOMPARE(b.request("GET", pathOf(link) + u"&redirect_to=http%3A%2F%2Fevil.example%2F"_s, {},
                           {}, {}, false)
                     .status,
                 200);
    }

    void deleteAccount()
    {
        Backend &b = *m_backend;
        const QJsonObject s = b.signUp(u"leaving@example.org"_s);
        const QString id = s.value(u"user"_s).toObject().value(u"id"_s).toString();
        // Gives the account a row of its own, so the deletion is tried on a user who has data and
        // not just on an empty one.
        QCOMPARE(b.json("POST", u"/rest/v1/user_items"_s,
                        {{u"user_id"_s, id}, {u"collection"_s, u"projects"_s}}, tokenOf(s))
                     .status,
                 201);
        QCOMPARE(b.request("DELETE", u"/auth/v1/user"_s, {}, tokenOf(s)).status, 204);
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(s)).status, 403);
        // The deleted account answers 400, the same status as an unknown one.
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                        {{u"email"_s, u"leaving@example.org"_s}, {u"password"_s, u"secret-1"_s}})
                     .status,
                 400);
        // The address is free again.
        QVERIFY(!tokenOf(b.signUp(u"leaving@example.org"_s)).isEmpty());
    }

    void oversizedBodyIsRefused()
    {
        // 8192 bytes are twice the configured limit. The content is not JSON either, so 413
        // instead of 400 shows that the size is judged before the body is parsed.
        const HttpReply big =
            m_backend->request("POST", u"/auth/v1/signup"_s, QByteArray(8192, 'x'));
        QCOMPARE(big.status, 413);
    }

    void unknownFunctionAnswersNotFound()
    {
        // Signed in on purpose, so that the 404 is about the function name and cannot be mistaken
        // for a refused token.
        const QJsonObject s = m_backend->signUp(u"functions@example.org"_s);
        QCOMPARE(m_backend->json("POST", u"/functions/v1/unknown"_s, {}, tokenOf(s)).status, 404);
    }

    void restartKeepsEverything()
    {
        Backend &b = *m_backend;
        const QJsonObject s = b.signUp(u"persist@example.org"_s);
        // Remembered here, because `start` reads the key again and overwrites the one in the
        // fixture.
        const QString key = b.key();
        // An exit code of 0 means the backend handled SIGTERM and shut down by itself; a kill
        // would give -1.
        QCOMPARE(b.stop(), 0);
        // Has to be read before `start`, which replaces the process object together with its
        // collected output.
        QVERIFY(b.stderrText().contains("stopped"));
        QVERIFY(b.start());
        QCOMPARE(b.key(), key);
        // The signing secret survived: the old access token is still good.
        QCOMPARE(b.request("GET", u"/auth/v1/user"_s, {}, tokenOf(s)).status, 200);
        // A new sign-in reads the account from the database, whereas the check above depends on
        // the kept signing secret and the stored session.
        QCOMPARE(b.json("POST", u"/auth/v1/token?grant_type=password"_s,
                        {{u"email"_s, u"persist@example.org"_s}, {u"password"_s, u"secret-1"_s}})
                     .status,
                 200);
    }

    // Failed sign-ins are counted in the database: a restart does not forget them.
    void signInLimitOutlivesARestart()
    {
        Backend &b = *m_backend;
        b.signUp(u"remembered@example.org"_s);
        const QString path = u"/auth/v1/token?grant_type=password"_s;
        // Uses up the three failures allowed by `initTestCase`, each answered with the normal 400.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(
                b.json("POST", path,
                       {{u"email"_s, u"remembered@example.org"_s}, {u"password"_s, u"nope-1"_s}})
                    .status,
                400);
        // The lock is not asked about before the restart, so the 429 below can only come from
        // failures counted by the earlier process.
        QCOMPARE(b.stop(), 0);
        QVERIFY(b.start());
        // The password is right this time; a backend with an empty count would answer 200.
        QCOMPARE(b.json("POST", path,
                        {{u"email"_s, u"remembered@example.org"_s}, {u"password"_s, u"secret-1"_s}})
                     .status,
                 429);
    }
};

// Creates a core application without a GUI, which supplies the event handling that `request` and
// its local loop need. The slots run in the order they are declared. The `.moc` include is
// required because the `Q_OBJECT` class is defined in a source file.
QTEST_GUILESS_MAIN(TestBackendAuth)
#include "tst_backend_auth.moc"
