/*
 * Runs password recovery against a real backend and checks what arrives at an SMTP server run as a
 * separate Python process. SmtpServer starts that process, takes its address from the first line
 * of output and reads the later lines as JSON events; smtpSettings then points the backend at it.
 * So the order is fixed: mail server first, then the backend with its settings, then a sign-up,
 * then recover. The result is judged by the HTTP answer, the server's events and the outbox
 * folder, and in two tests also by the backend's log.
 */
#include "backend_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text is distinctive enough that finding it in the backend's log can only mean the password
// was printed; a common word there could match by chance.
const QString kPassword = u"pw-Zq7-never-logged"_s;

/// The test's own SMTP server (tests/server/smtp_server.py on Debian's python3-aiosmtpd), with
/// the events it reports: AUTH attempts, MAIL commands and whole messages.
class SmtpServer
{
public:
    // A test that fails in QVERIFY or QCOMPARE returns early, so the process is ended here and not
    // at the end of each test. An object whose start() was not called has no process and is left
    // alone.
    ~SmtpServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Returns true once the server has printed its "LISTENING host port" line, which means host
    // and port are set and can go into the settings. On a failed start or an unexpected first line
    // it returns false, and both fields keep their old values.
    bool start(const QStringList &arguments)
    {
        m_process.start(u"/usr/bin/python3"_s,
                        QStringList{QStringLiteral(MORVIK_SMTP_SERVER)} + arguments);
        QElapsedTimer waited;
        waited.start();
        // One read may bring half a line, so output is gathered until a line end is there.
        // waitForReadyRead also fails when the process exits, so a server that cannot open its
        // port ends the wait at once and its error text is printed.
        while (!m_out.contains('\n')) {
            if (waited.elapsed() > 10000 || !m_process.waitForReadyRead(10000)) {
                qWarning("smtp_server.py: %s", m_process.readAllStandardError().constData());
                return false;
            }
            m_out += m_process.readAllStandardOutput();
        }
        const qsizetype end = m_out.indexOf('\n');
        const QList<QByteArray> words = m_out.left(end).split(' ');
        m_out.remove(0, end + 1);
        if (words.size() != 3 || words[0] != "LISTENING")
            return false;
        host = QString::fromLatin1(words[1]);
        port = words[2].toInt();
        return true;
    }

    /// Every event so far, one object each.
    QList<QJsonObject> events()
    {
        // m_out is kept and parsed again on each call, so a later call returns the earlier events
        // too and a test may ask for several kinds in any order.
        m_out += m_process.readAllStandardOutput();
        QList<QJsonObject> out;
        for (const QByteArray &line : m_out.split('\n'))
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    // A line that has only partly arrived parses to an empty object, whose "event" is an empty
    // string, so it is passed over here and counted by a later call once it is complete.
    QList<QJsonObject> events(const QString &kind)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : events())
            if (e.value(u"event"_s).toString() == kind)
                out.append(e);
        return out;
    }

    QString host;
    int port = 0;

private:
    QProcess m_process;
    QByteArray m_out;
};

// Gives the first verify link up to the next white space, or an empty string when there is none.
// The text must already be decoded, since a base64 body shows no link.
QString linkIn(const QByteArray &mail)
{
    static const QRegularExpression link(u"(http://\\S+/auth/v1/verify\\?\\S+)"_s);
    return link.match(QString::fromUtf8(mail)).captured(1);
}

// Searches only above the first blank line, so body text that looks like a header is not taken for
// one. Splitting at "\n" leaves a "\r" on each line, which trimmed() removes. The name must match
// in case, and a missing header gives an empty result.
QByteArray header(const QByteArray &mail, const QByteArray &name)
{
    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    return {};
}

} // namespace

