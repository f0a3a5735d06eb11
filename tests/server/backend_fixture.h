/*
 * Gives a test a running backend process and a blocking HTTP client for it. A `Backend` prepares a
 * data directory and its settings, launches the executable, learns the address from the first line
 * of its output and the publishable key from a second short run, and then builds each request from
 * those two. When PostgreSQL is wanted, its constructor also takes a new database from the one
 * `TestPostgres` of the process. Settings and environment have to be in place before `start`, and
 * requests only make sense after it succeeded.
 */
#pragma once

// Starts a real morvik-backend on a free loopback port with a fresh data directory, and speaks
// HTTP to it. Shared by every test that needs the backend. With MORVIK_TEST_DATABASE=postgres
// every backend gets a fresh database on one private PostgreSQL server per test executable.

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

/// A private PostgreSQL server for one test executable: initdb into a temporary folder, started
/// on a free port, as the postgres user when the test runs as root. It ends with the test, and
/// also when the test dies (the server is told to quit when its parent goes).
class TestPostgres
{
public:
    static bool wanted() { return qgetenv("MORVIK_TEST_DATABASE") == "postgres"; }

    /// The one server of this process, started on first use; null when it cannot start.
    static TestPostgres *shared()
    {
        // The lambda runs once per process, so a failed start is remembered as null and not tried
        // again. The static owner destroys the server at normal exit.
        static std::unique_ptr<TestPostgres> server = [] {
            auto s = std::make_unique<TestPostgres>();
            if (!s->start()) {
                qWarning("TestPostgres: %s", s->m_log.constData());
                return std::unique_ptr<TestPostgres>();
            }
            return s;
        }();
        return server.get();
    }

