/*
 * Sends HTTP calls to backend instances that share a PostgreSQL database and checks the combined
 * outcome, not which instance produced it. The two instances started in initTestCase serve several
 * tests, which keep apart by signing up different e-mail addresses. Tests that need other limits,
 * an empty schema or a troubled start build their own instances. Races go through atOnce, which
 * queues its calls before waiting for a reply, while LateDatabase sits between a backend and the
 * server to delay the first connection. Replies and forwarded bytes are handled in the test's own
 * thread, so they move on only while its event loop runs.
 */
#include "../support/scripted_provider.h"
#include "backend_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// One request for atOnce. The backend is borrowed and has to stay alive until atOnce returns.
struct Call
{
    Backend *backend;
    QByteArray method;
    QString path;
    QByteArray body;
    // When empty, the instance's own key goes out as the bearer token instead.
    QString token;
};

/// Sends every call before any answer is read, so that they meet in the backends.
QList<HttpReply> atOnce(const QList<Call> &calls)
{
    // Qt runs up to six HTTP/1.1 requests in parallel per host and port and queues the rest. The
    // largest batch here, 12 calls over two instances, is six per port, so a bigger one would no
    // longer meet all at once.
    QNetworkAccessManager net;
    QList<QNetworkReply *> replies;
    for (const Call &c : calls) {
        QNetworkRequest req(QUrl(c.backend->url() + c.path));
        // Redirects are handed back unfollowed, because recoveryCodeExchangedOnce reads the 303
        // status and the Location header itself.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        req.setRawHeader("apikey", c.backend->key().toLatin1());
        req.setRawHeader("Authorization",
                         "Bearer " + (c.token.isEmpty() ? c.backend->key() : c.token).toLatin1());
        if (!c.body.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        // Returns without waiting for the answer, which lets the loop queue the whole batch first.
        replies << net.sendCustomRequest(req, c.method, c.body);
    }
    QList<HttpReply> out;
    for (QNetworkReply *reply : std::as_const(replies)) {
        // A reply may finish while an earlier one is being waited for. Its finished signal is then
        // already past, and a loop started for it would sit out the full timeout.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The limit holds for each reply, not for the batch. With the loop as context, the
            // timer's call is dropped once the loop is destroyed.
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        HttpReply r;
        // Without an HTTP response the attribute is an invalid QVariant and gives 0, so a failed
        // connection or a timeout matches none of the statuses the tests expect.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            r.headers.insert(name.toLower(), value);
        out << r;
        reply->deleteLater();
    }
    // The answers stand in the order of the calls, not in the order of arrival.
    return out;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

/// Forwards connections on a port of its own to the test's PostgreSQL server, once opened: a
/// database that is not there yet at first.
class LateDatabase : public QObject
{
public:
    // Picks the port and wires the forwarding, but does not listen yet: until open() is called,
    // connections to port() are refused.
    explicit LateDatabase(quint16 target) : m_target(target)
    {
        // Listening on port 0 makes the system choose a free port. The probe closes at the end of
        // the constructor, which leaves the number known and nobody answering on it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) {
                // The outgoing socket is a child of the incoming one, which belongs to m_server,
                // so each pair lives at the latest until the server object is destroyed.
                auto *out = new QTcpSocket(in);
                // Bytes that arrive before the outgoing side is connected stay in the incoming
                // socket's buffer.
                connect(in, &QTcpSocket::readyRead, out, [in, out] {
                    if (out->state() == QAbstractSocket::ConnectedState)
                        out->write(in->readAll());
                });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                // Passes on what was buffered during connecting. Its readyRead has already fired,
                // so without this line a client that speaks first and then waits would hang.
                connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
                // A close on either side is passed to the other; disconnectFromHost still sends
                // pending data first.
                connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
                connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
                out->connectToHost(QHostAddress::LocalHost, m_target);
            }
        });
    }
    quint16 port() const { return m_port; }
    // Binds the port given out earlier, and returns false if that fails.
    bool open() { return m_server.listen(QHostAddress::LocalHost, m_port); }

