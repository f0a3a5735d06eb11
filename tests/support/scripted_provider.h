/*
 * Plays the server side of an HTTP exchange in the test's own event loop. A new connection is
 * wired to read(), which gathers bytes until one request is complete, records it, picks a reply
 * from the responder, the queue or a default, and sends it at once, after a delay or not at all.
 * The static builders produce the reply bodies. Call listen() before baseUrl(), and keep the event
 * loop running, since everything here is driven by socket and timer events.
 */
#pragma once

// The one stand-in of the test suite: an OpenAI-compatible AI provider on a loopback port that
// answers with scripted replies and records what it was asked. Minimal HTTP/1.1: requests with
// Content-Length bodies, one request per connection, every answer closes the connection.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

struct ProviderRequest
{
    QByteArray method;
    QString path;
    QHash<QByteArray, QByteArray> headers; // names lower case
    QByteArray body;
    qint64 receivedMs = 0;  // on the provider's clock
    qint64 answeredMs = -1; // -1 while unanswered

    // Parses the body anew on each call; a body that is not a JSON object gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    /// The chat messages' system and user texts (the user text of a vision request too).
    QString system() const { return message(0); }
    QString user() const { return message(1); }

private:
    // Picks the message by position and does not look at its role. A missing message or content
    // gives an empty string, because QJsonArray::at() returns an undefined value when the index is
    // out of range.
    QString message(int index) const
    {
        const QJsonValue content = json()
                                       .value(QStringLiteral("messages"))
                                       .toArray()
                                       .at(index)
                                       .toObject()
                                       .value(QStringLiteral("content"));
        if (content.isString())
            return content.toString();
        // Content made of parts: the first part of type "text" wins, and image parts before it are
        // skipped.
        for (const QJsonValue &part : content.toArray()) {
            if (part.toObject().value(QStringLiteral("type")) == QStringLiteral("text"))
                return part.toObject().value(QStringLiteral("text")).toString();
        }
        return {};
    }
};

class ScriptedProvider : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Counted from the moment the complete request was read; 0 answers straight from read().
        int delayMs = 0;
        bool hang = false; // never answers
    };

    /// Chooses the reply from the request itself, in place of the queue.
    using Responder = std::function<Reply(const ProviderRequest &)>;

    explicit ScriptedProvider(QObject *parent = nullptr) : QObject(parent)
    {
        // Started once and not reset by clear(), so times taken before and after a clear() can be
        // compared.
        m_clock.start();
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    // Closes the sockets while m_buffers still exists: their disconnected handler uses it, and the
    // members are destroyed before QObject cuts the connections.
    ~ScriptedProvider() override { clear(); }

    /// Listens on 127.0.0.1 on a free port.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

    /// "http://127.0.0.1:<port>/v1"
    QString baseUrl() const
    {
        // The port is known only once listen() has succeeded; before that serverPort() is 0.
        return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.serverPort());
    }

    /// Replies are used in order; with none left, requests get chat("ok").
    void enqueue(const Reply &r) { m_replies.enqueue(r); }
    /// Answers every request through `responder` (until clear()).
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    /// A chat-completions reply with `content` and usage.total_tokens = `totalTokens`.
    static Reply chat(const QString &content, int totalTokens = 30)
    {
        // Two thirds rounded down, with the rest as completion tokens, so the parts always add up:
        // 30 gives 20 + 10, and 100 gives 66 + 34.
        const int prompt = totalTokens * 2 / 3;
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), content}};
        const QJsonObject choice{{QStringLiteral("index"), 0},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
        const QJsonObject usage{{QStringLiteral("prompt_tokens"), prompt},
                                {QStringLiteral("completion_tokens"), totalTokens - prompt},
                                {QStringLiteral("total_tokens"), totalTokens}};
        const QJsonObject body{{QStringLiteral("id"), QStringLiteral("chatcmpl-scripted")},
                               {QStringLiteral("object"), QStringLiteral("chat.completion")},
                               {QStringLiteral("model"), QStringLiteral("scripted-model")},
                               {QStringLiteral("choices"), QJsonArray{choice}},
                               {QStringLiteral("usage"), usage}};
        Reply r;
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return r;
    }

    /// A transcriptions reply {"text": text}.
    static Reply transcription(const QString &text)
    {
        Reply r;
        r.body = QJsonDocument(QJsonObject{{QStringLiteral("text"), text}})
                     .toJson(QJsonDocument::Compact);
        return r;
    }

    /// An error in the providers' usual shape {"error":{"message":...}}.
    static Reply error(int status, const QString &message)
    {
        const QJsonObject error{{QStringLiteral("message"), message},
                                {QStringLiteral("type"), QStringLiteral("scripted_error")},
                                {QStringLiteral("code"), status}};
        Reply r;
        r.status = status;
        r.body = QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
                     .toJson(QJsonDocument::Compact);
        return r;
    }

    // A copy: an answeredMs filled in later does not show up in a list fetched earlier.
    QList<ProviderRequest> requests() const { return m_requests; }

    /// Forgets the recorded requests and the queued replies, and drops hanging connections.
    void clear()
    {
        m_requests.clear();
        m_replies.clear();
        m_responder = nullptr;
        // Delayed answers still hold an index into the old request list. The new generation tells
        // them not to use it, or they would stamp a later request or reach past the end.
        ++m_generation;
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_open)) {
            // Null where the socket has already been deleted after its connection ended.
            if (socket) {
                // Emits disconnected, whose handler drops the socket's buffer.
                socket->abort();
                socket->deleteLater();
            }
        }
        m_open.clear();
    }

