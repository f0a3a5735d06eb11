#include "mailer.h"

#include "crypto.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QUrl>
#include <QtConcurrent>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

Mailer::Mailer(const BackendConfig &config) : m_config(config)
{
    // Once per process, before any transfer starts on another thread.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_pool.setMaxThreadCount(4);
}

QByteArray Mailer::compose(const QString &to, const QString &subject, const QString &body) const
{
    const QString from =
        m_config.smtpFrom.isEmpty() ? QStringLiteral("morvik@localhost") : m_config.smtpFrom;
    const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
    QByteArray out;
    out += "From: " + from.toUtf8() + "\r\n";
    out += "To: " + to.toUtf8() + "\r\n";
    out += "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    out += "Date: " + date.toUtf8() + "\r\n";
    out += "Message-ID: <" + Crypto::randomToken(12).toUtf8() + "@morvik>\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray encoded = body.toUtf8().toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

bool Mailer::writeToOutbox(const QByteArray &message) const
{
    const QString dir = m_config.outboxDir();
    QDir().mkpath(dir);
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString name =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
        QLatin1Char('-') + Crypto::randomToken(4) + QStringLiteral(".eml");
    return Crypto::writePrivateFile(dir + QLatin1Char('/') + name, message);
}

QCoro::Task<bool> Mailer::send(QString to, QString subject, QString body)
{
    // Header injection: a recipient with line breaks is not a recipient.
    if (to.contains(QLatin1Char('\r')) || to.contains(QLatin1Char('\n')))
        co_return false;
    const QByteArray message = compose(to, subject, body);
    if (m_config.smtpHost.isEmpty())
        co_return writeToOutbox(message);
    co_return co_await sendSmtp(to, message);
}

namespace {

// Everything one delivery needs, copied: the transfer runs on a worker thread.
struct SmtpJob
{
    QByteArray url;
    QByteArray caFile;
    QByteArray user;
    QByteArray password; // never logged
    QByteArray from;
    QByteArray to;
    bool requireTls = true;
    long timeoutSeconds = 30;
    QByteArray message;
};

struct Upload
{
    const QByteArray *data;
    qsizetype sent = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t n = qMin<size_t>(size * count, size_t(upload->data->size() - upload->sent));
    std::memcpy(buffer, upload->data->constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

// Runs one SMTP delivery to the end; empty on success, else why it failed (no credentials).
QString deliver(const SmtpJob &job)
{
    char error[CURL_ERROR_SIZE] = {}; // outlives the handle that writes into it
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("libcurl could not start");
    CURL *c = curl.get();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(
        curl_slist_append(nullptr, ("<" + job.to + ">").constData()), &curl_slist_free_all);
    Upload upload{&job.message};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // other threads: no SIGALRM for timeouts
    curl_easy_setopt(c, CURLOPT_URL, job.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, job.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, job.timeoutSeconds);
    // Never in the clear when TLS is asked for: no STARTTLS offered means no mail.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(job.requireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!job.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, job.caFile.constData());
    if (!job.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, job.user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, job.password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + job.from + ">").constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(job.message.size()));
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return {};
    return QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
}

void logFailure(const QString &host, const QString &reason)
{
    // Host and libcurl's reason only: no credentials, no recipient, no link.
    static QTextStream err(stderr);
    err << "mail via " << host << " not sent: " << reason << '\n';
    err.flush();
}

} // namespace

QCoro::Task<bool> Mailer::sendSmtp(QString to, QByteArray message)
{
    // Port 465 is TLS from the first byte; elsewhere STARTTLS when asked for.
    const bool implicitTls = m_config.smtpPort == 465;
    QUrl url;
    url.setScheme(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_config.smtpHost);
    url.setPort(m_config.smtpPort);
    url.setPath(QStringLiteral("/morvik-backend")); // the name given in EHLO
    SmtpJob job;
    job.url = url.toEncoded();
    job.caFile = QFile::encodeName(m_config.smtpCaFile);
    job.user = m_config.smtpUser.toUtf8();
    job.password = m_config.smtpPassword.toUtf8();
    job.from = (m_config.smtpFrom.isEmpty() ? m_config.smtpUser : m_config.smtpFrom).toUtf8();
    job.to = to.toUtf8();
    job.requireTls = !implicitTls && m_config.smtpStartTls;
    job.timeoutSeconds = m_config.smtpTimeoutSeconds;
    job.message = message;
    const QString host = m_config.smtpHost;
    // The job goes in as an argument, not a lambda capture: GCC 12 destroys a capture moved
    // inside a coroutine twice.
    QFuture<QString> transfer = QtConcurrent::run(&m_pool, &deliver, job);
    const QString failure = co_await transfer;
    if (failure.isEmpty())
        co_return true;
    logFailure(host, failure);
    co_return false;
}
