#pragma once

#include "backend/backend_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <optional>

/// One installation where the account is signed in (a row of `user_devices`).
struct UserDevice
{
    QString id;
    QString label;
    QString platform;
    std::optional<QDateTime> lastSeen; // local time
    bool isThisDevice = false;

    static UserDevice fromRow(const QJsonObject &row, const QString &thisInstallId);
    /// "gerade aktiv", "vor 5 Min", "vor 3 Std", "gestern", "vor 4 Tagen" (German only).
    QString lastSeenLabel(const QDateTime &now) const;
};

/// This installation's identity and its report to the backend.
class DeviceService : public QObject
{
    Q_OBJECT

public:
    /// `preferences` keeps the install id and label; `hostName` is read from the system when
    /// not given.
    DeviceService(BackendClient &client, QSettings &preferences,
                  std::optional<QString> hostName = {}, QObject *parent = nullptr);

    /// The name of the platform this build runs on ("Linux-PC", "Windows-PC", "Mac").
    static QString platformLabel();

    QString installId();
    QString deviceLabel();

    /// True only when the backend reports this installation as signed out; never throws.
    QCoro::Task<bool> touch();
    QCoro::Task<QList<UserDevice>> list();
    QCoro::Task<void> revoke(QString deviceId);
    /// Deletes this installation's rows; failures are ignored.
    QCoro::Task<void> forgetThisDevice();

private:
    BackendClient &m_client;
    QSettings &m_preferences;
    std::optional<QString> m_hostName;
    QString m_installId;
};
