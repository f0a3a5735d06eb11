#include "backend_server.h"

#include "crypto.h"
#include "functions/function_error.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTextStream>

namespace {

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
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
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

Request copyRequest(const QHttpServerRequest &in)
{
    Request r;
    static const QHash<QHttpServerRequest::Method, QByteArray> names = {
        {QHttpServerRequest::Method::Get, "GET"},
        {QHttpServerRequest::Method::Put, "PUT"},
        {QHttpServerRequest::Method::Delete, "DELETE"},
        {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Head, "HEAD"},
        {QHttpServerRequest::Method::Options, "OPTIONS"},
        {QHttpServerRequest::Method::Patch, "PATCH"}};
    r.method = names.value(in.method(), "UNKNOWN");
    r.path = in.url().path(QUrl::FullyDecoded);
    for (const auto &[key, value] : in.query().queryItems(QUrl::FullyDecoded))
        r.query.append({key, value});
    for (const auto &[name, value] : in.headers())
        r.headers.insert(name.toLower(), value);
    r.body = in.body();
    r.remote = in.remoteAddress();
    return r;
}

void log(const Request &r, int status, qint64 ms)
{
    // Method and path only: queries can carry tokens and learners' data.
    static QTextStream err(stderr);
    err << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ' ' << r.remote.toString()
        << ' ' << r.method << ' ' << r.path << ' ' << status << ' ' << ms << "ms\n";
    err.flush();
}

} // namespace

BackendServer::BackendServer(const BackendConfig &config, QObject *parent)
    : QAbstractHttpServer(parent), m_config(config)
{}

BackendServer::~BackendServer() = default;

QString BackendServer::start()
{
    const QString error = m_store.open(m_config.databasePath(), m_config.profilesLearningColumns);
    if (!error.isEmpty())
        return error;
    m_mailer = std::make_unique<Mailer>(m_config);
    m_auth = std::make_unique<AuthApi>(m_config, m_store, *m_mailer);
    m_rest = std::make_unique<RestApi>(m_store);
    m_functions = std::make_unique<FunctionsApi>(m_config, m_store);
    return {};
}

void BackendServer::setPublicUrl(const QString &url)
{
    m_auth->setPublicUrl(url);
}

bool BackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    serve(copyRequest(request), QPointer<QTcpSocket>(socket));
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    write(
        socket, copyRequest(request),
        Response::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}));
}

QCoro::Task<void> BackendServer::serve(Request request, QPointer<QTcpSocket> socket)
{
    QElapsedTimer timer;
    timer.start();
    Response response;
    if (request.body.size() > m_config.maxBodyBytes) {
        // The app shows a function's "answer", so function calls get the German text too.
        if (request.path.startsWith(QStringLiteral("/functions/v1/")))
            response = FunctionErrors::payloadTooLarge().response();
        else
            response = Response::json(
                413, QJsonObject{{QStringLiteral("code"), QStringLiteral("413")},
                                 {QStringLiteral("message"), QStringLiteral("Payload too large")}});
    } else {
        response = co_await route(request);
    }
    log(request, response.status, timer.elapsed());
    // The client may have gone while a password was hashed.
    if (socket)
        write(socket, request, std::move(response));
}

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
    if (r.method == "OPTIONS" && !m_config.corsOrigins.isEmpty())
        co_return Response::empty(204);
    if (r.path == QLatin1String("/health"))
        co_return Response::json(200,
                                 QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});

    static const QString auth = QStringLiteral("/auth/v1");
    static const QString rest = QStringLiteral("/rest/v1");
    static const QString functions = QStringLiteral("/functions/v1");
    if (r.path.startsWith(auth + QLatin1Char('/'))) {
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
    if (!m_config.corsOrigins.contains(QStringLiteral("*")) &&
        !m_config.corsOrigins.contains(QString::fromUtf8(origin)))
        return;
    response.withHeader("Access-Control-Allow-Origin", origin);
    response.withHeader("Vary", "Origin");
    response.withHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    response.withHeader("Access-Control-Allow-Headers",
                        "authorization, apikey, content-type, prefer, accept, range, "
                        "x-client-info, x-supabase-api-version, accept-profile, content-profile");
    response.withHeader("Access-Control-Expose-Headers", "Content-Range, X-Supabase-Api-Version");
    response.withHeader("Access-Control-Max-Age", "600");
}

void BackendServer::write(QTcpSocket *socket, const Request &r, Response response) const
{
    corsHeaders(r, response);
    const bool close = r.header("connection").toLower() == "close";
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
    socket->write(out);
    if (close)
        socket->disconnectFromHost();
}
