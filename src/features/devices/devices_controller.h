#pragma once

#include "app_state.h"
#include "device_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The installations where the account is signed in, and signing one of the others out.
class DevicesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    /// True until the first answer and while reloading.
    Q_PROPERTY(bool loading READ loading NOTIFY devicesChanged)
    /// One entry per device in list order: `id`, `label`, `icon` (a resource URL), `lastSeen`,
    /// `isThisDevice`.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QString error READ error NOTIFY devicesChanged)
    /// The device waiting for the learner's confirmation ("" for none) and the question.
    Q_PROPERTY(QString pendingId READ pendingId NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY pendingChanged)

public:
    explicit DevicesController(QObject *parent = nullptr);

    AppState *state() const { return m_state; }
    void setState(AppState *state);

    bool loading() const { return !m_devices.has_value(); }
    QVariantList devices() const;
    QString error() const { return m_error; }
    QString pendingId() const { return m_pendingId; }
    QString pendingText() const;

    /// The icon's name for a platform text: "desktop", "phone", "globe" or "devices".
    static QString iconFor(const QString &platform);

    Q_INVOKABLE void load();
    /// Asks before signing a device out; nothing for this installation or an unknown id.
    Q_INVOKABLE void askRevoke(const QString &id);
    Q_INVOKABLE void cancelRevoke();
    /// Signs the asked-about device out; the outcome is told as a notice of the state.
    Q_INVOKABLE void confirmRevoke();

    QCoro::Task<void> loadAsync();
    QCoro::Task<void> confirmRevokeAsync();

signals:
    void stateChanged();
    void devicesChanged();
    void pendingChanged();

private:
    const UserDevice *deviceById(const QString &id) const;
    void setPending(const QString &id);

    QPointer<AppState> m_state;
    std::optional<QList<UserDevice>> m_devices;
    QString m_error;
    QString m_pendingId;
    quint64 m_generation = 0;
};