// Recovery mails through libcurl's SMTP against a real SMTP server: delivered with the right
// headers and link, over TLS when asked and with AUTH; never in the clear when TLS is required,
// never past a refusal or a silent server, never with the password in the log.
class TestBackendMail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A self-signed certificate for `ip` (made with openssl), key and certificate in one file.
    QString certificateFor(const QString &ip)
    {
        // The address is part of both file names, so certificates for different addresses can lie
        // side by side in the temporary folder.
        const QString key = m_dir.filePath(u"key-"_s + ip + u".pem"_s);
        const QString cert = m_dir.filePath(u"cert-"_s + ip + u".pem"_s);
        QProcess openssl;
        // A client that connects to an IP address checks it against the certificate's
        // subjectAltName, so the address has to stand there; the name in the subject would not
        // match it.
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                       u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                       u"-subj"_s, u"/CN=mail.test"_s, u"-addext"_s, u"subjectAltName=IP:"_s + ip,
                       u"-keyout"_s, key, u"-out"_s, cert});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            return {};
        QFile k(key), c(cert), both(cert + u".both"_s);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly) ||
            !both.open(QIODevice::WriteOnly))
            return {};
        // The server is given the ".both" file, while the returned path is the certificate alone,
        // which the backend gets as its CA file. The file is closed when `both` goes out of scope,
        // so its content is on disk before a caller passes the name on.
        both.write(c.readAll() + k.readAll());
        return cert;
    }

    // Host and port are copied out of `server`, so they must be set before this is called. Tests
    // insert their own values on top, which replace these under the same key.
    static QVariantMap smtpSettings(const SmtpServer &server)
    {
        return {{u"auth/recover_interval_seconds"_s, 0},
                {u"server/public_url"_s, u"http://learn.example"_s},
                {u"smtp/host"_s, server.host},
                {u"smtp/port"_s, server.port},
                {u"smtp/from"_s, u"noreply@learn.example"_s},
                {u"smtp/timeout_seconds"_s, 5}};
    }

    static HttpReply recover(Backend &b, const QString &email)
    {
        return b.json("POST", u"/auth/v1/recover"_s, {{u"email"_s, email}});
    }

    // Lists the mails written as files. An empty list after a recovery shows that the backend did
    // not use the folder in place of SMTP.
    static QStringList outbox(const Backend &b)
    {
        return QDir(b.dataDir() + u"/outbox"_s).entryList({u"*.eml"_s}, QDir::Files);
    }

