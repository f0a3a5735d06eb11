#pragma once

// A stand-in for the public picture service on a loopback port: the MediaWiki file search at
// /w/api.php answers with scripted bodies of the real service's shape, and /files/... serves
// picture files made in the test. Records every request. Minimal HTTP/1.1: GET requests, one per
// connection, every answer closes the connection.

#include "models/record_json.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

struct CommonsRequest
{
    QString path;
    /// The query's parameters in the order they were sent, decoded.
    QList<std::pair<QString, QString>> parameters;
    QHash<QByteArray, QByteArray> headers; // names lower case

    QString parameter(const QString &name) const
    {
        for (const auto &[key, value] : parameters) {
            if (key == name)
                return value;
        }
        return {};
    }
};

class CommonsStandIn : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        int delayMs = 0;
        bool hang = false; // never answers
    };

    /// One file page of a search answer.
    struct Page
    {
        QString title;    ///< "File:..."
        QString thumbUrl; ///< empty: no thumbnail entry
        QString url;      ///< the original file
        QString artist;   ///< HTML as the service sends it; empty: no entry
        QString license;  ///< empty: no entry
        bool noImageInfo = false;
    };

    explicit CommonsStandIn(QObject *parent = nullptr) : QObject(parent)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    /// Drops the connections still open (those of answers that never come) while the
    /// stand-in is whole.
    ~CommonsStandIn() override
    {
        const QList<QTcpSocket *> open = m_server.findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : open) {
            socket->disconnect(this);
            socket->abort();
        }
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    /// Where the stand-in serves a file put there with `addFile`.
    QString fileUrl(const QString &name) const
    {
        return baseUrl() + QStringLiteral("/files/") + name;
    }

    /// The answer to the search for `query` (as sent). Searches without one get an answer
    /// without "query", which is what the service sends when it finds nothing.
    void answer(const QString &query, const Reply &reply) { m_answers.insert(query, reply); }
    void addFile(const QString &name, const QByteArray &bytes, const QByteArray &contentType)
    {
        m_files.insert(name, {bytes, contentType});
    }

    QList<CommonsRequest> requests() const { return m_requests; }
    /// The searches asked for, in order.
    QStringList searches() const
    {
        QStringList out;
        for (const CommonsRequest &r : m_requests) {
            if (r.path == QStringLiteral("/w/api.php"))
                out.append(r.parameter(QStringLiteral("gsrsearch")));
        }
        return out;
    }
    void clearRequests() { m_requests.clear(); }

    /// A search answer of the service's shape ("batchcomplete", "continue", "query"."pages"
    /// keyed by page id), the pages written in the given order.
    static Reply searchAnswer(const QList<Page> &pages)
    {
        OrderedJsonObject pageMap;
        int id = 90000;
        int index = 1;
        for (const Page &p : pages) {
            id -= 1111; // written in falling id order, so sorting the keys would change it
            OrderedJsonObject page;
            page.insert(QStringLiteral("pageid"), id)
                .insert(QStringLiteral("ns"), 6)
                .insert(QStringLiteral("title"), p.title)
                .insert(QStringLiteral("index"), index++);
            if (!p.noImageInfo) {
                OrderedJsonObject info;
                if (!p.thumbUrl.isEmpty())
                    info.insert(QStringLiteral("thumburl"), p.thumbUrl)
                        .insert(QStringLiteral("thumbwidth"), 800)
                        .insert(QStringLiteral("thumbheight"), 600);
                info.insert(QStringLiteral("url"), p.url)
                    .insert(QStringLiteral("descriptionurl"),
                            QStringLiteral("https://commons.example/wiki/") + p.title);
                OrderedJsonObject meta;
                meta.insert(QStringLiteral("DateTime"),
                            QJsonObject{{QStringLiteral("value"), QStringLiteral("2014-05-01")},
                                        {QStringLiteral("source"), QStringLiteral("mediawiki")}});
                if (!p.artist.isEmpty())
                    meta.insert(QStringLiteral("Artist"),
                                QJsonObject{{QStringLiteral("value"), p.artist},
                                            {QStringLiteral("source"),
                                             QStringLiteral("commons-desc-page")}});
                if (!p.license.isEmpty())
                    meta.insert(
                        QStringLiteral("LicenseShortName"),
                        QJsonObject{{QStringLiteral("value"), p.license},
                                    {QStringLiteral("source"), QStringLiteral("commons-desc-page")},
                                    {QStringLiteral("hidden"), QString()}});
                info.insert(QStringLiteral("extmetadata"), meta);
                OrderedJsonArray infos;
                infos.append(info);
                page.insert(QStringLiteral("imagerepository"), QStringLiteral("local"))
                    .insert(QStringLiteral("imageinfo"), infos);
            }
            pageMap.insert(QString::number(id), page);
        }
        OrderedJsonObject query;
        query.insert(QStringLiteral("pages"), pageMap);
        OrderedJsonObject body;
        body.insert(QStringLiteral("batchcomplete"), QString())
            .insert(QStringLiteral("continue"),
                    QJsonObject{{QStringLiteral("gsroffset"), 8},
                                {QStringLiteral("continue"), QStringLiteral("gsroffset||")}})
            .insert(QStringLiteral("query"), query);
        Reply r;
        r.body = body.toJson();
        return r;
    }

    /// A picture file: a "photo" (a sky, a hill and a sun, in JPEG) or a "diagram" (labelled
    /// boxes and arrows on white, in PNG) of the given size and format ("JPEG", "PNG", "TIFF").
    static QByteArray picture(const char *format, QSize size, bool diagram, QColor tint = Qt::blue)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (diagram) {
            image.fill(Qt::white);
            p.setPen(QPen(Qt::black, 3));
            const int w = size.width(), h = size.height();
            const QRect left(w / 10, h / 3, w / 4, h / 3), right(w * 13 / 20, h / 3, w / 4, h / 3);
            p.setBrush(tint.lighter(170));
            p.drawRoundedRect(left, 12, 12);
            p.drawRoundedRect(right, 12, 12);
            p.drawLine(left.right(), h / 2, right.left(), h / 2);
            p.drawLine(right.left(), h / 2, right.left() - 16, h / 2 - 10);
            p.drawLine(right.left(), h / 2, right.left() - 16, h / 2 + 10);
            QFont font = p.font();
            font.setPixelSize(qMax(12, h / 14));
            p.setFont(font);
            p.drawText(left, Qt::AlignCenter, QStringLiteral("Glucose"));
            p.drawText(right, Qt::AlignCenter, QStringLiteral("ATP"));
        } else {
            QLinearGradient sky(0, 0, 0, size.height());
            sky.setColorAt(0, tint.lighter(160));
            sky.setColorAt(1, QColor(250, 220, 180));
            p.fillRect(image.rect(), sky);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 200, 60));
            p.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.height() / 9,
                          size.height() / 9);
            p.setBrush(QColor(70, 110, 60));
            p.drawEllipse(QRect(-size.width() / 4, size.height() * 3 / 5, size.width() * 3 / 2,
                                size.height()));
        }
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, 85);
        return bytes;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        m_buffers.remove(socket);
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        const QUrl target(QString::fromLatin1(start.value(1)));
        CommonsRequest request;
        request.path = target.path();
        const QList<QByteArray> pairs = target.query(QUrl::FullyEncoded).toLatin1().split('&');
        for (const QByteArray &pair : pairs) {
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf('=');
            request.parameters.append(
                {QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                 QString::fromUtf8(
                     QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1)))});
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        m_requests.append(request);

        Reply reply;
        if (request.path == QStringLiteral("/w/api.php")) {
            reply = m_answers.value(request.parameter(QStringLiteral("gsrsearch")),
                                    Reply{200, QByteArray(R"({"batchcomplete":""})")});
        } else if (request.path.startsWith(QStringLiteral("/files/")) &&
                   m_files.contains(request.path.mid(7))) {
            const auto &[bytes, type] = m_files.value(request.path.mid(7));
            reply = Reply{200, bytes, type};
        } else {
            reply = Reply{404, QByteArray("not found"), "text/plain"};
        }
        if (reply.hang)
            return;
        const QPointer<QTcpSocket> guard(socket);
        auto send = [guard, reply] {
            if (!guard)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stand-in\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            guard->write(out);
            guard->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, send);
        else
            send();
    }

    QTcpServer m_server;
    QHash<QString, Reply> m_answers;
    QHash<QString, std::pair<QByteArray, QByteArray>> m_files;
    QList<CommonsRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
