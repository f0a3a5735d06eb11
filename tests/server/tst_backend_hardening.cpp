// What the backend refuses or ends by itself: redirects elsewhere than allowed, requests beyond
// its size limits, slow and idle connections, ambiguous framing, text it cannot keep unchanged,
// and files others could read; and that provider calls are not held back six at a time.
#include "../support/scripted_provider.h"
#include "backend_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct RawReply
{
    QByteArray bytes;
    bool closed = false;

    int status() const { return bytes.startsWith("HTTP/1.1 ") ? bytes.mid(9, 3).toInt() : 0; }
    int answers() const { return int(bytes.count("HTTP/1.1 ")); }
};

/// Whether `bytes` holds one whole answer (headers and a Content-Length body).
bool wholeAnswer(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const qsizetype at = bytes.toLower().indexOf("content-length: ");
    const qsizetype length = at < 0 ? 0 : bytes.mid(at + 16, 12).split('\r').first().toLongLong();
    return bytes.size() >= end + 4 + length;
}

/// Sends `bytes` on a new connection; reads until the server closes it or, unless `untilClosed`,
/// until one whole answer is in. The 10-s patience only guards against a hang.
RawReply exchange(quint16 port, const QByteArray &bytes, bool untilClosed)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawReply reply;
    if (!socket.waitForConnected(5000))
        return reply;
    socket.write(bytes);
    QElapsedTimer patience;
    patience.start();
    while (patience.elapsed() < 10000) {
        socket.waitForReadyRead(100);
        reply.bytes += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            reply.closed = true;
            break;
        }
        if (!untilClosed && wholeAnswer(reply.bytes))
            break;
    }
    return reply;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestBackendHardening : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_main;     // small limits, an allow list
    std::unique_ptr<Backend> m_timeouts; // one-second timeouts
    std::unique_ptr<Backend> m_caps;     // four connections per address
    std::unique_ptr<Backend> m_ai;       // a provider that takes its time
    ScriptedProvider m_provider;
    QString m_token;
    QString m_userId;

    static QByteArray get(const QByteArray &target, const QByteArray &extra = {})
    {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
    }

