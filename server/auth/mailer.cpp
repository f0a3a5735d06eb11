#include "mailer.h"

#include "crypto.h"

#include <QCoroIODevice>
#include <QCoroNetwork>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSslSocket>
#include <QTextStream>
#include <memory>

Mailer::Mailer(const BackendConfig &config) : m_config(config) {}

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

QCoro::Task<bool> encrypted(QSslSocket *socket)
{
    if (socket->isEncrypted())
        co_return true;
    const auto done = co_await qCoro(socket, &QSslSocket::encrypted, std::chrono::seconds(15));
    co_return done.has_value();
}

// Reads one SMTP reply (possibly several lines) and returns its code, 0 on failure.
QCoro::Task<int> readReply(QSslSocket *socket)
{
    for (;;) {
        while (!socket->canReadLine()) {
            const bool ready = co_await qCoro(socket).waitForReadyRead(15000);
            if (!ready)
                co_return 0;
        }
        const QByteArray line = socket->readLine();
        if (line.size() < 4)
            co_return 0;
        if (line[3] == ' ')
            co_return line.left(3).toInt();
    }
}

QCoro::Task<bool> command(QSslSocket *socket, const QByteArray &line, int expected)
{
    socket->write(line + "\r\n");
    const int code = co_await readReply(socket);
    co_return code == expected;
}

} // namespace

QCoro::Task<bool> Mailer::sendSmtp(QString to, QByteArray message)
{
    // Each await's result goes into a variable first: GCC 12 mishandles a co_await used
    // directly as a condition.
    auto socket = std::make_unique<QSslSocket>();
    QSslSocket *s = socket.get();
    const bool implicitTls = m_config.smtpPort == 465;
    bool ok = false;
    if (implicitTls) {
        s->connectToHostEncrypted(m_config.smtpHost, m_config.smtpPort);
        ok = co_await encrypted(s);
    } else {
        s->connectToHost(m_config.smtpHost, m_config.smtpPort);
        ok = co_await qCoro(s).waitForConnected(15000);
    }
    if (!ok)
        co_return false;
    const int greeting = co_await readReply(s);
    if (greeting != 220)
        co_return false;
    ok = co_await command(s, "EHLO morvik-backend", 250);
    if (!ok)
        co_return false;
    if (!implicitTls && m_config.smtpStartTls) {
        ok = co_await command(s, "STARTTLS", 220);
        if (!ok)
            co_return false;
        s->startClientEncryption();
        ok = co_await encrypted(s);
        if (!ok)
            co_return false;
        ok = co_await command(s, "EHLO morvik-backend", 250);
        if (!ok)
            co_return false;
    }
    if (!m_config.smtpUser.isEmpty()) {
        const QByteArray plain = QByteArray(1, '\0') + m_config.smtpUser.toUtf8() +
                                 QByteArray(1, '\0') + m_config.smtpPassword.toUtf8();
        ok = co_await command(s, "AUTH PLAIN " + plain.toBase64(), 235);
        if (!ok)
            co_return false;
    }
    const QString from = m_config.smtpFrom.isEmpty() ? m_config.smtpUser : m_config.smtpFrom;
    ok = co_await command(s, "MAIL FROM:<" + from.toUtf8() + ">", 250);
    if (!ok)
        co_return false;
    ok = co_await command(s, "RCPT TO:<" + to.toUtf8() + ">", 250);
    if (!ok)
        co_return false;
    ok = co_await command(s, "DATA", 354);
    if (!ok)
        co_return false;
    // Dot-stuffing: a line starting with "." gets another one.
    QByteArray data = message;
    data.replace("\r\n.", "\r\n..");
    ok = co_await command(s, data + "\r\n.", 250);
    if (!ok)
        co_return false;
    co_await command(s, "QUIT", 221);
    co_return true;
}