private slots:
    // When this fails, Qt Test runs none of the tests, so certificateFor can rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void delivered_data()
    {
        QTest::addColumn<QString>("tls");          // none, starttls, implicit
        QTest::addColumn<QString>("passwordFrom"); // "": no AUTH; settings; environment
        QTest::newRow("plain, no TLS asked for") << u"none"_s << QString();
        QTest::newRow("STARTTLS") << u"starttls"_s << QString();
        QTest::newRow("STARTTLS and AUTH, password in the settings")
            << u"starttls"_s << u"settings"_s;
        QTest::newRow("STARTTLS and AUTH, password from the environment")
            << u"starttls"_s << u"environment"_s;
        QTest::newRow("TLS from the first byte on port 465") << u"implicit"_s << u"settings"_s;
    }

    void delivered()
    {
        QFETCH(QString, tls);
        QFETCH(QString, passwordFrom);
        QString ip = u"127.0.0.1"_s;
        if (tls == u"implicit")
            ip = u"127.%1.%2.%3"_s.arg(QRandomGenerator::global()->bounded(1, 255))
                     .arg(QRandomGenerator::global()->bounded(1, 255))
                     .arg(QRandomGenerator::global()->bounded(2, 255));
        QStringList arguments{u"--host"_s, ip};
        QString cert;
        if (tls != u"none") {
            cert = certificateFor(ip);
            QVERIFY(!cert.isEmpty());
            arguments << u"--cert"_s << cert + u".both"_s;
        }
        if (tls == u"implicit")
            arguments << u"--implicit-tls"_s << u"--port"_s << u"465"_s;
        if (!passwordFrom.isEmpty())
            arguments << u"--auth"_s << u"learner-mail:"_s + kPassword;
        SmtpServer server;
        // Opening a port below 1024 often needs extra rights, so only the case with port 465 is
        // skipped when the server does not start. In the other cases it is a failure.
        if (!server.start(arguments)) {
            if (tls == u"implicit")
                QSKIP("port 465 cannot be opened here");
            QFAIL("the SMTP server did not start");
        }

        QVariantMap settings = smtpSettings(server);
        settings.insert(u"smtp/starttls"_s, tls == u"starttls");
        if (!cert.isEmpty())
            settings.insert(u"smtp/ca_file"_s, cert);
        if (!passwordFrom.isEmpty()) {
            settings.insert(u"smtp/user"_s, u"learner-mail"_s);
            // The environment wins over the file.
            settings.insert(u"smtp/password"_s,
                            passwordFrom == u"settings" ? kPassword : u"stale-password"_s);
        }
        Backend b(settings);
        // A process gets its environment when it starts, so the variable has to be set before
        // b.start(). The server accepts kPassword alone, so a mail delivered in this case proves
        // that "stale-password" from the settings was not used.
        if (passwordFrom == u"environment")
            b.environment().insert(u"MORVIK_SMTP_PASSWORD"_s, kPassword);
        QVERIFY(b.start());
        b.signUp(u"forgot@example.org"_s, u"forgotten"_s);
        QCOMPARE(recover(b, u"forgot@example.org"_s).status, 200);

        // The event arrives through a pipe from another process, perhaps after the HTTP answer.
        // QTRY_COMPARE runs the event loop between its tries, which lets QProcess take in the
        // output.
        QTRY_COMPARE(server.events(u"message"_s).size(), 1);
        const QJsonObject message = server.events(u"message"_s).constFirst();
        QCOMPARE(message.value(u"tls"_s).toBool(), tls != u"none");
        QCOMPARE(message.value(u"mail_from"_s).toString(), u"noreply@learn.example"_s);
        QCOMPARE(message.value(u"rcpt_tos"_s).toArray(), QJsonArray{u"forgot@example.org"_s});
        if (!passwordFrom.isEmpty()) {
            const QList<QJsonObject> auth = server.events(u"auth"_s);
            QCOMPARE(auth.size(), 1);
            QVERIFY(auth.constFirst().value(u"ok"_s).toBool());
            // The login has to come after the switch to TLS; an AUTH event without it would mean
            // that the password crossed the connection in the clear.
            QVERIFY(auth.constFirst().value(u"tls"_s).toBool());
            QCOMPARE(auth.constFirst().value(u"login"_s).toString(), u"learner-mail"_s);
            QVERIFY(message.value(u"authenticated"_s).toBool());
        }

        const QByteArray mail =
            QByteArray::fromBase64(message.value(u"data"_s).toString().toLatin1());
        QCOMPARE(header(mail, "From"), "noreply@learn.example");
        QCOMPARE(header(mail, "To"), "forgot@example.org");
        // The subject is expected as one RFC 2047 encoded word. Its 37 bytes become 52 base64
        // characters, 64 with the markers around them, which stays under the limit of 75 for a
        // single word.
        QCOMPARE(header(mail, "Subject"),
                 "=?UTF-8?B?" + u"Morvik: neues Passwort / new password"_s.toUtf8().toBase64() +
                     "?=");
        QCOMPARE(header(mail, "Content-Type"), "text/plain; charset=utf-8");
        QVERIFY(!header(mail, "Date").isEmpty());
        QVERIFY(header(mail, "Message-ID").endsWith("@morvik>"));
        const QByteArray body =
            QByteArray::fromBase64(mail.mid(mail.indexOf("\r\n\r\n") + 4).replace("\r\n", ""));
        QVERIFY2(body.contains("neues Passwort"), body.constData());
        const QString link = linkIn(body);
        QVERIFY2(link.startsWith(u"http://learn.example/auth/v1/verify?"_s), body.constData());
        // The mailed link opens the backend's form.
        const QUrl url(link);
        // The link names learn.example from server/public_url, where nothing of this test listens,
        // so only its path and query go to the backend under test. FullyEncoded keeps the percent
        // escapes of the query as they were mailed.
        const HttpReply page = b.request("GET", url.path() + u"?"_s + url.query(QUrl::FullyEncoded),
                                         {}, {}, {}, false);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<form"));
        QVERIFY(outbox(b).isEmpty());

        QCOMPARE(b.stop(), 0);
        // The log is searched after the stop, so lines written while shutting down are covered
        // too.
        QVERIFY(!b.stderrText().contains(kPassword.toUtf8()));
    }

    void notSent_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("mailCommandSeen");
        // "CERT" stands for a path that does not exist yet: notSent makes the certificate and puts
        // its path in, with ".both" added for the server's arguments.
        const QVariantMap trusted{{u"smtp/starttls"_s, true}, {u"smtp/ca_file"_s, u"CERT"_s}};
        QTest::newRow("recipient refused with 550")
            << QStringList{u"--refuse"_s} << QVariantMap{{u"smtp/starttls"_s, false}} << true;
        QTest::newRow("TLS required, no STARTTLS offered")
            << QStringList() << QVariantMap{{u"smtp/starttls"_s, true}} << false;
        // The server offers STARTTLS here, but the settings name no smtp/ca_file, so nothing
        // vouches for its self-signed certificate.
        QTest::newRow("certificate not trusted")
            << QStringList{u"--cert"_s, u"CERT"_s} << QVariantMap{{u"smtp/starttls"_s, true}}
            << false;
        QVariantMap wrongPassword = trusted;
        wrongPassword.insert(u"smtp/user"_s, u"learner-mail"_s);
        wrongPassword.insert(u"smtp/password"_s, kPassword);
        QTest::newRow("password refused")
            << QStringList{u"--cert"_s, u"CERT"_s, u"--auth"_s, u"learner-mail:other"_s}
            << wrongPassword << false;
    }

    void notSent()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QVariantMap, settings);
        QFETCH(bool, mailCommandSeen);
        const QString cert = certificateFor(u"127.0.0.1"_s);
        QVERIFY(!cert.isEmpty());
        for (QString &a : serverArguments)
            if (a == u"CERT")
                a = cert + u".both"_s;
        SmtpServer server;
        QVERIFY(server.start(serverArguments));
        QVariantMap all = smtpSettings(server);
        // The row's settings go over the common ones. For "certificate not trusted" this adds
        // starttls and leaves smtp/ca_file unset, although a certificate has been made.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            all.insert(it.key(), it.value() == u"CERT"_s ? QVariant(cert) : it.value());
        Backend b(all);
        QVERIFY(b.start());
        b.signUp(u"forgot@example.org"_s, u"forgotten"_s);

        const HttpReply reply = recover(b, u"forgot@example.org"_s);
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.object().value(u"msg"_s).toString(), u"Error sending recovery email"_s);
        QCOMPARE(server.events(u"message"_s).size(), 0);
        // MAIL comes before RCPT in SMTP, so a refused recipient still leaves a mail_from event.
        // In the other three cases the session must end earlier, before the sender's address is
        // given.
        QCOMPARE(server.events(u"mail_from"_s).isEmpty(), !mailCommandSeen);
        // Configured SMTP that fails is a failure, not a silent fall-back to the outbox.
        QVERIFY(outbox(b).isEmpty());
        QCOMPARE(b.stop(), 0);
        const QByteArray log = b.stderrText();
        QVERIFY2(log.contains("not sent"), log.constData());
        QVERIFY(!log.contains(kPassword.toUtf8()));
    }

    // A server that accepts the connection and says nothing: the mail gives up after
    // smtp/timeout_seconds, and the backend answers other requests meanwhile.
    void silentServer()
    {
        QTcpServer silent; // never accepts: the kernel completes the handshake, nobody speaks
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        SmtpServer none;
        // This object is never started. It only carries the address of the silent server into
        // smtpSettings.
        none.host = u"127.0.0.1"_s;
        none.port = silent.serverPort();
        QVariantMap settings = smtpSettings(none);
        settings.insert(u"smtp/timeout_seconds"_s, 2);
        Backend b(settings);
        QVERIFY(b.start());
        b.signUp(u"forgot@example.org"_s, u"forgotten"_s);

        // recover() returns a finished answer, but this test needs the request still open while it
        // sends another one, so it posts by itself. The reply is declared after the manager and so
        // is destroyed before it.
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(b.url() + u"/auth/v1/recover"_s));
        request.setRawHeader("apikey", b.key().toLatin1());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> pending(
            net.post(request, QByteArray(R"({"email":"forgot@example.org"})")));
        QTRY_VERIFY(silent.hasPendingConnections()); // the mail is under way
        const HttpReply health = b.request("GET", u"/auth/v1/health"_s);
        QCOMPARE(health.status, 200);
        // This check gives the health answer its meaning: had the recovery already ended, the
        // request above would not have shown that the backend stays responsive during a mail.
        QVERIFY(!pending->isFinished());

        // The mail may take its 2 seconds and the backend some more to answer, so the wait is
        // longer than the 5 seconds QTRY_VERIFY would allow.
        QTRY_VERIFY_WITH_TIMEOUT(pending->isFinished(), 15000);
        QCOMPARE(pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        QVERIFY(outbox(b).isEmpty());
    }

    // Without smtp/host the mail lands in the outbox, as before.
    void outboxWithoutHost()
    {
        Backend b({{u"server/public_url"_s, u"http://learn.example"_s}});
        QVERIFY(b.start());
        b.signUp(u"forgot@example.org"_s, u"forgotten"_s);
        QCOMPARE(recover(b, u"forgot@example.org"_s).status, 200);
        // There is no retry here: the file must already be in the folder when the 200 arrives.
        QCOMPARE(outbox(b).size(), 1);
        QVERIFY(linkIn(b.lastMail()).startsWith(u"http://learn.example/auth/v1/verify?"_s));
    }
};

// The tests need an event loop for processes and network but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestBackendMail)
#include "tst_backend_mail.moc"
