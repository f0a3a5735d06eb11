#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

/// Everything the backend reads from its data directory: the settings file (created with
/// defaults on first start), the token signing secret and the publishable key.
struct BackendConfig
{
    QString dataDir;

    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 listenPort = 54321;
    QString publicUrl; // base of links in mails; derived from the listen address when empty
    QStringList corsOrigins;
    qint64 maxBodyBytes = 10 * 1024 * 1024;

    QString publishableKey;
    QByteArray jwtSecret;
    int jwtExpirySeconds = 3600;
    int refreshReuseSeconds = 10;
    int recoveryExpirySeconds = 3600;
    int pkceExpirySeconds = 300;
    int signInPerAddress = 30; // attempts per window from one address
    int signInPerAccount = 10; // failed attempts per window for one e-mail
    int signUpPerAddress = 30;
    int rateWindowSeconds = 300;
    int recoverIntervalSeconds = 60;
    QStringList redirectAllowList;

    QString smtpHost;
    quint16 smtpPort = 587;
    QString smtpUser;
    QString smtpPassword;
    QString smtpFrom;
    bool smtpStartTls = true;

    bool profilesLearningColumns = true;

    QString databasePath() const;
    QString outboxDir() const;
    QString settingsPath() const;

    /// Creates the directory and missing files; returns an error text or an empty text.
    static QString load(const QString &dataDir, BackendConfig &config);
    /// Parses "host:port" (IPv6 in brackets); returns false when it is not one.
    static bool parseListen(const QString &text, QHostAddress &address, quint16 &port);
};