    ~TestPostgres()
    {
        // `m_server` is still null when `start` gave up before launching it. SIGQUIT is
        // PostgreSQL's immediate shutdown; SIGKILL follows only if that takes longer than ten
        // seconds.
        if (m_server && m_server->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server->processId()), SIGQUIT); // throw-away data: stop at once
            if (!m_server->waitForFinished(10000)) {
                m_server->kill();
                m_server->waitForFinished(5000);
            }
        }
    }

    static QString password() { return QStringLiteral("test-db-secret-7f3a"); }
    quint16 port() const { return m_port; }

    /// A new empty database for the backend's user; its address without a password.
    QString createDatabase()
    {
        // The counter makes names unique within this server: t1, t2 and so on. An empty string
        // tells the caller that the database could not be created.
        const QString name = QStringLiteral("t%1").arg(++m_databases);
        if (!psql(QStringLiteral("CREATE DATABASE %1 OWNER morvik").arg(name)))
            return {};
        return url(name);
    }
    QString url(const QString &database) const
    {
        return QStringLiteral("postgresql://morvik@127.0.0.1:%1/%2").arg(m_port).arg(database);
    }

    /// Runs SQL as the superuser; the rows come back unaligned, "|" between columns.
    bool psql(const QString &sql, const QString &database = QStringLiteral("postgres"),
              QByteArray *out = nullptr)
    {
        // Connects through the Unix socket in `m_socketDir`, where `initdb` was told to trust
        // local users, so no password is needed. `-X` skips the user's psqlrc, which could change
        // the output format.
        QProcess p;
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                 m_socketDir, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                 QStringLiteral("postgres"), QStringLiteral("-d"), database, QStringLiteral("-c"),
                 sql});
        // Also false when psql cannot be started at all; `m_log` then keeps its earlier text.
        if (!p.waitForFinished(30000))
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        // Replaced on each finished call, so the log holds the errors of the latest psql run only.
        m_log = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    static QString bin(const char *name)
    {
        // The server programs come from this fixed PostgreSQL 15 folder, whereas `psql` is looked
        // up in PATH.
        return QStringLiteral("/usr/lib/postgresql/15/bin/") + QLatin1String(name);
    }

    // As root the server runs as "postgres": it refuses to run as root.
    void asServerUser(QProcess &p)
    {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        const bool root = ::geteuid() == 0;
        // Runs in the child between fork and exec, hence the plain copies and bare system calls.
        // The group changes first, because after `setuid` the process may no longer change it. The
        // death signal is set last, since Linux clears it when the user or group changes.
        p.setChildProcessModifier([uid, gid, root] {
            if (root && (::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(127);
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        });
    }

    // Prepares the folder, runs `initdb`, picks a port, launches the server, waits until it
    // answers SQL and creates the backend's role. Each step needs the one before; on failure the
    // reason, where there is one, is left in `m_log`.
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        if (::geteuid() == 0) {
            const passwd *user = ::getpwnam("postgres");
            if (!user) {
                m_log = "running as root needs the user postgres (Debian's postgresql package)";
                return false;
            }
            // The temporary folder belongs to root and is closed to others, so it is handed to the
            // server's user, who has to create the data folder and sockets in it.
            m_uid = user->pw_uid;
            m_gid = user->pw_gid;
            if (::chown(QFile::encodeName(m_dir.path()).constData(), m_uid, m_gid) != 0)
                return false;
        }
        const QString data = m_dir.path() + QStringLiteral("/data");
        m_socketDir = m_dir.path();
        const QString pwfile = m_dir.path() + QStringLiteral("/pw");
        {
            // The inner block closes the file, which flushes the password to disk before `initdb`
            // reads it.
            QFile pw(pwfile);
            if (!pw.open(QIODevice::WriteOnly))
                return false;
            pw.write("postgres\n");
        }
        if (::geteuid() == 0 && ::chown(QFile::encodeName(pwfile).constData(), m_uid, m_gid) != 0)
            return false;
        // Two ways in are set up: the local socket trusts everyone, for `psql`, while TCP demands
        // a password, so the backend has to authenticate as in real use.
        QProcess init;
        asServerUser(init);
        init.start(bin("initdb"),
                   {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                    QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth-local=trust"),
                    QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
                    QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                    QStringLiteral("--no-sync")});
        if (!init.waitForFinished(60000) || init.exitCode() != 0) {
            m_log = init.readAllStandardError();
            return false;
        }
        {
            // Listening on port 0 lets the system choose a free port. The probe closes at the end
            // of the block, which frees that port for the server.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        m_server = std::make_unique<QProcess>();
        // One merged stream lets the failure branch below collect everything the server printed
        // with a single read.
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        asServerUser(*m_server);
        m_server->start(bin("postgres"),
                        {QStringLiteral("-D"), data, QStringLiteral("-k"), m_socketDir,
                         QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-c"),
                         QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                         QStringLiteral("fsync=off"), QStringLiteral("-c"),
                         QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                         QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                         QStringLiteral("max_connections=200"), QStringLiteral("-c"),
                         QStringLiteral("shared_buffers=32MB")});
        if (!m_server->waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // A started process does not accept connections yet, so a trivial query is tried every 100
        // ms for about 30 seconds. The loop ends early if the server has already exited.
        while (!psql(QStringLiteral("SELECT 1"))) {
            if (waited.elapsed() > 30000 || m_server->state() == QProcess::NotRunning) {
                // Appended, because `m_log` already holds what the last psql attempt complained
                // about.
                m_log += m_server->readAll();
                return false;
            }
            QTest::qWait(100);
        }
        // The role must exist before `createDatabase`, which names it as owner.
        return psql(QStringLiteral("CREATE ROLE morvik LOGIN PASSWORD '%1'").arg(password()));
    }

    // Removed with the object, after the destructor body has stopped the server that works in it.
    QTemporaryDir m_dir;
    QString m_socketDir;
    quint16 m_port = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_databases = 0;
    std::unique_ptr<QProcess> m_server;
    QByteArray m_log;
};

// A finished exchange, copied out of the network reply so that it outlives it. `status` stays 0
// when no HTTP answer came, for example on a refused connection or a timeout.
struct HttpReply
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names

    // A body that is not a JSON object gives an empty object and no error, so a test sees missing
    // values; `array` behaves likewise.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// One backend process with its data directory. The object can be stopped and started again on the
// same data; address and key are read anew each time.
class Backend
{
public:
    /// `settings` are written into settings.ini before the first start ("group/key" = value).
    explicit Backend(const QVariantMap &settings = {}, const QString &dataDir = {})
    {
        // An own temporary directory vanishes with the fixture. A directory passed in is left
        // alone, so a later `Backend` can open the same data.
        if (dataDir.isEmpty()) {
            m_tmp = std::make_unique<QTemporaryDir>();
            m_dataDir = m_tmp->path();
        } else {
            m_dataDir = dataDir;
        }
        QSettings s(m_dataDir + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            s.setValue(it.key(), it.value());
        // An address already in settings.ini wins, so reopening a data directory returns to its
        // old database and does not get an empty one.
        if (TestPostgres::wanted() && !s.contains(QStringLiteral("database/url"))) {
            if (TestPostgres *pg = TestPostgres::shared())
                s.setValue(QStringLiteral("database/url"), pg->createDatabase());
        }
        // The address from `createDatabase` carries no password, so it travels through the
        // environment.
        if (TestPostgres::wanted())
            m_env.insert(QStringLiteral("MORVIK_DATABASE_PASSWORD"), TestPostgres::password());
    }
    // Runs before the members are destroyed, so the process has ended by the time `m_tmp` deletes
    // its directory.
    ~Backend() { stop(); }

    static QString executable() { return QStringLiteral(MORVIK_BACKEND_EXE); }

    /// Whether the backends of this test run on PostgreSQL.
    static bool onPostgres() { return TestPostgres::wanted(); }

    /// Variables for the backend's environment (set before start).
    QProcessEnvironment &environment() { return m_env; }

    /// Starts the process without waiting for it to listen.
    bool launch()
    {
        // Leftovers of an earlier run are dropped, so that a restart waits for its own line. Port
        // 0 means the address may differ after each launch.
        m_stdout.clear();
        m_listening = false;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->setProcessEnvironment(m_env);
        m_process->start(executable(), {QStringLiteral("--data-dir"), m_dataDir,
                                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        return m_process->waitForStarted(10000);
    }

    /// Waits for the line that says where the backend listens (0: only looks), then reads
    /// the publishable key.
    bool waitListening(int timeoutMs = 10000)
    {
        if (m_listening)
            return true;
        QElapsedTimer waited;
        waited.start();
        m_stdout += m_process->readAllStandardOutput();
        while (!m_stdout.contains('\n')) {
            // The timeout covers the whole wait, not each read: with 10000 ms given and 4000 ms
            // used, the next read may take 6000 ms. With 0, only output that has already arrived
            // counts.
            const int left = timeoutMs - int(waited.elapsed());
            if (left <= 0 || !m_process->waitForReadyRead(left))
                return false;
            m_stdout += m_process->readAllStandardOutput();
        }
        const QByteArray line = m_stdout.left(m_stdout.indexOf('\n'));
        m_stdout.clear();
        const qsizetype at = line.indexOf("http://");
        if (at < 0)
            return false;
        m_url = QString::fromLatin1(line.mid(at).trimmed());
        m_listening = readKey();
        return m_listening;
    }

    bool start() { return launch() && waitListening(); }

    bool readKey()
    {
        // A second, short run of the executable on the same data directory prints the key and
        // exits, while the first keeps serving.
        QProcess key;
        key.start(executable(), {QStringLiteral("--data-dir"), m_dataDir,
                                 QStringLiteral("--show-publishable-key")});
        key.waitForFinished(10000);
        m_key = QString::fromLatin1(key.readAllStandardOutput().trimmed());
        return !m_key.isEmpty();
    }

    /// Waits for the process to end by itself; its exit code, or -1.
    int waitForExit(int timeoutMs)
    {
        if (!m_process || !m_process->waitForFinished(timeoutMs))
            return -1;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    /// Stops with SIGTERM and returns the exit code (-1 when it did not stop by itself).
    int stop()
    {
        // Never launched counts as 0, and an ended process reports its earlier code, so the
        // destructor may call this after a test already did.
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return m_process ? m_process->exitCode() : 0;
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished();
            return -1;
        }
        // A process that dies from the signal instead of handling it counts as crashed and gives
        // -1, so 0 means an orderly shutdown.
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    QString url() const { return m_url; }
    quint16 port() const { return quint16(QUrl(m_url).port()); }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    QString key() const { return m_key; }
    QString dataDir() const { return m_dataDir; }
    // Reading drains the buffer: a second call returns only newer text. It still works after
    // `stop`, until the next `launch` replaces the process.
    QByteArray stderrText() { return m_process ? m_process->readAllStandardError() : QByteArray(); }

    /// One request. `token` empty: the publishable key is the bearer, as clients do signed out.
    HttpReply request(const QByteArray &method, const QString &path, const QByteArray &body = {},
                      const QString &token = {},
                      const QList<std::pair<QByteArray, QByteArray>> &headers = {},
                      bool withKey = true)
    {
        QNetworkRequest req(QUrl(m_url + path));
        // Redirects are not followed, so a test can check the 3xx status and the location itself.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        if (withKey)
            req.setRawHeader("apikey", m_key.toLatin1());
        // Sent in every case; `withKey` governs only the `apikey` header.
        req.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token).toLatin1());
        if (!body.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        // Set last, so a caller's header replaces a default of the same name, such as `apikey` or
        // the JSON content type.
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        QNetworkReply *reply = m_net.sendCustomRequest(req, method, body);
        // A local event loop turns the asynchronous reply into a blocking call. It ends on the
        // reply or after 30 seconds; the timer is bound to the loop and cannot fire once that is
        // gone.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            out.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return out;
    }

    HttpReply json(const QByteArray &method, const QString &path, const QJsonObject &body,
                   const QString &token = {},
                   const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        // An empty object is still sent as `{}`, so the body is never empty and the JSON content
        // type is set.
        return request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token,
                       headers);
    }

    /// Signs up and returns the session object.
    QJsonObject signUp(const QString &email, const QString &password = QStringLiteral("secret-1"))
    {
        // A refused sign-up returns the error object, which is not empty either; the access token
        // tells the two apart.
        return json("POST", QStringLiteral("/auth/v1/signup"),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
            .object();
    }

    /// The newest mail in the outbox.
    QByteArray lastMail() const
    {
        QDir outbox(m_dataDir + QStringLiteral("/outbox"));
        // Sorted by name, so the last file is the newest as long as file names sort by time.
        const QStringList files =
            outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            return {};
        QFile f(outbox.filePath(files.last()));
        f.open(QIODevice::ReadOnly);
        const QByteArray mail = f.readAll();
        const qsizetype bodyStart = mail.indexOf("\r\n\r\n");
        // Headers end at the first blank line; `+ 4` skips its two line breaks. The body is base64
        // folded into lines, so the breaks are taken out before decoding.
        return QByteArray::fromBase64(mail.mid(bodyStart + 4).replace("\r\n", ""));
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QString m_url;
    QString m_key;
    QNetworkAccessManager m_net;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QByteArray m_stdout;
    bool m_listening = false;
};
