/*
 * Loads the backend's settings from its data directory and creates what is missing there. Loading
 * first closes the directory to other users, then reads the INI file key by key, writing defaults
 * back, and lets some passwords and keys be overridden from the environment. Limits are checked
 * near the end, before the file is flushed. The file paths are all derived from the data
 * directory, so that must be set before any of them is used. Errors travel back as text, with an
 * empty text meaning success.
 */
#include "config.h"

#include "crypto.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

QString BackendConfig::databasePath() const
{
    return dataDir + QStringLiteral("/morvik.sqlite");
}

// Used in load's error text as well, so a mistyped address can be reported without its password.
QString BackendConfig::databaseUrlShown() const
{
    return QUrl(databaseUrl).toString(QUrl::RemovePassword);
}

QString BackendConfig::outboxDir() const
{
    return dataDir + QStringLiteral("/outbox");
}

QString BackendConfig::settingsPath() const
{
    return dataDir + QStringLiteral("/settings.ini");
}

// Writes address and port only once both parts have parsed, so a false return leaves the caller's
// values as they were. Port 0 is accepted.
bool BackendConfig::parseListen(const QString &text, QHostAddress &address, quint16 &port)
{
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits at 5 into "[::1]" and "8080", and the brackets are then cut to leave "::1". A colon
    // at 0 means an empty host and is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return false;
    QHostAddress parsed;
    // setAddress takes numeric addresses only and looks up no names, so localhost is mapped by
    // hand, to the IPv4 loopback address.
    if (host == QLatin1String("localhost"))
        parsed = QHostAddress::LocalHost;
    else if (!parsed.setAddress(host))
        return false;
    address = parsed;
    port = quint16(p);
    return true;
}

namespace {

// Failure shows only in *error, which is left untouched on success. A secret that is too short or
// could not be saved is still returned, so the caller must look at the error before using the
// result.
QByteArray readOrCreateSecret(const QString &path, QString *error)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(path);
            return {};
        }
        // Trimming removes the newline that is written after a new secret, so the first start and
        // later starts work with the same bytes.
        const QByteArray secret = file.readAll().trimmed();
        if (secret.size() < 32)
            *error = QStringLiteral("%1 is too short").arg(path);
        return secret;
    }
    // Hex doubles the length: 48 random bytes become 96 characters, well above the minimum of 32
    // checked when the file is read back.
    const QByteArray secret = Crypto::randomBytes(48).toHex();
    if (!Crypto::writePrivateFile(path, secret + '\n'))
        *error = QStringLiteral("cannot write %1").arg(path);
    return secret;
}

QStringList list(const QSettings &s, const char *key)
{
    QStringList out;
    // Splitting an empty text gives one empty piece; dropping blank pieces makes an unset key an
    // empty list rather than a list with one empty entry.
    for (const QString &item : s.value(QLatin1String(key)).toString().split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty())
            out.append(item.trimmed());
    }
    return out;
}

// Files left readable by others (by an older version, a copy, a restore) are narrowed to the
// owner before anything is served.
void narrowToOwner(const QString &dir)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Changing permissions through a symbolic link would alter its target, which may lie
        // outside the data directory. Entries that are already narrow are skipped, so the message
        // below appears only for real changes.
        if (info.isSymLink() || !(info.permissions() & others))
            continue;
        // A directory needs its execute bit to be entered, a file here does not: a directory at
        // 0755 becomes 0700, a file at 0644 becomes 0600.
        const auto owner =
            info.isDir() ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (QFile::setPermissions(info.filePath(), owner)) {
            static QTextStream err(stderr);
            err << "morvik-backend: " << info.filePath() << " was open to others; now owner-only\n";
            err.flush();
        }
    }
}

} // namespace

