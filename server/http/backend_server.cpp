/*
 * Accepts sockets within the connection limits, wraps each one it lets in in an HttpConnection and
 * answers the requests that come out of it. A complete request goes through serve() and route() to
 * the auth, rest or functions handler; one that broke a limit or the syntax goes to refuse(). Both
 * ways end in write(), which turns the Response into bytes. m_connections and m_perAddress track
 * the open connections and must change together. start() has to succeed before setPublicUrl() or a
 * routed request, because it creates the handlers they use.
 */
#include "backend_server.h"

#include "crypto.h"
#include "functions/function_error.h"
#include "store/pg_store.h"
#include "store/sqlite_store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>

namespace {

// Used for the status line and, in refuse(), as the JSON message. A status not listed still gets a
// word, so a new one works before it is added here.
QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

void log(const Request &r, int status, qint64 ms)
{
    // Method and path only: queries can carry tokens and learners' data.
    static QTextStream err(stderr);
    err << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ' ' << r.remote.toString()
        << ' ' << r.method << ' ' << r.path << ' ' << status << ' ' << ms << "ms\n";
    // Flushed per request, so a line is not held back in the stream's buffer.
    err.flush();
}

// Sockets kept free for the database, the provider and the mailer.
constexpr int kReservedFiles = 128;

} // namespace

BackendServer::BackendServer(const BackendConfig &config, QObject *parent)
    : QObject(parent), m_config(config)
{
    m_limits.maxUrlBytes = config.maxUrlBytes;
    m_limits.maxHeaderBytes = config.maxHeaderBytes;
    m_limits.maxBodyBytes = config.maxBodyBytes;
    m_limits.headerTimeoutMs = config.headerTimeoutSeconds * 1000;
    m_limits.bodyTimeoutMs = config.bodyTimeoutSeconds * 1000;
    m_limits.keepAliveTimeoutMs = config.keepAliveTimeoutSeconds * 1000;
    m_maxConnections = config.maxConnections;
    // Never more connections than open files allow, or accept() fails for everyone.
    rlimit files = {};
    // With a soft limit of 1024 files at most 1024 - 128 = 896 connections are allowed, even if
    // the configuration asks for more. The cap of 1 << 30 keeps the cast to int from overflowing.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_maxConnections = qBound(1, m_maxConnections,
                                  int(qMin<rlim_t>(files.rlim_cur, 1 << 30)) - kReservedFiles);
    connect(&m_tcp, &QTcpServer::newConnection, this, &BackendServer::accept);
    connect(&m_tcp, &QTcpServer::acceptError, this, [this] {
        // Out of files for a moment: try again shortly rather than stop accepting for good.
        m_tcp.pauseAccepting();
        QTimer::singleShot(100, this, [this] { m_tcp.resumeAccepting(); });
    });
}

BackendServer::~BackendServer()
{
    // The connections are children of this object, so the QObject base deletes them only after the
    // hashes are gone. Cutting their signals keeps forget() from running on a half-destroyed
    // server.
    const auto open = m_connections.keys();
    for (HttpConnection *connection : open)
        connection->disconnect(this);
}

quint16 BackendServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_tcp.listen(address, port))
        return 0;
    return m_tcp.serverPort();
}

void BackendServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        // Checked before anything is read; a peer that finds no room is cut off without an HTTP
        // answer.
        if (!makeRoom(peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new HttpConnection(
            socket, m_limits,
            [this](HttpConnection *c, Request request) {
                // The handler may suspend for a while, so serve() gets a QPointer, which turns
                // null if the connection is deleted in the meantime.
                serve(std::move(request), QPointer<HttpConnection>(c));
            },
            [this](HttpConnection *c, Request request, int status) { refuse(c, request, status); },
            this);
        m_connections.insert(connection, peer);
        ++m_perAddress[peer];
        connect(connection, &HttpConnection::finished, this, &BackendServer::forget);
    }
}

bool BackendServer::makeRoom(const QHostAddress &peer)
{
    // At a limit, the connection idle the longest makes way; one that is busy never does.
    const bool addressFull = m_perAddress.value(peer) >= m_config.maxConnectionsPerAddress;
    const bool totalFull = m_connections.size() >= m_maxConnections;
    if (!addressFull && !totalFull)
        return true;
    HttpConnection *oldest = nullptr;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        // When the address is at its limit, only its own connections are candidates, so one client
        // cannot push out others by opening more. If just the total is reached, any idle
        // connection may go.
        if (!it.key()->idle() || (addressFull && it.value() != peer))
            continue;
        if (!oldest || it.key()->idleMs() > oldest->idleMs())
            oldest = it.key();
    }
    if (!oldest)
        return false;
    // Dropped after the loop, not inside it: drop() emits finished, which runs forget() at once
    // and erases from m_connections. For the same reason the counts are already right when
    // accept() adds the new connection.
    oldest->drop();
    return true;
}