private slots:
    void initTestCase()
    {
        qunsetenv("MORVIK_AI_API_KEY");
        m_main = std::make_unique<Backend>(QVariantMap{
            {u"auth/redirect_allow_list"_s, u"http://localhost:3000,https://app.example/cb"_s},
            {u"server/max_body_bytes"_s, 4096},
            {u"server/max_url_bytes"_s, 2048},
            {u"server/max_header_bytes"_s, 4096},
            {u"auth/recover_interval_seconds"_s, 0}});
        m_timeouts =
            std::make_unique<Backend>(QVariantMap{{u"server/header_timeout_seconds"_s, 1},
                                                  {u"server/body_timeout_seconds"_s, 1},
                                                  {u"server/keep_alive_timeout_seconds"_s, 1}});
        m_caps =
            std::make_unique<Backend>(QVariantMap{{u"server/max_connections_per_address"_s, 4}});
        QVERIFY(m_provider.listen());
        m_ai = std::make_unique<Backend>(QVariantMap{{u"ai/base_url"_s, m_provider.baseUrl()},
                                                     {u"limits/ai_requests_per_minute"_s, 0}});
        for (Backend *b : {m_main.get(), m_timeouts.get(), m_caps.get(), m_ai.get()})
            QVERIFY(b->start());
        const QJsonObject s = m_main->signUp(u"hardening@example.org"_s);
        m_token = s.value(u"access_token"_s).toString();
        m_userId = s.value(u"user"_s).toObject().value(u"id"_s).toString();
        QVERIFY(!m_token.isEmpty());
    }

    // ---- recovery redirects ----------------------------------------------------------------

    void recoveryRedirectTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed origin") << u"http://localhost:3000/cb"_s << true;
        QTest::newRow("allowed origin, bare") << u"http://localhost:3000"_s << true;
        QTest::newRow("upper-case scheme and host") << u"HTTP://LOCALHOST:3000/cb"_s << true;
        QTest::newRow("path below the allowed one") << u"https://app.example/cb/done?x=1"_s << true;
        QTest::newRow("default port written out") << u"https://app.example:443/cb"_s << true;
        QTest::newRow("user-info") << u"http://localhost:3000@evil.example/cb"_s << false;
        QTest::newRow("user-info, upper case") << u"http://LOCALHOST:3000@evil.example/"_s << false;
        QTest::newRow("port suffix") << u"http://localhost:30001/"_s << false;
        QTest::newRow("host suffix") << u"http://localhost:3000.evil.example/"_s << false;
        QTest::newRow("encoded @") << u"http://localhost:3000%40evil.example/"_s << false;
        QTest::newRow("backslash") << u"http://localhost:3000\\@evil.example/"_s << false;
        QTest::newRow("backslash path") << u"http://localhost:3000\\\\evil.example"_s << false;
        QTest::newRow("tab") << u"http://localhost:3000\t@evil.example/"_s << false;
        QTest::newRow("scheme-relative") << u"//localhost:3000/cb"_s << false;
        QTest::newRow("double slash path") << u"http://localhost:3000//evil.example/"_s << false;
        QTest::newRow("other scheme") << u"http://app.example/cb"_s << false;
        QTest::newRow("path outside, shared prefix") << u"https://app.example/cbevil"_s << false;
        QTest::newRow("dot segments") << u"https://app.example/cb/../admin"_s << false;
        QTest::newRow("encoded dot segments") << u"https://app.example/cb/%2e%2e/admin"_s << false;
        QTest::newRow("IDN look-alike") << u"http://l\u043Ecalhost:3000/"_s << false;
        QTest::newRow("punycode host") << u"http://xn--lcalhost-9mf:3000/"_s << false;
    }

    void recoveryRedirectTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        // An expired link redirects when the target is allowed and shows our page when not.
        const QString path = u"/auth/v1/verify?token=stale&type=recovery&redirect_to="_s +
                             QString::fromLatin1(QUrl::toPercentEncoding(target));
        const HttpReply reply = m_main->request("GET", path, {}, {}, {}, false);
        QCOMPARE(reply.status, allowed ? 303 : 200);
        if (allowed)
            QVERIFY(reply.header("location").startsWith(target.toUtf8()));
    }

    void recoveryMailLeavesOutDisallowedTarget()
    {
        m_main->signUp(u"mail-redirect@example.org"_s);
        const QString target = u"http://localhost:3000@evil.example/cb"_s;
        QCOMPARE(m_main
                     ->json("POST",
                            u"/auth/v1/recover?redirect_to="_s +
                                QString::fromLatin1(QUrl::toPercentEncoding(target)),
                            {{u"email"_s, u"mail-redirect@example.org"_s}})
                     .status,
                 200);
        const QByteArray mail = m_main->lastMail();
        QVERIFY(mail.contains("/auth/v1/verify"));
        QVERIFY(!mail.contains("evil"));
    }

    // ---- sizes, refused while reading -------------------------------------------------------

    void oversizeRefusedWhileReading_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bodyHas");
        // Only the start of a 200 MB body is sent: the answer must come before the rest.
        QTest::newRow("announced body, no key, unknown path")
            << QByteArray("POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 209715200\r\n\r\n" +
                          QByteArray(1024, 'x'))
            << 413 << QByteArray("Payload too large");
        QTest::newRow("announced body, function")
            << QByteArray("POST /functions/v1/orchestra HTTP/1.1\r\nHost: x\r\n"
                          "Content-Length: 209715200\r\n\r\n{")
            << 413 << QByteArray("payload_too_large");
        QTest::newRow("chunked body growing past the limit")
            << QByteArray("POST /rest/v1/user_items HTTP/1.1\r\nHost: x\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n" +
                          QByteArray("800\r\n" + QByteArray(2048, 'x') + "\r\n").repeated(3))
            << 413 << QByteArray("Payload too large");
        QTest::newRow("request line")
            << get("/health?" + QByteArray(3000, 'q')) << 414 << QByteArray("URI Too Long");
        QTest::newRow("headers") << get("/health", "X-Filler: " + QByteArray(5000, 'h') + "\r\n")
                                 << 431 << QByteArray("Request Header Fields Too Large");
        QTest::newRow("many small headers")
            << get("/health", QByteArray("X-A: aaaaaaaaaaaaaaaaaaaa\r\n").repeated(300)) << 431
            << QByteArray("Request Header Fields Too Large");
    }

    void oversizeRefusedWhileReading()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, bodyHas);
        const RawReply reply = exchange(m_main->port(), request, false);
        QCOMPARE(reply.status(), status);
        QVERIFY2(reply.bytes.contains(bodyHas), reply.bytes.constData());
        QCOMPARE(m_main->request("GET", u"/health"_s).status, 200);
    }

    void bodyWithinLimitStillServed()
    {
        const QByteArray row = compact(
            {{u"user_id"_s, m_userId}, {u"collection"_s, u"notes"_s}, {u"data"_s, QJsonObject{}}});
        QByteArray chunked =
            "POST /rest/v1/user_items HTTP/1.1\r\nHost: x\r\napikey: " + m_main->key().toLatin1() +
            "\r\nAuthorization: Bearer " + m_token.toLatin1() +
            "\r\nContent-Type: application/json\r\nTransfer-Encoding: "
            "chunked\r\nConnection: close\r\n\r\n";
        chunked += QByteArray::number(row.size(), 16) + "\r\n" + row + "\r\n0\r\n\r\n";
        QCOMPARE(exchange(m_main->port(), chunked, true).status(), 201);
    }

    // ---- framing ---------------------------------------------------------------------------

    void ambiguousFramingRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray next = get("/health");
        QTest::newRow("Content-Length and chunked")
            << "POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
               "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                   next
            << 400;
        QTest::newRow("chunked and Content-Length")
            << "POST /health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
               "Content-Length: 5\r\n\r\n0\r\n\r\n" +
                   next
            << 400;
        QTest::newRow("two different lengths")
            << "POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: "
               "5\r\n\r\n" +
                   next
            << 400;
        QTest::newRow("Transfer-Encoding other than chunked")
            << "POST /health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + next << 400;
        QTest::newRow("bytes after Connection: close")
            << get("/health", "Connection: close\r\n") + next << 200;
    }

    void ambiguousFramingRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const RawReply reply = exchange(m_main->port(), request, true);
        QCOMPARE(reply.status(), status);
        QCOMPARE(reply.answers(), 1); // the follow-on bytes are never served
        QVERIFY(reply.closed);
    }

    // ---- slow, idle and too many connections -------------------------------------------------

    void slowAndIdleConnectionsEnd_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("status"); // 0: closed without an answer
        QTest::newRow("nothing sent") << QByteArray() << 0;
        QTest::newRow("half the headers")
            << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\n") << 408;
        QTest::newRow("half the body")
            << QByteArray("POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{")
            << 408;
        QTest::newRow("idle after an answer") << get("/health") << 200;
    }

    void slowAndIdleConnectionsEnd()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, status);
        const RawReply reply = exchange(m_timeouts->port(), sent, true);
        QVERIFY2(reply.closed, "the server kept the connection open");
        QCOMPARE(reply.status(), status);
    }

    void idleConnectionsMakeWay()
    {
        // Four silent connections fill this address's share; a fifth still gets its answer.
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 4; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, m_caps->port());
            QVERIFY(idle.back()->waitForConnected(5000));
        }
        QCOMPARE(exchange(m_caps->port(), get("/health", "Connection: close\r\n"), true).status(),
                 200);
        QTRY_VERIFY(std::any_of(idle.begin(), idle.end(), [](const auto &s) {
            s->waitForReadyRead(10);
            return s->state() == QAbstractSocket::UnconnectedState;
        }));
    }

    void busyConnectionsAreCapped()
    {
        // Four connections each in the middle of a request: a fifth is turned away.
        std::vector<std::unique_ptr<QTcpSocket>> busy;
        for (int i = 0; i < 4; ++i) {
            busy.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket &s = *busy.back();
            s.connectToHost(QHostAddress::LocalHost, m_caps->port());
            QVERIFY(s.waitForConnected(5000));
            // An answered request first, so the half-sent one behind it has been read.
            s.write(get("/health") + "GET /health HTTP/1.1\r\nHost: x\r\n");
            QByteArray got;
            while (!wholeAnswer(got) && s.waitForReadyRead(5000))
                got += s.readAll();
            QVERIFY(wholeAnswer(got));
        }
        const RawReply refused = exchange(m_caps->port(), get("/health"), true);
        QVERIFY(refused.closed);
        QCOMPARE(refused.status(), 0);
        busy.clear();
        QTRY_COMPARE(exchange(m_caps->port(), get("/health"), false).status(), 200);
    }

    void fileLimitRaisedToWhatIsAllowed()
    {
        rlimit original = {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &original), 0);
        if (original.rlim_max <= 256)
            QSKIP("the hard open-files limit is already low");
        rlimit low = original;
        low.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        Backend backend;
        const bool started = backend.start();
        ::setrlimit(RLIMIT_NOFILE, &original);
        QVERIFY(started);
        QFile limits(u"/proc/%1/limits"_s.arg(backend.pid()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QList<QByteArray> line;
        for (const QByteArray &text : limits.readAll().split('\n')) {
            if (text.startsWith("Max open files"))
                line = text.simplified().split(' ');
        }
        QCOMPARE(line.value(3), line.value(4)); // soft == hard
    }

    // ---- text ------------------------------------------------------------------------------

    void textThatCannotBeKeptIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        const auto row = [this](const QByteArray &value) {
            return "{\"user_id\":\"" + m_userId.toLatin1() +
                   "\",\"collection\":\"t\",\"data\":{\"v\":\"" + value + "\"}}";
        };
        QTest::newRow("sign-up e-mail with NUL")
            << QByteArray("POST") << u"/auth/v1/signup"_s
            << QByteArray("{\"email\":\"a\\u0000b@example.org\",\"password\":\"secret-1\"}")
            << u"validation_failed"_s;
        QTest::newRow("sign-in e-mail with a lone surrogate")
            << QByteArray("POST") << u"/auth/v1/token?grant_type=password"_s
            << QByteArray("{\"email\":\"a\\ud800@example.org\",\"password\":\"secret-1\"}")
            << u"validation_failed"_s;
        QTest::newRow("NUL in a JSON path key")
            << QByteArray("GET") << u"/rest/v1/user_items?data->>a%00b=eq.1"_s << QByteArray()
            << u"22P05"_s;
        QTest::newRow("NUL in a filter value")
            << QByteArray("GET") << u"/rest/v1/user_items?collection=eq.a%00"_s << QByteArray()
            << u"22P05"_s;
        QTest::newRow("escaped U+FFFF")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\\uffff") << u"22P05"_s;
        QTest::newRow("plain U+FFFF")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\xef\xbf\xbf") << u"22P05"_s;
        QTest::newRow("lone high surrogate")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\\ud800x") << u"22P05"_s;
        QTest::newRow("lone low surrogate")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\\udc00") << u"22P05"_s;
        QTest::newRow("encoded surrogate bytes")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\xed\xa0\x80") << u"22P05"_s;
        QTest::newRow("malformed UTF-8")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << row("\xff") << u"22P05"_s;
        QTest::newRow("NUL in a key") << QByteArray("POST") << u"/rest/v1/user_items"_s
                                      << "{\"user_id\":\"" + m_userId.toLatin1() +
                                             "\",\"collection\":\"t\",\"data\":{\"a\\u0000\":1}}"
                                      << u"22P05"_s;
    }

    void textThatCannotBeKeptIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        const HttpReply reply = m_main->request(method, path, body, m_token);
        QCOMPARE(reply.status, 400);
        const QJsonObject error = reply.object();
        QCOMPARE(error.contains(u"error_code"_s) ? error.value(u"error_code"_s).toString()
                                                 : error.value(u"code"_s).toString(),
                 code);
    }

    void textThatCanBeKeptRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("escaped pair") << QByteArray("\\ud83d\\ude00") << u"\U0001F600"_s;
        QTest::newRow("plain emoji") << QByteArray("\xf0\x9f\x98\x80") << u"\U0001F600"_s;
        QTest::newRow("replacement character") << QByteArray("\\ufffd") << u"\uFFFD"_s;
        QTest::newRow("escaped backslash before u") << QByteArray("\\\\uffff") << u"\\uffff"_s;
    }

    void textThatCanBeKeptRoundTrips()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, expected);
        const QByteArray body = "{\"user_id\":\"" + m_userId.toLatin1() +
                                "\",\"collection\":\"round\",\"data\":{\"v\":\"" + written + "\"}}";
        const HttpReply inserted = m_main->request("POST", u"/rest/v1/user_items"_s, body, m_token,
                                                   {{"Prefer", "return=representation"}});
        QCOMPARE(inserted.status, 201);
        const QString id = inserted.array().first().toObject().value(u"id"_s).toString();
        const HttpReply read =
            m_main->request("GET", u"/rest/v1/user_items?id=eq."_s + id, {}, m_token);
        QCOMPARE(read.array().first().toObject().value(u"data"_s).toObject().value(u"v"_s),
                 QJsonValue(expected));
    }

    // ---- files -----------------------------------------------------------------------------

    void dataFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        // A file left readable by others, as earlier versions left the database.
        QFile old(dir.filePath(u"leftover.txt"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(QFile::setPermissions(old.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
        const mode_t previous = ::umask(022);
        Backend backend({}, dir.path());
        const bool started = backend.start();
        ::umask(previous);
        QVERIFY(started);
        backend.signUp(u"files@example.org"_s); // the journal files exist once written
        QCOMPARE(backend.json("POST", u"/auth/v1/recover"_s, {{u"email"_s, u"files@example.org"_s}})
                     .status,
                 200);
        QStringList seen;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            seen << info.fileName();
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(info.filePath()).constData(), &st), 0);
            QVERIFY2((st.st_mode & 077) == 0, qPrintable(info.filePath()));
        }
        QStringList expected = {u"settings.ini"_s, u"outbox"_s};
        if (!Backend::onPostgres()) // the database lives elsewhere then
            expected << u"morvik.sqlite"_s << u"morvik.sqlite-wal"_s << u"morvik.sqlite-shm"_s;
        for (const QString &name : std::as_const(expected))
            QVERIFY2(seen.contains(name), qPrintable(name));
    }

    // ---- provider calls --------------------------------------------------------------------

    void providerCallsRunInParallel()
    {
        // Twelve calls to a provider that does not answer yet: all twelve reach it at once.
        for (int i = 0; i < 12; ++i) {
            ScriptedProvider::Reply hang;
            hang.hang = true;
            m_provider.enqueue(hang);
        }
        const QString token =
            m_ai->signUp(u"class@example.org"_s).value(u"access_token"_s).toString();
        const QByteArray body = compact({{u"task"_s, u"Hallo"_s}, {u"system"_s, u"Morvik"_s}});
        std::vector<std::unique_ptr<QTcpSocket>> calls;
        for (int i = 0; i < 12; ++i) {
            calls.push_back(std::make_unique<QTcpSocket>());
            calls.back()->connectToHost(QHostAddress::LocalHost, m_ai->port());
            QVERIFY(calls.back()->waitForConnected(5000));
            calls.back()->write("POST /functions/v1/orchestra HTTP/1.1\r\nHost: x\r\napikey: " +
                                m_ai->key().toLatin1() + "\r\nAuthorization: Bearer " +
                                token.toLatin1() +
                                "\r\nContent-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" + body);
            calls.back()->flush();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_provider.requests().size(), 12, 10000);
        m_provider.clear();
    }
};

QTEST_GUILESS_MAIN(TestBackendHardening)
#include "tst_backend_hardening.moc"