private:
    void accept()
    {
        // Several connections may be waiting behind one signal, so take them until none is left.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_open.append(QPointer<QTcpSocket>(socket));
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    }

    // Runs for each piece of data that arrives. Until the request is complete it only adds to the
    // socket's buffer and returns; the header is then parsed again with the next piece.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        ProviderRequest request;
        // Splitting at the line feed leaves a carriage return on each line, which the trimmed()
        // calls remove. "POST /v1/models HTTP/1.1" yields the method "POST" and the path
        // "/v1/models"; value() gives empty strings when parts are missing.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = QString::fromUtf8(start.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        // Without the header this is 0, and the request is complete at the blank line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 is the length of the blank-line marker: with headerEnd 100 and a 20 byte body, 124
        // bytes must have arrived.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        request.receivedMs = m_clock.elapsed();
        // Ends the life of the `buffer` reference; the body has been copied out before.
        m_buffers.remove(socket);
        // Recorded before the reply is chosen, so a responder that calls requests() already finds
        // this one.
        m_requests.append(request);
        const qsizetype index = m_requests.size() - 1;
        const int generation = m_generation;

        // A responder takes precedence and leaves the queue untouched.
        const Reply reply = m_responder           ? m_responder(request)
                            : m_replies.isEmpty() ? chat(QStringLiteral("ok"))
                                                  : m_replies.dequeue();
        // The socket stays open, and answeredMs stays -1, until the client gives up or clear()
        // aborts it.
        if (reply.hang)
            return;
        // The client may disconnect during the delay and the socket be deleted, so the answer must
        // not rely on the raw pointer.
        const QPointer<QTcpSocket> guard(socket);
        auto answer = [this, guard, reply, index, generation] {
            if (!guard)
                return;
            if (generation == m_generation)
                m_requests[index].answeredMs = m_clock.elapsed();
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            // Counts bytes, not characters, so a body with umlauts is still announced correctly.
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            guard->write(out);
            // Closes only after the written bytes have gone out, unlike abort().
            guard->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, this,
                               answer); // to the millisecond: benchmarks compare with the latency
        else
            answer();
    }

    QTcpServer m_server;
    QQueue<Reply> m_replies;
    QList<ProviderRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_open;
    Responder m_responder;
    QElapsedTimer m_clock;
    int m_generation = 0;
};