void BackendServer::forget(HttpConnection *connection)
{
    // A connection that is no longer listed is ignored, so its address is not counted down twice.
    const auto it = m_connections.constFind(connection);
    if (it == m_connections.cend())
        return;
    const QHostAddress peer = it.value();
    m_connections.erase(it);
    // Entries that reach zero are removed, or the hash would keep one for every address ever seen.
    if (--m_perAddress[peer] <= 0)
        m_perAddress.remove(peer);
    // The connection is still inside the function that emitted finished, so it must not be deleted
    // right here.
    connection->deleteLater();
}

// Answers a request that never reaches route(). A limit broken before the end of the headers, such
// as 414 for the URL, leaves method and path empty in the log. A 413 is found only after the
// headers, so its path can be tested below.
void BackendServer::refuse(HttpConnection *connection, const Request &request, int status)
{
    Response response;
    if (status == 413 && request.path.startsWith(QStringLiteral("/functions/v1/"))) {
        // The app shows a function's "answer", so function calls get the German text too.
        response = FunctionErrors::payloadTooLarge().response();
    } else if (status == 413) {
        response = Response::json(
            413, QJsonObject{{QStringLiteral("code"), QStringLiteral("413")},
                             {QStringLiteral("message"), QStringLiteral("Payload too large")}});
    } else {
        response = Response::json(
            status,
            QJsonObject{{QStringLiteral("code"), QString::number(status)},
                        {QStringLiteral("message"), QString::fromLatin1(statusText(status))}});
    }
    log(request, response.status, 0);
    // Always closes: after a refusal the connection does not go on to another request.
    write(connection, request, std::move(response), true);
}

QString BackendServer::start()
{
    if (m_config.databaseUrl.isEmpty()) {
        auto sqlite = std::make_unique<SqliteStore>();
        const QString error =
            sqlite->open(m_config.databasePath(), m_config.profilesLearningColumns);
        if (!error.isEmpty())
            return error;
        m_store = std::move(sqlite);
    } else {
        auto pg = std::make_unique<PgStore>();
        QTextStream err(stderr);
        // The pause doubles up to the configured maximum: with a maximum of 30 it runs 1, 2, 4, 8,
        // 16, 30, 30 seconds. The sleep blocks this thread, so no event is handled until the
        // database is open.
        for (int pause = 1;; pause = qMin(pause * 2, m_config.databaseRetryMaxSeconds)) {
            QString error;
            const auto failure = pg->open(m_config.databaseUrl, m_config.databasePassword,
                                          m_config.profilesLearningColumns, &error);
            if (failure == PgConnection::Failure::None)
                break;
            // A refusal is not waited out, as asking again with the same settings would not help;
            // it ends the start with an error text.
            if (failure == PgConnection::Failure::Refused)
                return QStringLiteral("database/url %1: %2")
                    .arg(m_config.databaseUrlShown(), error);
            // A server that is still starting is waited for, rather than exiting into a loop
            // of restarts.
            err << "morvik-backend: database " << m_config.databaseUrlShown()
                << " does not answer (" << error.simplified() << "); trying again in " << pause
                << " s\n";
            err.flush();
            QThread::sleep(pause);
        }
        m_store = std::move(pg);
    }
    // The order matters: the handlers take references to the store and the mailer, which must
    // exist first. The members are declared in the same order, so they are destroyed in reverse
    // and the handlers go before what they refer to.
    m_mailer = std::make_unique<Mailer>(m_config);
    m_auth = std::make_unique<AuthApi>(m_config, *m_store, *m_store, *m_mailer);
    m_rest = std::make_unique<RestApi>(*m_store);
    m_functions = std::make_unique<FunctionsApi>(m_config, *m_store);
    return {};
}

void BackendServer::setPublicUrl(const QString &url)
{
    // m_auth exists only after a successful start().
    m_auth->setPublicUrl(url);
}

