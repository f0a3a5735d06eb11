#pragma once

#include "auth/auth_api.h"
#include "auth/mailer.h"
#include "config.h"
#include "functions/functions_api.h"
#include "http_connection.h"
#include "http_types.h"
#include "rest/rest_api.h"
#include "store/sql_store.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <memory>

/// morvik-backend's HTTP front: checks the publishable key, routes /auth/v1, /rest/v1 and
/// /functions/v1, and writes the answers (also those that arrive after an await) itself. Owns
/// the listening socket and its connections, so limits hold before anything is buffered.
class BackendServer : public QObject
{
    Q_OBJECT

public:
    explicit BackendServer(const BackendConfig &config, QObject *parent = nullptr);
    ~BackendServer() override;

    /// Opens the database; returns an error text or an empty text. A PostgreSQL server that
    /// does not answer yet is tried again, with growing pauses, until it does.
    QString start();
    /// The base address links point at (set once the port is known).
    void setPublicUrl(const QString &url);
    /// Listens; returns the port, or 0 when it cannot.
    quint16 listen(const QHostAddress &address, quint16 port);

private:
    void accept();
    bool makeRoom(const QHostAddress &peer);
    void forget(HttpConnection *connection);
    void refuse(HttpConnection *connection, const Request &request, int status);
    QCoro::Task<void> serve(Request request, QPointer<HttpConnection> connection);
    QCoro::Task<Response> route(const Request &request);
    std::optional<Response> checkApiKey(const Request &request) const;
    void write(HttpConnection *connection, const Request &request, Response response,
               bool close = false) const;
    void corsHeaders(const Request &request, Response &response) const;

    const BackendConfig &m_config;
    HttpLimits m_limits;
    int m_maxConnections = 0;
    QTcpServer m_tcp;
    QHash<HttpConnection *, QHostAddress> m_connections;
    QHash<QHostAddress, int> m_perAddress;
    std::unique_ptr<SqlStore> m_store;
    std::unique_ptr<Mailer> m_mailer;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<FunctionsApi> m_functions;
};