// Returns at the first problem, which leaves the config partly filled; callers must not use it
// after a non-empty result. The fallbacks are mostly the values already in the config, so a
// freshly constructed one supplies the defaults from its member initialisers.
QString BackendConfig::load(const QString &dir, BackendConfig &c)
{
    QDir().mkpath(dir);
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Made absolute so that the paths built from it still hold if the working directory changes
    // later.
    c.dataDir = QDir(dir).absolutePath();
    narrowToOwner(c.dataDir);

    const bool fresh = !QFile::exists(c.settingsPath());
    // The empty file is created owner-only before QSettings opens it, because passwords and keys
    // may be written into it.
    if (fresh && !Crypto::writePrivateFile(c.settingsPath(), {}))
        return QStringLiteral("cannot write %1").arg(c.settingsPath());
    QSettings s(c.settingsPath(), QSettings::IniFormat);

    // Every setting is written back with its value, so the file documents what is in force.
    auto value = [&s](const char *key, const QVariant &fallback) {
        const QString k = QLatin1String(key);
        // A key that exists is left alone even when its value is empty. A default changed in the
        // code therefore does not reach a settings file that already holds the key.
        if (!s.contains(k))
            s.setValue(k, fallback);
        return s.value(k);
    };

    const QString listen = value("server/listen", QStringLiteral("127.0.0.1:54321")).toString();
    if (!parseListen(listen, c.listenAddress, c.listenPort))
        return QStringLiteral("server/listen is not host:port: %1").arg(listen);
    c.publicUrl = value("server/public_url", QString()).toString();
    // Called only for its side effect of putting the key into the file; the list is read
    // separately on the next line.
    value("server/cors_origins", QString());
    c.corsOrigins = list(s, "server/cors_origins");
    c.maxBodyBytes = value("server/max_body_bytes", c.maxBodyBytes).toLongLong();
    c.maxUrlBytes = value("server/max_url_bytes", c.maxUrlBytes).toLongLong();
    c.maxHeaderBytes = value("server/max_header_bytes", c.maxHeaderBytes).toLongLong();
    c.headerTimeoutSeconds = value("server/header_timeout_seconds", c.headerTimeoutSeconds).toInt();
    c.bodyTimeoutSeconds = value("server/body_timeout_seconds", c.bodyTimeoutSeconds).toInt();
    c.keepAliveTimeoutSeconds =
        value("server/keep_alive_timeout_seconds", c.keepAliveTimeoutSeconds).toInt();
    c.maxConnections = value("server/max_connections", c.maxConnections).toInt();
    c.maxConnectionsPerAddress =
        value("server/max_connections_per_address", c.maxConnectionsPerAddress).toInt();

    c.publishableKey = value("auth/publishable_key", QString()).toString();
    // The call above has already stored an empty text for a missing key, so the generated key must
    // be written explicitly. Without that, each start would hand out a different one.
    if (c.publishableKey.isEmpty()) {
        c.publishableKey = QStringLiteral("mk_publishable_") + Crypto::randomToken(24);
        s.setValue(QStringLiteral("auth/publishable_key"), c.publishableKey);
    }
    // Instances that share a database share the secret too: then it is a setting, else a
    // file of its own in the data directory.
    c.jwtSecret = value("auth/jwt_secret", QString()).toString().trimmed().toUtf8();
    // The setting wins over the file. The jwt_secret file is read or created only while the
    // setting is blank, and both routes refuse fewer than 32 bytes.
    if (c.jwtSecret.isEmpty()) {
        QString error;
        c.jwtSecret = readOrCreateSecret(c.dataDir + QStringLiteral("/jwt_secret"), &error);
        if (!error.isEmpty())
            return error;
    } else if (c.jwtSecret.size() < 32) {
        return QStringLiteral("auth/jwt_secret is too short: at least 32 characters");
    }
    c.jwtExpirySeconds = value("auth/jwt_expiry_seconds", c.jwtExpirySeconds).toInt();
    c.refreshReuseSeconds = value("auth/refresh_reuse_seconds", c.refreshReuseSeconds).toInt();
    c.recoveryExpirySeconds =
        value("auth/recovery_expiry_seconds", c.recoveryExpirySeconds).toInt();
    c.signInPerAddress = value("auth/sign_in_attempts_per_address", c.signInPerAddress).toInt();
    c.signInPerAccount = value("auth/sign_in_failures_per_account", c.signInPerAccount).toInt();
    c.signUpPerAddress = value("auth/sign_ups_per_address", c.signUpPerAddress).toInt();
    c.rateWindowSeconds = value("auth/rate_window_seconds", c.rateWindowSeconds).toInt();
    c.recoverIntervalSeconds =
        value("auth/recover_interval_seconds", c.recoverIntervalSeconds).toInt();
    value("auth/redirect_allow_list", QString());
    c.redirectAllowList = list(s, "auth/redirect_allow_list");

    c.smtpHost = value("smtp/host", QString()).toString();
    c.smtpPort = quint16(value("smtp/port", c.smtpPort).toUInt());
    c.smtpUser = value("smtp/user", QString()).toString();
    c.smtpPassword = value("smtp/password", QString()).toString();
    c.smtpFrom = value("smtp/from", QString()).toString();
    c.smtpStartTls = value("smtp/starttls", c.smtpStartTls).toBool();
    c.smtpCaFile = value("smtp/ca_file", QString()).toString();
    // Zero, negative or unreadable values become 1 second, since libcurl takes a timeout of 0 as
    // no limit on the transfer.
    c.smtpTimeoutSeconds = qMax(1, value("smtp/timeout_seconds", c.smtpTimeoutSeconds).toInt());
    // The SMTP password may also come from the environment, so it need not sit in a file.
    if (qEnvironmentVariableIsSet("MORVIK_SMTP_PASSWORD"))
        c.smtpPassword = qEnvironmentVariable("MORVIK_SMTP_PASSWORD");

    c.profilesLearningColumns =
        value("database/profiles_learning_columns", c.profilesLearningColumns).toBool();
    c.databaseUrl = value("database/url", QString()).toString().trimmed();
    c.databaseRetryMaxSeconds =
        value("database/retry_max_seconds", c.databaseRetryMaxSeconds).toInt();
    if (!c.databaseUrl.isEmpty()) {
        // Strict mode rejects a malformed address instead of letting QUrl repair it into something
        // the user did not write.
        const QUrl url(c.databaseUrl, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") &&
                               url.scheme() != QLatin1String("postgres")))
            return QStringLiteral("database/url is not a postgresql://user@host:port/database "
                                  "address: %1")
                .arg(c.databaseUrlShown());
        // Percent escapes are undone here: "p%40ss" in the address gives the password "p@ss".
        c.databasePassword = url.password(QUrl::FullyDecoded);
    }
    // The password may also come from the environment, so it need not sit in a file.
    if (qEnvironmentVariableIsSet("MORVIK_DATABASE_PASSWORD"))
        c.databasePassword = qEnvironmentVariable("MORVIK_DATABASE_PASSWORD");

    c.aiBaseUrl = value("ai/base_url", QString()).toString().trimmed();
    while (c.aiBaseUrl.endsWith(QLatin1Char('/')))
        c.aiBaseUrl.chop(1);
    c.aiApiKey = value("ai/api_key", QString()).toString().trimmed();
    // The key may also come from the environment, so it need not sit in a file.
    if (qEnvironmentVariableIsSet("MORVIK_AI_API_KEY"))
        c.aiApiKey = qEnvironmentVariable("MORVIK_AI_API_KEY").trimmed();
    c.aiTimeoutSeconds = value("ai/timeout_seconds", c.aiTimeoutSeconds).toInt();
    c.aiParallelCalls = value("ai/parallel_calls", c.aiParallelCalls).toInt();
    c.aiAutoModel = value("ai/auto_model", c.aiAutoModel).toString().trimmed();
    c.aiSupportModel = value("ai/support_model", QString()).toString().trimmed();
    c.aiSpeechModel = value("ai/speech_model", QString()).toString().trimmed();
    c.aiSpeechVoice = value("ai/speech_voice", c.aiSpeechVoice).toString().trimmed();
    c.aiTranscriptionModel =
        value("ai/transcription_model", c.aiTranscriptionModel).toString().trimmed();
    c.espeakPath = value("speech/espeak_path", c.espeakPath).toString().trimmed();
    c.speechTimeoutSeconds = value("speech/timeout_seconds", c.speechTimeoutSeconds).toInt();
    c.aiRequestsPerMinute = value("limits/ai_requests_per_minute", c.aiRequestsPerMinute).toInt();
    c.aiTokensPerDay = value("limits/ai_tokens_per_day", c.aiTokensPerDay).toLongLong();
    c.functionBodyBytes = value("limits/function_body_bytes", c.functionBodyBytes).toLongLong();
    // The first pair sets the element type, with a 64-bit number, and the int settings are widened
    // to match it. Text that is not a number was read as 0, so it is refused here too. The AI
    // request and token limits are not in the list because 0 means no limit for them.
    for (const auto &[key, number] :
         {std::pair{"server/max_url_bytes", c.maxUrlBytes},
          {"server/max_header_bytes", c.maxHeaderBytes},
          {"server/header_timeout_seconds", qint64(c.headerTimeoutSeconds)},
          {"server/body_timeout_seconds", qint64(c.bodyTimeoutSeconds)},
          {"server/keep_alive_timeout_seconds", qint64(c.keepAliveTimeoutSeconds)},
          {"server/max_connections", qint64(c.maxConnections)},
          {"server/max_connections_per_address", qint64(c.maxConnectionsPerAddress)},
          {"ai/parallel_calls", qint64(c.aiParallelCalls)},
          {"database/retry_max_seconds", qint64(c.databaseRetryMaxSeconds)}}) {
        if (number <= 0)
            return QStringLiteral("%1 must be positive").arg(QLatin1String(key));
    }
    if (c.aiTimeoutSeconds <= 0)
        return QStringLiteral("ai/timeout_seconds must be positive");
    if (c.speechTimeoutSeconds <= 0)
        return QStringLiteral("speech/timeout_seconds must be positive");

    // Forces the write now, so that status() below can report a failure to save. The permissions
    // are set afterwards to cover the file as the write left it.
    s.sync();
    QFile::setPermissions(c.settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (s.status() != QSettings::NoError)
        return QStringLiteral("cannot write %1").arg(c.settingsPath());
    return {};
}