// Takes the request by value, so it lives in the coroutine frame and the reference given to
// route() stays valid across each await. Nobody awaits the returned task; the coroutine runs on by
// itself.
QCoro::Task<void> BackendServer::serve(Request request, QPointer<HttpConnection> connection)
{
    QElapsedTimer timer;
    timer.start();
    // Bodies beyond the limit were refused while they were read.
    const Response response = co_await route(request);
    log(request, response.status, timer.elapsed());
    // The client may have gone while a password was hashed.
    if (connection)
        write(connection, request, response);
}

// An empty optional means the request may go on; otherwise it holds the 401 to send back.
std::optional<Response> BackendServer::checkApiKey(const Request &r) const
{
    const QByteArray key = r.header("apikey");
    if (key.isEmpty())
        return Response::json(401, QJsonObject{{QStringLiteral("message"),
                                                QStringLiteral("No API key found in request")}});
    if (!Crypto::equalConstantTime(key, m_config.publishableKey.toUtf8()))
        return Response::json(
            401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}});
    return std::nullopt;
}

QCoro::Task<Response> BackendServer::route(const Request &r)
{
    // A browser's preflight request carries no apikey, so it is answered before any key check. The
    // CORS headers are added in write(). Without configured origins, OPTIONS is routed like any
    // other method.
    if (r.method == "OPTIONS" && !m_config.corsOrigins.isEmpty())
        co_return Response::empty(204);
    if (r.path == QLatin1String("/health"))
        co_return Response::json(200,
                                 QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});

    static const QString auth = QStringLiteral("/auth/v1");
    static const QString rest = QStringLiteral("/rest/v1");
    static const QString functions = QStringLiteral("/functions/v1");
    // The slash is part of the test, so "/auth/v1x" and a bare "/auth/v1" both end in the 404
    // below.
    if (r.path.startsWith(auth + QLatin1Char('/'))) {
        // The part passed on keeps its leading slash: "/auth/v1/verify" becomes "/verify".
        const QString sub = r.path.mid(auth.size());
        // The recovery link is opened in a browser, which has no key to send.
        if (sub != QLatin1String("/verify") && sub != QLatin1String("/health")) {
            if (auto rejected = checkApiKey(r))
                co_return *rejected;
        }
        co_return co_await m_auth->handle(r, sub);
    }
    if (r.path.startsWith(rest + QLatin1Char('/'))) {
        if (auto rejected = checkApiKey(r))
            co_return *rejected;
        co_return m_rest->handle(r, r.path.mid(rest.size()), m_auth->identify(r));
    }
    if (r.path.startsWith(functions + QLatin1Char('/'))) {
        if (auto rejected = checkApiKey(r))
            co_return *rejected;
        // Here the slash is skipped too: "/functions/v1/support" gives "support".
        const QString name = r.path.mid(functions.size() + 1);
        const Identity identity = m_auth->identify(r);
        const Response answered = co_await m_functions->handle(r, name, identity);
        co_return answered;
    }
    co_return Response::json(404,
                             QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}});
}

void BackendServer::corsHeaders(const Request &r, Response &response) const
{
    const QByteArray origin = r.header("origin");
    if (origin.isEmpty() || m_config.corsOrigins.isEmpty())
        return;
    // An origin must match a configured one exactly, scheme and port included, unless "*" is
    // listed.
    if (!m_config.corsOrigins.contains(QStringLiteral("*")) &&
        !m_config.corsOrigins.contains(QString::fromUtf8(origin)))
        return;
    // The caller's own origin is sent back even when "*" is configured. The answer then differs by
    // origin, which Vary tells caches.
    response.withHeader("Access-Control-Allow-Origin", origin);
    response.withHeader("Vary", "Origin");
    response.withHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    response.withHeader("Access-Control-Allow-Headers",
                        "authorization, apikey, content-type, prefer, accept, range, "
                        "x-client-info, x-supabase-api-version, accept-profile, content-profile");
    response.withHeader("Access-Control-Expose-Headers", "Content-Range, X-Supabase-Api-Version");
    response.withHeader("Access-Control-Max-Age", "600");
}

// Takes the response by value, because the CORS headers are added to this copy just before it is
// serialised.
void BackendServer::write(HttpConnection *connection, const Request &r, Response response,
                          bool closeAnyway) const
{
    corsHeaders(r, response);
    // The close flag also goes to send(), so the announced header and the actual end of the
    // connection agree.
    const bool close = closeAnyway || r.header("connection").toLower() == "close";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     statusText(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // HEAD answers carry the headers of the full answer but no body.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (r.method != "HEAD")
        out += response.body;
    connection->send(out, close);
}
