/*
 * Reads one client's bytes, runs them through llhttp and hands on one request at a time.
 * readMore() alone feeds the parser; the callbacks collect the request and record what they found
 * in m_refusal, m_complete and m_drainDone, which readMore() acts on once llhttp_execute() has
 * returned. The state normally goes from Idle over Headers and Body to Serving, and send() leads
 * it back to Idle. An oversized body goes to Draining instead, where the answer is sent while the
 * rest is thrown away. Every ending passes through closeNow(), which emits finished once.
 */
#include "http_connection.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// What Qt would buffer from the kernel before we ask: small, so a client that sends faster than
// it is answered is held back by TCP instead of by our memory.
constexpr qint64 kReadChunk = 64 * 1024;

// The callbacks are static because llhttp is a C library; data holds the connection they belong
// to.
HttpConnection *self(llhttp_t *parser)
{
    return static_cast<HttpConnection *>(parser->data);
}

QByteArray methodName(llhttp_t *parser)
{
    switch (llhttp_get_method(parser)) {
    case HTTP_GET:
        return "GET";
    case HTTP_PUT:
        return "PUT";
    case HTTP_DELETE:
        return "DELETE";
    case HTTP_POST:
        return "POST";
    case HTTP_HEAD:
        return "HEAD";
    case HTTP_OPTIONS:
        return "OPTIONS";
    case HTTP_PATCH:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

// Path and query as the handlers have always seen them: the path decoded, the query items
// decoded one by one.
void fillTarget(Request &r, const QByteArray &target)
{
    QByteArray path = target;
    QByteArray query;
    bool hasQuery = false;
    if (!target.startsWith('/')) { // absolute form
        const QUrl absolute = QUrl::fromEncoded(target, QUrl::TolerantMode);
        path = absolute.path(QUrl::FullyEncoded).toUtf8();
        hasQuery = absolute.hasQuery();
        query = absolute.query(QUrl::FullyEncoded).toUtf8();
    } else {
        // The fragment is cut off first, so a '?' behind the '#' does not start a query.
        // "/a%20b?x=1#y?z" gives the path "/a b" and the single item x=1.
        if (const qsizetype hash = path.indexOf('#'); hash >= 0)
            path.truncate(hash);
        if (const qsizetype mark = path.indexOf('?'); mark >= 0) {
            hasQuery = true;
            query = path.mid(mark + 1);
            path.truncate(mark);
        }
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setPath(QString::fromUtf8(path), QUrl::TolerantMode);
    if (hasQuery)
        url.setQuery(QString::fromUtf8(query));
    r.path = url.path(QUrl::FullyDecoded);
    // Items are appended to a list, so a repeated key keeps each of its values, in order.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        r.query.append({key, value});
}

} // namespace

// Keeps only a reference to the limits, which therefore must outlive the connection. The socket
// becomes a child and is deleted with it unless closeNow() detaches it.
HttpConnection::HttpConnection(QTcpSocket *socket, const HttpLimits &limits,
                               RequestHandler onRequest, RefusalHandler onRefused, QObject *parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_onRequest(std::move(onRequest)),
      m_onRefused(std::move(onRefused)), m_peer(socket->peerAddress())
{
    socket->setParent(this);
    socket->setReadBufferSize(kReadChunk);
    llhttp_settings_init(&m_settings);
    m_settings.on_message_begin = &HttpConnection::onMessageBegin;
    m_settings.on_url = &HttpConnection::onUrl;
    m_settings.on_header_field = &HttpConnection::onHeaderField;
    m_settings.on_header_value = &HttpConnection::onHeaderValue;
    m_settings.on_headers_complete = &HttpConnection::onHeadersComplete;
    m_settings.on_body = &HttpConnection::onBody;
    m_settings.on_message_complete = &HttpConnection::onMessageComplete;
    llhttp_init(&m_parser, HTTP_REQUEST, &m_settings);
    // Must follow llhttp_init(), which clears the whole parser structure.
    m_parser.data = this;

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::closeNow);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // If the client closes while an answer is being prepared, the end is left to the
        // disconnected signal.
        if (error != QAbstractSocket::RemoteHostClosedError || m_state != State::Serving)
            closeNow();
    });
    // A new connection has as long to send its first headers as any request.
    setState(State::Idle, m_limits.headerTimeoutMs);
    // Bytes may have arrived before readyRead was connected, and no signal would announce them
    // again.
    readMore();
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::setState(State state, int timeoutMs)
{
    m_state = state;
    // idleMs() counts from here; the server uses it to choose which connection makes way.
    if (state == State::Idle)
        m_idleSince.start();
    // Zero means no time limit, as in Serving, where the wait is for our own handler and not for
    // the client.
    if (timeoutMs > 0)
        m_timer.start(timeoutMs);
    else
        m_timer.stop();
}

void HttpConnection::readMore()
{
    m_readQueued = false;
    // In Serving and Closed nothing is read, so further bytes stay in the socket until send()
    // returns the state to Idle.
    while (m_socket && (m_state == State::Idle || m_state == State::Headers ||
                        m_state == State::Body || m_state == State::Draining)) {
        if (m_pending.isEmpty()) {
            if (m_socket->bytesAvailable() <= 0)
                return;
            m_pending = m_socket->read(kReadChunk);
        }
        const QByteArray chunk = std::exchange(m_pending, {});
        const llhttp_errno_t error = llhttp_execute(&m_parser, chunk.constData(), chunk.size());
        if (error == HPE_PAUSED || error == HPE_PAUSED_UPGRADE) {
            // A whole request: keep what follows it for after the answer.
            const char *at = llhttp_get_error_pos(&m_parser);
            // If a chunk of 100 bytes holds a request of 60, the parser stops at offset 60 and the
            // other 40 are kept for the next round.
            if (at && at >= chunk.constData() && at < chunk.constData() + chunk.size())
                m_pending = chunk.mid(at - chunk.constData());
            if (error == HPE_PAUSED_UPGRADE)
                m_keepAlive = false; // no protocol switches here
            else
                llhttp_resume(&m_parser);
        } else if (error != HPE_OK) {
            // A callback that stopped the parser has left its status in m_refusal; zero means
            // llhttp itself found bad syntax.
            refuse(m_refusal ? m_refusal : 400);
            return;
        }
        if (m_refusal && m_state != State::Draining) {
            // Too large a body: answer now and read the rest only to throw it away.
            const Request partial = m_request;
            const int status = m_refusal;
            m_keepAlive = false;
            // Set before the handler runs, because send() looks at Draining to keep the connection
            // open. Closing with unread input could reset the connection and lose the answer
            // before the client reads it.
            setState(State::Draining, m_limits.headerTimeoutMs);
            m_onRefused(this, partial, status);
        }
        if (m_drainDone) {
            closeNow();
            return;
        }
        if (m_complete) {
            m_complete = false;
            Request request = std::exchange(m_request, {});
            // Also set before the handler: it may call send() at once, and the Idle state set
            // there must not be overwritten.
            setState(State::Serving, 0);
            m_onRequest(this, std::move(request));
            return;
        }
    }
}

void HttpConnection::refuse(int status)
{
    // In Draining the answer has already been sent, so a second problem just ends the connection.
    if (m_state == State::Draining || m_state == State::Closed) {
        closeNow();
        return;
    }
    m_keepAlive = false;
    m_pending.clear();
    const Request partial = std::exchange(m_request, {});
    // Serving stops the timer and makes send() take its closing path, since m_keepAlive is now
    // false.
    setState(State::Serving, 0);
    m_onRefused(this, partial, status);
}

void HttpConnection::send(const QByteArray &bytes, bool close)
{
    // An answer that comes after the connection ended is discarded.
    if (!m_socket || m_state == State::Closed)
        return;
    m_socket->write(bytes);
    if (m_state == State::Draining)
        return; // the connection ends once the refused body is over
    if (close || !m_keepAlive) {
        m_state = State::Closed;
        m_timer.stop();
        // Closes only after the bytes written above have left; the disconnected signal then leads
        // to closeNow().
        m_socket->disconnectFromHost();
        return;
    }
    setState(State::Idle, m_limits.keepAliveTimeoutMs);
    // Bytes in m_pending or already in the socket's buffer cause no new readyRead, so reading is
    // restarted by hand. The flag keeps this to one queued call.
    if (!m_readQueued) {
        // Not from inside this call: the answer may have been written while a request was
        // handed on.
        m_readQueued = true;
        QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
    }
}

void HttpConnection::drop()
{
    if (m_socket)
        m_socket->abort();
    // abort() may already have come here through the disconnected signal; calling it again is
    // harmless, as finished is emitted only the first time.
    closeNow();
}

void HttpConnection::timedOut()
{
    switch (m_state) {
    case State::Headers:
    case State::Body:
        refuse(408);
        break;
    case State::Serving:
        break;
    // An idle client has asked nothing and a draining one has its answer, so neither gets a 408.
    default: // idle, or a refused body that does not end
        drop();
    }
}

void HttpConnection::closeNow()
{
    const bool first = !m_finished;
    m_finished = true;
    m_state = State::Closed;
    m_timer.stop();
    if (m_socket) {
        // Disconnected first, so that closing the socket below does not call back into this
        // function.
        m_socket->disconnect(this);
        if (m_socket->state() != QAbstractSocket::UnconnectedState &&
            m_socket->bytesToWrite() > 0) {
            // Let the last answer leave; the socket deletes itself once closed.
            QTcpSocket *socket = m_socket;
            m_socket = nullptr;
            // Without a parent the socket survives the deletion of this connection. It has five
            // seconds to send what is left before it is aborted.
            socket->setParent(nullptr);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
            socket->disconnectFromHost();
        } else {
            m_socket->abort();
            m_socket = nullptr;
        }
    }
    if (first)
        emit finished(this);
}

// ---- parser callbacks ----------------------------------------------------------------------

int HttpConnection::onMessageBegin(llhttp_t *parser)
{
    HttpConnection *c = self(parser);
    c->m_request = Request();
    c->m_request.remote = c->m_peer;
    c->m_url.clear();
    c->m_field.clear();
    c->m_value.clear();
    c->m_inValue = false;
    c->m_headerBytes = 0;
    // The time for the headers starts here and is not extended by later bytes, so sending them
    // slowly gains nothing.
    if (c->m_state == State::Idle)
        c->setState(State::Headers, c->m_limits.headerTimeoutMs);
    return 0;
}

bool HttpConnection::countHeaderBytes(size_t length)
{
    // Counts the URL, names and values together: with the default of 65536 bytes, a URL of 30000
    // leaves 35536 for the headers.
    m_headerBytes += qint64(length);
    if (m_headerBytes <= m_limits.maxHeaderBytes)
        return true;
    m_refusal = 431;
    return false;
}

int HttpConnection::onUrl(llhttp_t *parser, const char *at, size_t length)
{
    HttpConnection *c = self(parser);
    // A URL split over several reads arrives in pieces, so the sum is checked before each piece is
    // added.
    if (c->m_url.size() + qint64(length) > c->m_limits.maxUrlBytes) {
        c->m_refusal = 414;
        return -1;
    }
    if (!c->countHeaderBytes(length))
        return -1;
    c->m_url.append(at, qsizetype(length));
    return 0;
}

void HttpConnection::commitHeader()
{
    // The name is empty on the first call of a request, when no header is waiting yet. Names are
    // stored in lower case, which lookups such as header("expect") rely on.
    if (!m_field.isEmpty())
        m_request.headers.insert(m_field.toLower(), m_value.trimmed());
    m_field.clear();
    m_value.clear();
}

int HttpConnection::onHeaderField(llhttp_t *parser, const char *at, size_t length)
{
    HttpConnection *c = self(parser);
    if (!c->countHeaderBytes(length))
        return -1;
    // A name after a value means the previous header is complete. Otherwise this is another piece
    // of the same name.
    if (c->m_inValue) {
        c->commitHeader();
        c->m_inValue = false;
    }
    c->m_field.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onHeaderValue(llhttp_t *parser, const char *at, size_t length)
{
    HttpConnection *c = self(parser);
    if (!c->countHeaderBytes(length))
        return -1;
    c->m_inValue = true;
    c->m_value.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onHeadersComplete(llhttp_t *parser)
{
    HttpConnection *c = self(parser);
    // The last header has no following name to commit it.
    c->commitHeader();
    c->m_inValue = false;
    Request &r = c->m_request;
    r.method = methodName(parser);
    fillTarget(r, c->m_url);
    c->m_keepAlive = llhttp_should_keep_alive(parser) != 0;
    // Two ways to say where the body ends: whichever we chose, a proxy in front may have
    // chosen the other.
    if (r.headers.contains("content-length") && r.headers.contains("transfer-encoding")) {
        c->m_refusal = 400;
        return -1;
    }
    if ((parser->flags & F_CONTENT_LENGTH) &&
        parser->content_length > quint64(c->m_limits.maxBodyBytes)) {
        c->m_refusal = 413;
        return 0; // read on, but only to discard
    }
    if (parser->flags & (F_CONTENT_LENGTH | F_CHUNKED)) {
        c->setState(State::Body, c->m_limits.bodyTimeoutMs);
        // Such a client holds its body back until it gets this line. A body declared too large has
        // returned above and is not invited.
        if (r.header("expect").toLower() == "100-continue" && c->m_socket)
            c->m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return 0;
}

int HttpConnection::onBody(llhttp_t *parser, const char *at, size_t length)
{
    HttpConnection *c = self(parser);
    if (c->m_refusal)
        return 0; // refused already; dropped as it arrives
    // A declared length was checked with the headers, but a chunked body shows its size only as it
    // grows. Exactly maxBodyBytes is still accepted.
    if (c->m_request.body.size() + qint64(length) > c->m_limits.maxBodyBytes) {
        c->m_refusal = 413; // a chunked body that grew too long
        c->m_request.body.clear();
        return 0;
    }
    c->m_request.body.append(at, qsizetype(length));
    return 0;
}

int HttpConnection::onMessageComplete(llhttp_t *parser)
{
    HttpConnection *c = self(parser);
    if (c->m_refusal)
        c->m_drainDone = true; // the refused body is over; nothing after it is read
    else
        c->m_complete = true;
    // Stops the parser at the end of this message. Without the pause, a following request in the
    // same chunk would reset m_request before it was handed on.
    return HPE_PAUSED;
}
