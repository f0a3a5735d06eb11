#pragma once

// Starts a real morvik-backend on a free loopback port with a fresh data directory, and speaks
// HTTP to it. Shared by every test that needs the backend.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

struct HttpReply
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

class Backend
{
public:
    /// `settings` are written into settings.ini before the first start ("group/key" = value).
    explicit Backend(const QVariantMap &settings = {}, const QString &dataDir = {})
    {
        if (dataDir.isEmpty()) {
            m_tmp = std::make_unique<QTemporaryDir>();
            m_dataDir = m_tmp->path();
        } else {
            m_dataDir = dataDir;
        }
        if (!settings.isEmpty()) {
            QSettings s(m_dataDir + QStringLiteral("/settings.ini"), QSettings::IniFormat);
            for (auto it = settings.begin(); it != settings.end(); ++it)
                s.setValue(it.key(), it.value());
        }
    }
    ~Backend() { stop(); }

    static QString executable() { return QStringLiteral(MORVIK_BACKEND_EXE); }

    bool start()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(executable(), {QStringLiteral("--data-dir"), m_dataDir,
                                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (!m_process->waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.contains('\n')) {
            if (!m_process->waitForReadyRead(10000))
                return false;
            line += m_process->readAllStandardOutput();
        }
        const qsizetype at = line.indexOf("http://");
        if (at < 0)
            return false;
        m_url = QString::fromLatin1(line.mid(at).trimmed());
        QProcess key;
        key.start(executable(), {QStringLiteral("--data-dir"), m_dataDir,
                                 QStringLiteral("--show-publishable-key")});
        key.waitForFinished(10000);
        m_key = QString::fromLatin1(key.readAllStandardOutput().trimmed());
        return !m_key.isEmpty();
    }

    /// Stops with SIGTERM and returns the exit code (-1 when it did not stop by itself).
    int stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return m_process ? m_process->exitCode() : 0;
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished();
            return -1;
        }
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    QString url() const { return m_url; }
    quint16 port() const { return quint16(QUrl(m_url).port()); }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    QString key() const { return m_key; }
    QString dataDir() const { return m_dataDir; }
    QByteArray stderrText() { return m_process ? m_process->readAllStandardError() : QByteArray(); }

    /// One request. `token` empty: the publishable key is the bearer, as clients do signed out.
    HttpReply request(const QByteArray &method, const QString &path, const QByteArray &body = {},
                      const QString &token = {},
                      const QList<std::pair<QByteArray, QByteArray>> &headers = {},
                      bool withKey = true)
    {
        QNetworkRequest req(QUrl(m_url + path));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        if (withKey)
            req.setRawHeader("apikey", m_key.toLatin1());
        req.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token).toLatin1());
        if (!body.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        QNetworkReply *reply = m_net.sendCustomRequest(req, method, body);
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
        return request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token,
                       headers);
    }

    /// Signs up and returns the session object.
    QJsonObject signUp(const QString &email, const QString &password = QStringLiteral("secret-1"))
    {
        return json("POST", QStringLiteral("/auth/v1/signup"),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
            .object();
    }

    /// The newest mail in the outbox.
    QByteArray lastMail() const
    {
        QDir outbox(m_dataDir + QStringLiteral("/outbox"));
        const QStringList files =
            outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            return {};
        QFile f(outbox.filePath(files.last()));
        f.open(QIODevice::ReadOnly);
        const QByteArray mail = f.readAll();
        const qsizetype bodyStart = mail.indexOf("\r\n\r\n");
        return QByteArray::fromBase64(mail.mid(bodyStart + 4).replace("\r\n", ""));
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QString m_url;
    QString m_key;
    QNetworkAccessManager m_net;
};
