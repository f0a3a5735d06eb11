/*
 * Gives this installation a random id and a readable label, both kept in the preferences, and uses
 * them to report to the backend and to find its own rows in `user_devices`. touch(), list() and
 * forgetThisDevice() all go through installId(), so whichever runs first creates the id. revoke()
 * only stamps a row with a time, after which list() leaves it out, whereas forgetThisDevice()
 * deletes rows. Backend failures in list() and revoke() reach the caller.
 */
#include "device_service.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kInstallKey = u"morvik_install_id"_s;
const QString kLabelKey = u"morvik_device_label"_s;
} // namespace

UserDevice UserDevice::fromRow(const QJsonObject &row, const QString &thisInstallId)
{
    UserDevice d;
    // Going through QVariant accepts a numeric id as well as a text one; QJsonValue::toString()
    // alone would give an empty string for a number.
    d.id = row.value(u"id"_s).toVariant().toString();
    const QJsonValue label = row.value(u"label"_s);
    d.label = label.isString() ? label.toString() : u"Unbekanntes Gerät"_s;
    d.platform = row.value(u"platform"_s).toString();
    const QDateTime seen =
        QDateTime::fromString(row.value(u"last_seen"_s).toString(), Qt::ISODateWithMs);
    // A missing or unreadable time leaves `lastSeen` unset, and lastSeenLabel() then returns an
    // empty string.
    if (seen.isValid())
        d.lastSeen = seen.toLocalTime();
    const QString install = row.value(u"install_id"_s).toString();
    // The emptiness check keeps a row without an install id from matching an empty
    // `thisInstallId`.
    d.isThisDevice = !install.isEmpty() && install == thisInstallId;
    return d;
}

QString UserDevice::lastSeenLabel(const QDateTime &now) const
{
    if (!lastSeen)
        return {};
    // Divisions drop the remainder and days are spans of 24 hours, not calendar days: 7199 seconds
    // give "vor 1 Std", and 129600 (36 hours) give "gestern". A time ahead of `now` gives a
    // negative count and reads "gerade aktiv".
    const qint64 seconds = lastSeen->secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    const qint64 days = seconds / 86400;
    if (minutes < 2)
        return u"gerade aktiv"_s;
    if (minutes < 60)
        return u"vor %1 Min"_s.arg(minutes);
    if (hours < 24)
        return u"vor %1 Std"_s.arg(hours);
    if (days == 1)
        return u"gestern"_s;
    return u"vor %1 Tagen"_s.arg(days);
}

DeviceService::DeviceService(BackendClient &client, QSettings &preferences,
                             std::optional<QString> hostName, QObject *parent)
    : QObject(parent), m_client(client), m_preferences(preferences), m_hostName(std::move(hostName))
{}

QString DeviceService::platformLabel()
{
#if defined(Q_OS_WIN)
    return u"Windows-PC"_s;
#elif defined(Q_OS_MACOS)
    return u"Mac"_s;
#else
    return u"Linux-PC"_s;
#endif
}

QString DeviceService::installId()
{
    if (!m_installId.isEmpty())
        return m_installId;
    m_installId = m_preferences.value(kInstallKey).toString();
    if (m_installId.isEmpty()) {
        // Random, never derived from the hardware.
        QByteArray bytes(16, Qt::Uninitialized);
        // Four 32-bit values fill the 16 bytes exactly, giving 32 hex digits; buffer size and
        // count must change together.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
        m_installId = QString::fromLatin1(bytes.toHex());
        m_preferences.setValue(kInstallKey, m_installId);
        // Writes the id out at once instead of leaving it to QSettings, so that the next start
        // finds the same one.
        m_preferences.sync();
    }
    return m_installId;
}

QString DeviceService::deviceLabel()
{
    const QString stored = m_preferences.value(kLabelKey).toString();
    if (!stored.isEmpty())
        return stored;
    // The label is composed once and then read from the preferences, so a later change of host
    // name does not alter it. Host "werkstatt" on Linux gives "Linux-PC · werkstatt"; a blank host
    // leaves the platform name alone.
    const QString host = (m_hostName ? *m_hostName : QHostInfo::localHostName()).trimmed();
    const QString label = host.isEmpty() ? platformLabel() : platformLabel() + u" · "_s + host;
    m_preferences.setValue(kLabelKey, label);
    m_preferences.sync();
    return label;
}

QCoro::Task<bool> DeviceService::touch()
{
    const QJsonObject args{{u"p_install_id"_s, installId()},
                           {u"p_label"_s, deviceLabel()},
                           {u"p_platform"_s, platformLabel()},
                           {u"p_app_version"_s, QString()}};
    QJsonValue revoked;
    try {
        revoked = (co_await m_client.rpc(u"touch_device"_s, args)).toObject().value(u"revoked"_s);
    } catch (const BackendError &) {
        // A heartbeat that fails, the backend unreachable included, counts as "not revoked":
        // a learner is never signed out by a network failure.
        co_return false;
    }
    // Only a JSON true counts. An answer that is no object or lacks the field gives an undefined
    // value here, and so false.
    co_return revoked.isBool() && revoked.toBool();
}

QCoro::Task<QList<UserDevice>> DeviceService::list()
{
    const QJsonArray rows = co_await m_client.from(u"user_devices"_s)
                                .select(u"*"_s)
                                .isNull(u"revoked_at"_s)
                                .order(u"last_seen"_s, false)
                                .get();
    QList<UserDevice> out;
    const QString mine = installId();
    for (const QJsonValue &row : rows)
        out.append(UserDevice::fromRow(row.toObject(), mine));
    co_return out;
}

QCoro::Task<void> DeviceService::revoke(QString deviceId)
{
    const QJsonObject values{
        {u"revoked_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    co_await m_client.from(u"user_devices"_s).eq(u"id"_s, deviceId).update(values);
}

QCoro::Task<void> DeviceService::forgetThisDevice()
{
    try {
        co_await m_client.from(u"user_devices"_s).eq(u"install_id"_s, installId()).remove();
    } catch (const BackendError &) {
        // Signing out goes on: the row stays until the backend removes it.
    }
}
