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
    qint64 maxUrlBytes = 32 * 1024;
    qint64 maxHeaderBytes = 64 * 1024; // request line and headers together
    int headerTimeoutSeconds = 20;
    int bodyTimeoutSeconds = 120;
    int keepAliveTimeoutSeconds = 60;
    int maxConnections = 4096; // also kept below the open-files limit
    int maxConnectionsPerAddress = 256;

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
    QString smtpCaFile;          // empty: the system's certificate authorities
    int smtpTimeoutSeconds = 30; // one whole SMTP delivery, connection to QUIT

    bool profilesLearningColumns = true;
    // Empty: the SQLite file in the data directory. Otherwise a postgresql:// address that
    // several instances may share; the password comes from it or from the environment.
    QString databaseUrl;
    QString databasePassword; // never logged
    int databaseRetryMaxSeconds = 30;

    // The AI provider behind the server functions: any OpenAI-compatible endpoint. An empty
    // base URL means no provider; the functions then answer with a clear error.
    QString aiBaseUrl;
    QString aiApiKey; // never logged, never part of a reply
    int aiTimeoutSeconds = 120;
    int aiParallelCalls = 64; // provider calls in flight at once, for everyone together
    QString aiAutoModel = QStringLiteral("google/gemini-2.5-flash-lite");
    QString aiSupportModel; // empty: the auto model
    QString aiSpeechModel;  // empty: espeak-ng on this machine
    QString aiSpeechVoice = QStringLiteral("onyx");
    QString aiTranscriptionModel = QStringLiteral("whisper-1");
    QString espeakPath = QStringLiteral("espeak-ng");
    int speechTimeoutSeconds = 20;
    int aiRequestsPerMinute = 30;   // per user, orchestra and support together; 0 = no limit
    qint64 aiTokensPerDay = 200000; // per user and UTC day; 0 = no limit
    qint64 functionBodyBytes = 8 * 1024 * 1024;

    /// The model the support function asks.
    QString supportModel() const { return aiSupportModel.isEmpty() ? aiAutoModel : aiSupportModel; }

    QString databasePath() const;
    /// The database's address as it may be shown: without a password.
    QString databaseUrlShown() const;
    QString outboxDir() const;
    QString settingsPath() const;

    /// Creates the directory and missing files; returns an error text or an empty text.
    static QString load(const QString &dataDir, BackendConfig &config);
    /// Parses "host:port" (IPv6 in brackets); returns false when it is not one.
    static bool parseListen(const QString &text, QHostAddress &address, quint16 &port);
};
