#pragma once

#include "config.h"

#include <QCoroTask>
#include <QString>
#include <QThreadPool>

/// Sends the backend's mails: through SMTP (libcurl) when a host is configured, otherwise into
/// the owner-only `outbox/` folder of the data directory, one .eml file per mail.
class Mailer
{
public:
    explicit Mailer(const BackendConfig &config);

    QCoro::Task<bool> send(QString to, QString subject, QString body);

private:
    bool writeToOutbox(const QByteArray &message) const;
    QCoro::Task<bool> sendSmtp(QString to, QByteArray message);
    QByteArray compose(const QString &to, const QString &subject, const QString &body) const;

    const BackendConfig &m_config;
    // Its own threads: a slow mail server must not hold up the password hashing that runs on
    // the global pool.
    QThreadPool m_pool;
};
