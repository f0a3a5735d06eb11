#pragma once

#include "device_service.h"
#include "notices.h"
#include "page_controller.h"
#include "row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The installations where the account is signed in, and signing one of the others out.
class DevicesController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeviceService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)
    /// True until the first answer and while reloading.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// One row per device in list order: `deviceId`, `label`, `icon` (a resource URL), `lastSeen`,
    /// `isThisDevice`.
    Q_PROPERTY(RowListModel *devices READ devices CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// The device waiting for the learner's confirmation ("" for none) and the question.
    Q_PROPERTY(QString pendingId READ pendingId NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY pendingChanged)

public:
    explicit DevicesController(QObject *parent = nullptr);

    DeviceService *service() const { return m_service; }
    void setService(DeviceService *service);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);

    bool loading() const { return !m_devices.has_value(); }
    RowListModel *devices() { return &m_rows; }
    QString error() const { return m_error; }
    QString pendingId() const { return m_pendingId; }
    QString pendingText() const;

    /// The icon's name for a platform text: "desktop", "phone", "globe" or "devices".
    static QString iconFor(const QString &platform);

    Q_INVOKABLE void load();
    /// Asks before signing a device out; nothing for this installation or an unknown id.
    Q_INVOKABLE void askRevoke(const QString &id);
    Q_INVOKABLE void cancelRevoke();
    /// Signs the asked-about device out; the outcome is told as a notice.
    Q_INVOKABLE void confirmRevoke();

    QCoro::Task<void> loadAsync();
    QCoro::Task<void> confirmRevokeAsync();

signals:
    void serviceChanged();
    void noticesChanged();
    void loadingChanged();
    void errorChanged();
    void pendingChanged();

protected:
    void onLanguageChanged() override { emit pendingChanged(); }

private:
    const UserDevice *deviceById(const QString &id) const;
    void setPending(const QString &id);
    void setDevices(std::optional<QList<UserDevice>> devices, const QString &error);
    static QVariantMap rowOf(const UserDevice &device, const QDateTime &now);

    QPointer<DeviceService> m_service;
    QPointer<Notices> m_notices;
    std::optional<QList<UserDevice>> m_devices;
    QString m_error;
    RowListModel m_rows{{QStringLiteral("deviceId"), QStringLiteral("label"),
                         QStringLiteral("icon"), QStringLiteral("lastSeen"),
                         QStringLiteral("isThisDevice")},
                        QStringLiteral("deviceId")};
    QString m_pendingId;
    quint64 m_generation = 0;
};
