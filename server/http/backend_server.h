#pragma once

#include "auth/auth_api.h"
#include "auth/mailer.h"
#include "config.h"
#include "functions/functions_api.h"
#include "http_types.h"
#include "rest/rest_api.h"
#include "store/sqlite_store.h"

#include <QAbstractHttpServer>
#include <QCoroTask>
#include <QPointer>
#include <memory>

class QTcpSocket;

/// morvik-backend's HTTP front: checks the publishable key, routes /auth/v1, /rest/v1 and
/// /functions/v1, and writes the answers (also those that arrive after an await) itself.
class BackendServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit BackendServer(const BackendConfig &config, QObject *parent = nullptr);
    ~BackendServer() override;

    /// Opens the database; returns an error text or an empty text.
    QString start();
    /// The base address links point at (set once the port is known).
    void setPublicUrl(const QString &url);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QCoro::Task<void> serve(Request request, QPointer<QTcpSocket> socket);
    QCoro::Task<Response> route(const Request &request);
    std::optional<Response> checkApiKey(const Request &request) const;
    void write(QTcpSocket *socket, const Request &request, Response response) const;
    void corsHeaders(const Request &request, Response &response) const;

    const BackendConfig &m_config;
    SqliteStore m_store;
    std::unique_ptr<Mailer> m_mailer;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<FunctionsApi> m_functions;
};