private:
    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer m_server;
};

} // namespace

// Several backend instances on one PostgreSQL database: what one instance decides, the others
// see, so limits, token rotation and one-time codes hold for the deployment as a whole.
class TestBackendInstances : public QObject
{
    Q_OBJECT

    TestPostgres *m_pg = nullptr;
    // Declared before the instances that are pointed at it, so it is destroyed after them.
    ScriptedProvider m_provider;
    std::unique_ptr<Backend> m_a;
    std::unique_ptr<Backend> m_b;

    // Every instance gets the same key and token secret, so that what one issues can be presented
    // to another. Entries in `more` replace the defaults: passing 5 for the attempts per address
    // overrides the 1000 here.
    static QVariantMap sharedSettings(const QString &url, const QVariantMap &more = {})
    {
        QVariantMap s{{u"database/url"_s, url},
                      {u"auth/publishable_key"_s, u"mk_publishable_shared_for_instances"_s},
                      {u"auth/jwt_secret"_s, QString(48, u'k')},
                      {u"auth/sign_in_failures_per_account"_s, 3},
                      {u"auth/sign_in_attempts_per_address"_s, 1000},
                      {u"auth/redirect_allow_list"_s, u"http://app.local/"_s}};
        for (auto it = more.begin(); it != more.end(); ++it)
            s.insert(it.key(), it.value());
        return s;
    }

    // Lists the recorded migration versions in ascending order, joined by commas. The database
    // name is the URL's path without its leading slash.
    QString migrations(const QString &url)
    {
        QByteArray out;
        m_pg->psql(u"SELECT string_agg(version::text, ',' ORDER BY version) FROM "
                   "schema_migrations"_s,
                   QUrl(url).path().mid(1), &out);
        return QString::fromLatin1(out.trimmed());
    }

private slots:
    void initTestCase()
    {
        // Both variables are changed before the server and the instances are created, so these can
        // only see the changed values.
        qputenv("MORVIK_TEST_DATABASE", "postgres");
        qunsetenv("MORVIK_AI_API_KEY");
        m_pg = TestPostgres::shared();
        QVERIFY(m_pg);
        QVERIFY(m_provider.listen());
        const QString url = m_pg->createDatabase();
        // The limit of 4 is what aiCallsCountedOnceAcrossInstances bases its numbers on.
        const QVariantMap settings = sharedSettings(url, {{u"ai/base_url"_s, m_provider.baseUrl()},
                                                          {u"limits/ai_requests_per_minute"_s, 4}});
        m_a = std::make_unique<Backend>(settings);
        m_b = std::make_unique<Backend>(settings);
        QVERIFY(m_a->start());
        QVERIFY(m_b->start());
    }

    void migrationsRunOnceForInstancesStartedTogether()
    {
        const QString url = m_pg->createDatabase();
        std::vector<std::unique_ptr<Backend>> all;
        for (int i = 0; i < 4; ++i) {
            all.push_back(std::make_unique<Backend>(sharedSettings(url)));
            // All four are launched before the first is waited for, so their migrations can meet
            // on the empty database.
            QVERIFY(all.back()->launch());
        }
        for (auto &b : all)
            QVERIFY2(b->waitListening(30000), b->stderrText().constData());
        // A new migration has to be added to this list.
        QCOMPARE(migrations(url), u"1,2,3"_s);
        // Each serves the same accounts.
        QVERIFY(!all.front()->signUp(u"first@example.org"_s).isEmpty());
        const HttpReply there = all.back()->json(
            "POST", u"/auth/v1/token?grant_type=password"_s,
            {{u"email"_s, u"first@example.org"_s}, {u"password"_s, u"secret-1"_s}});
        QCOMPARE(there.status, 200);
    }

