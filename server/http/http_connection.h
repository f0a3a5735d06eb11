#pragma once

#include "http_types.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <llhttp.h>

/// What one connection may send before it is refused, and how long it may take.
struct HttpLimits
{
    qint64 maxUrlBytes = 32 * 1024;
    qint64 maxHeaderBytes = 64 * 1024; // request line and every header together
    qint64 maxBodyBytes = 10 * 1024 * 1024;
    int headerTimeoutMs = 20000;    // from the first byte of a request to the end of its headers
    int bodyTimeoutMs = 120000;     // from the end of the headers to the end of the body
    int keepAliveTimeoutMs = 60000; // between two requests
};

/// One client connection: feeds what arrives to llhttp and enforces the limits while reading,
/// so nothing beyond them is ever buffered. Requests are handed on one at a time; the bytes of
/// a next request wait in the socket until the answer to this one is written.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    /// `onRequest` gets each complete request; `onRefused` a request that broke a limit or the
    /// syntax (with what was read of it) and the status to answer with. Both answer through
    /// send().
    using RequestHandler = std::function<void(HttpConnection *, Request)>;
    using RefusalHandler = std::function<void(HttpConnection *, Request, int status)>;

    HttpConnection(QTcpSocket *socket, const HttpLimits &limits, RequestHandler onRequest,
                   RefusalHandler onRefused, QObject *parent);
    ~HttpConnection() override;

    QHostAddress peer() const { return m_peer; }
    /// True between requests: no byte of a request read, nothing being answered.
    bool idle() const { return m_state == State::Idle; }
    /// How long the connection has been idle.
    qint64 idleMs() const { return m_idleSince.elapsed(); }
    /// Whether the current request asked to end the connection after its answer.
    bool closeAfterAnswer() const { return !m_keepAlive; }

    /// Writes the answer to the current request; `close` ends the connection after it.
    void send(const QByteArray &bytes, bool close);
    /// Drops the connection at once.
    void drop();

signals:
    void finished(HttpConnection *connection);

private:
    enum class State
    {
        Idle,
        Headers,
        Body,
        Serving,
        Draining,
        Closed
    };

    static int onMessageBegin(llhttp_t *parser);
    static int onUrl(llhttp_t *parser, const char *at, size_t length);
    static int onHeaderField(llhttp_t *parser, const char *at, size_t length);
    static int onHeaderValue(llhttp_t *parser, const char *at, size_t length);
    static int onHeadersComplete(llhttp_t *parser);
    static int onBody(llhttp_t *parser, const char *at, size_t length);
    static int onMessageComplete(llhttp_t *parser);

    void readMore();
    void refuse(int status);
    void commitHeader();
    bool countHeaderBytes(size_t length);
    void timedOut();
    void closeNow();
    void setState(State state, int timeoutMs);

    QPointer<QTcpSocket> m_socket;
    const HttpLimits &m_limits;
    RequestHandler m_onRequest;
    RefusalHandler m_onRefused;
    QHostAddress m_peer;
    llhttp_t m_parser;
    llhttp_settings_t m_settings;
    QTimer m_timer;
    QElapsedTimer m_idleSince;
    State m_state = State::Idle;

    QByteArray m_pending; // read but not yet parsed, while an answer is outstanding
    QByteArray m_url;
    QByteArray m_field;
    QByteArray m_value;
    bool m_inValue = false;
    qint64 m_headerBytes = 0;
    Request m_request;
    bool m_keepAlive = true;
    int m_refusal = 0;       // status of a refusal found by a callback
    bool m_complete = false; // a whole request waits to be handed on
    bool m_readQueued = false;
    bool m_drainDone = false;
    bool m_finished = false;
};