    void refreshesRacingOneRotation()
    {
        const QJsonObject session = m_a->signUp(u"racer@example.org"_s);
        QString token = session.value(u"refresh_token"_s).toString();
        QVERIFY(!token.isEmpty());
        // A single round might not hit the race, so it is repeated, each round spending the token
        // the previous one issued.
        for (int round = 0; round < 8; ++round) {
            const QByteArray body = compact({{u"refresh_token"_s, token}});
            const QString path = u"/auth/v1/token?grant_type=refresh_token"_s;
            const QList<HttpReply> replies = atOnce({{m_a.get(), "POST", path, body, {}},
                                                     {m_b.get(), "POST", path, body, {}},
                                                     {m_a.get(), "POST", path, body, {}},
                                                     {m_b.get(), "POST", path, body, {}}});
            // Equal tokens collapse in the set, so its size is the number of different children
            // handed out.
            QSet<QString> issued;
            for (const HttpReply &r : replies) {
                QCOMPARE(r.status, 200);
                issued << r.object().value(u"refresh_token"_s).toString();
            }
            // One rotation: the instances that lost the race answer the same child.
            QCOMPARE(issued.size(), 1);
            QVERIFY(*issued.begin() != token);
            token = *issued.begin();
        }
        // The family lives on with the last child, and the session with it.
        const HttpReply next = m_b->json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                                         {{u"refresh_token"_s, token}});
        QCOMPARE(next.status, 200);
    }

    void spentTokenReusedLaterEndsTheFamily()
    {
        const QJsonObject session = m_a->signUp(u"reuse@example.org"_s);
        const QString first = session.value(u"refresh_token"_s).toString();
        const auto refresh = [](Backend &b, const QString &t) {
            return b.json("POST", u"/auth/v1/token?grant_type=refresh_token"_s,
                          {{u"refresh_token"_s, t}});
        };
        // The rotations alternate between the instances, which makes `first` the grandparent of
        // `third`.
        const QString second = refresh(*m_a, first).object().value(u"refresh_token"_s).toString();
        const QString third = refresh(*m_b, second).object().value(u"refresh_token"_s).toString();
        // Without this check, the refusal expected at the end could be due to an empty token.
        QVERIFY(!third.isEmpty());
        // The grandparent is not the current token's parent: reuse, wherever it is presented.
        const HttpReply reused = refresh(*m_b, first);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.object().value(u"error_code"_s).toString(),
                 u"refresh_token_already_used"_s);
        // This token was never spent. It is refused because the reuse seen by the other instance
        // ended the whole family.
        QCOMPARE(refresh(*m_a, third).status, 400);
    }

    void signInFailuresCountedAcrossInstances()
    {
        QVERIFY(!m_a->signUp(u"guarded@example.org"_s).isEmpty());
        const QJsonObject wrong{{u"email"_s, u"guarded@example.org"_s},
                                {u"password"_s, u"not-the-password"_s}};
        const QString path = u"/auth/v1/token?grant_type=password"_s;
        // Three failures in all, whichever instance saw them; then both refuse.
        QCOMPARE(m_a->json("POST", path, wrong).status, 400);
        QCOMPARE(m_b->json("POST", path, wrong).status, 400);
        QCOMPARE(m_a->json("POST", path, wrong).status, 400);
        // With a count per instance, m_b would have seen one failure and m_a two, and this call
        // would still get 400.
        QCOMPARE(m_b->json("POST", path, wrong).status, 429);
        QCOMPARE(m_a->json("POST", path, wrong).status, 429);
    }

    void signInsPerAddressTakenAtOnce()
    {
        // Racing attempts on both instances never pass the limit together.
        const QString url = m_pg->createDatabase();
        // The account limit is raised out of the way, so that a 429 can only come from the limit
        // per address.
        const QVariantMap limits{{u"auth/sign_in_attempts_per_address"_s, 5},
                                 {u"auth/sign_in_failures_per_account"_s, 1000}};
        Backend a(sharedSettings(url, limits));
        Backend b(sharedSettings(url, limits));
        QVERIFY(a.start());
        QVERIFY(b.start());
        const QByteArray body =
            compact({{u"email"_s, u"nobody@example.org"_s}, {u"password"_s, u"x"_s}});
        QList<Call> calls;
        for (int i = 0; i < 12; ++i)
            calls << Call{
                i % 2 ? &a : &b, "POST", u"/auth/v1/token?grant_type=password"_s, body, {}};
        int refused = 0;
        for (const HttpReply &r : atOnce(calls))
            refused += r.status == 429 ? 1 : 0;
        // Twelve attempts less the five allowed leave seven. If each instance counted its own six,
        // only one each would be refused, two in all.
        QCOMPARE(refused, 7);
    }

    void aiCallsCountedOnceAcrossInstances()
    {
        const QJsonObject session = m_a->signUp(u"asker@example.org"_s);
        const QString token = session.value(u"access_token"_s).toString();
        const QByteArray body = compact({{u"task"_s, u"Hallo"_s}, {u"system"_s, u"Morvik"_s}});
        QList<Call> calls;
        // The token was issued through m_a but is sent to both instances, five calls each.
        for (int i = 0; i < 10; ++i)
            calls << Call{i % 2 ? m_a.get() : m_b.get(), "POST", u"/functions/v1/orchestra"_s, body,
                          token};
        int answered = 0;
        int refused = 0;
        for (const HttpReply &r : atOnce(calls)) {
            answered += r.status == 200 ? 1 : 0;
            refused += r.status == 429 ? 1 : 0;
        }
        // Separate counters would let four through on each instance, giving 8 and 2. Checking both
        // numbers also accounts for all ten calls, so no other status can slip by.
        QCOMPARE(answered, 4);
        QCOMPARE(refused, 6);
        m_provider.clear();
    }

    void recoveryCodeExchangedOnce()
    {
        QVERIFY(!m_a->signUp(u"forgetful@example.org"_s).isEmpty());
        const QByteArray verifier(64, 'v');
        // The challenge is the unpadded base64url form of the verifier's SHA-256: 32 bytes become
        // 43 characters. The verifier itself is sent only with the exchange.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QCOMPARE(m_a->json("POST", u"/auth/v1/recover?redirect_to=http://app.local/reset"_s,
                           {{u"email"_s, u"forgetful@example.org"_s},
                            {u"code_challenge"_s, challenge},
                            {u"code_challenge_method"_s, u"s256"_s}})
                     .status,
                 200);
        const QByteArray mail = m_a->lastMail();
        // Captures only the path and query, so the mailed link can be opened on either instance,
        // whichever host and port it names. Without a match the path is empty and the next check
        // fails.
        static const QRegularExpression link(u"http://\\S+(/auth/v1/verify\\?\\S+)"_s);
        const QString path = link.match(QString::fromUtf8(mail)).captured(1);
        QVERIFY(path.contains(u"redirect_to"_s));
        // The link opened twice at once, on two instances: one code.
        const QList<HttpReply> opened =
            atOnce({{m_a.get(), "GET", path, {}, {}}, {m_b.get(), "GET", path, {}, {}}});
        QStringList codes;
        for (const HttpReply &r : opened) {
            QCOMPARE(r.status, 303);
            const QString code = QUrlQuery(QUrl(QString::fromLatin1(r.header("location"))))
                                     .queryItemValue(u"code"_s);
            // Both openings redirect, but only one may carry a code.
            if (!code.isEmpty())
                codes << code;
        }
        // Also guards codes.first() below, since a failed comparison leaves the test function.
        QCOMPARE(codes.size(), 1);
        // The code exchanged twice at once: one session.
        const QByteArray exchange = compact(
            {{u"auth_code"_s, codes.first()}, {u"code_verifier"_s, QString::fromLatin1(verifier)}});
        const QString token = u"/auth/v1/token?grant_type=pkce"_s;
        QList<int> statuses;
        for (const HttpReply &r : atOnce({{m_a.get(), "POST", token, exchange, {}},
                                          {m_b.get(), "POST", token, exchange, {}}}))
            statuses << r.status;
        // Either instance may win, so the statuses are sorted before comparing.
        std::sort(statuses.begin(), statuses.end());
        QCOMPARE(statuses, (QList<int>{200, 404}));
    }

    void databaseNotThereYetAtStart()
    {
        LateDatabase late(m_pg->port());
        // The database itself exists from here on; only the address given to the backend does not
        // answer.
        QUrl address(m_pg->createDatabase());
        address.setPort(late.port());
        const QString url = address.toString();
        // Keeps the pauses between attempts short enough for two messages within the ten seconds
        // below.
        Backend b(sharedSettings(url, {{u"database/retry_max_seconds"_s, 1}}));
        QVERIFY(b.launch());
        // It waits, says so, and neither exits nor listens.
        QByteArray said;
        // The macro evaluates the expression on every poll, so the output adds up in `said`. Two
        // messages show that the backend tried again.
        QTRY_VERIFY_WITH_TIMEOUT((said += b.stderrText()).count("does not answer") >= 2, 10000);
        QVERIFY(said.contains(url.toLatin1()));
        QVERIFY(!said.contains(TestPostgres::password().toLatin1()));
        QVERIFY(late.open());
        // The forwarding needs this event loop: look, do not block.
        QTRY_VERIFY_WITH_TIMEOUT(b.waitListening(0), 15000);
        QVERIFY(!b.signUp(u"patient@example.org"_s).isEmpty());
    }

    void refusedSettingsAreNamedWithoutThePassword_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("envPassword");
        // The text that must not show up in the output, wherever the row supplies it.
        QTest::addColumn<QString>("secret");
        const QString host = u"127.0.0.1:%1"_s.arg(TestPostgres::shared()->port());
        QTest::newRow("wrong password in the environment")
            << u"postgresql://morvik@%1/postgres"_s.arg(host) << u"env-wrong-9d1c"_s
            << u"env-wrong-9d1c"_s;
        QTest::newRow("wrong password in the address")
            << u"postgresql://morvik:url-wrong-5e2b@%1/postgres"_s.arg(host) << QString()
            << u"url-wrong-5e2b"_s;
        // The password is the right one here, so that the missing database is the reason for the
        // refusal.
        QTest::newRow("unknown database") << u"postgresql://morvik@%1/no_such_db"_s.arg(host)
                                          << TestPostgres::password() << TestPostgres::password();
        QTest::newRow("not a postgresql address")
            << u"mysql://morvik:plain-7a7a@%1/x"_s.arg(host) << QString() << u"plain-7a7a"_s;
    }
    void refusedSettingsAreNamedWithoutThePassword()
    {
        QFETCH(QString, url);
        QFETCH(QString, envPassword);
        QFETCH(QString, secret);
        Backend b(sharedSettings(url));
        // An empty column removes the variable, leaving a password in the address as the only one
        // given.
        if (envPassword.isEmpty())
            b.environment().remove(u"MORVIK_DATABASE_PASSWORD"_s);
        else
            b.environment().insert(u"MORVIK_DATABASE_PASSWORD"_s, envPassword);
        QVERIFY(b.launch());
        // Settings that cannot work end the start at once, with the setting named.
        QCOMPARE(b.waitForExit(10000), 1);
        const QByteArray said = b.stderrText();
        QVERIFY2(said.contains("database/url"), said.constData());
        QVERIFY2(!said.contains(secret.toLatin1()), said.constData());
    }
};

// Provides a QCoreApplication, whose event loop the sockets and network replies need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestBackendInstances)
#include "tst_backend_instances.moc"
