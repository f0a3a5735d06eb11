#include "devices_controller.h"

using namespace Qt::StringLiterals;

DevicesController::DevicesController(QObject *parent) : QObject(parent) {}

void DevicesController::setState(AppState *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

QString DevicesController::iconFor(const QString &platform)
{
    const QString p = platform.toLower();
    if (p.contains(u"windows"_s) || p.contains(u"mac"_s) || p.contains(u"linux"_s))
        return u"desktop"_s;
    if (p.contains(u"android"_s) || p.contains(u"iphone"_s))
        return u"phone"_s;
    if (p.contains(u"browser"_s))
        return u"globe"_s;
    return u"devices"_s;
}

QVariantList DevicesController::devices() const
{
    QVariantList out;
    if (!m_devices)
        return out;
    const QDateTime now = QDateTime::currentDateTime();
    for (const UserDevice &device : *m_devices)
        out.append(QVariantMap{{u"id"_s, device.id},
                               {u"label"_s, device.label},
                               {u"icon"_s, u"qrc:/icons/%1.svg"_s.arg(iconFor(device.platform))},
                               {u"lastSeen"_s, device.lastSeenLabel(now)},
                               {u"isThisDevice"_s, device.isThisDevice}});
    return out;
}

void DevicesController::load()
{
    loadAsync();
}

QCoro::Task<void> DevicesController::loadAsync()
{
    if (!m_state)
        co_return;
    const QPointer<DevicesController> self(this);
    const QPointer<AppState> state = m_state;
    const quint64 generation = ++m_generation;
    const QString unavailable = state->t(u"devicesUnavailable"_s);
    m_error.clear();
    m_devices.reset();
    emit devicesChanged();
    QList<UserDevice> list;
    QString error;
    try {
        const QList<UserDevice> listed = co_await state->devices().list();
        list = listed;
    } catch (...) {
        error = unavailable;
    }
    if (!self || generation != m_generation) // closed, or a newer load runs
        co_return;
    m_devices = list;
    m_error = error;
    emit devicesChanged();
}

const UserDevice *DevicesController::deviceById(const QString &id) const
{
    if (!m_devices)
        return nullptr;
    for (const UserDevice &device : *m_devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

QString DevicesController::pendingText() const
{
    const UserDevice *device = deviceById(m_pendingId);
    if (!device || !m_state)
        return {};
    return m_state->tr(u"signOutDeviceBody"_s, {{u"name"_s, device->label}});
}

void DevicesController::setPending(const QString &id)
{
    if (m_pendingId == id)
        return;
    m_pendingId = id;
    emit pendingChanged();
}

void DevicesController::askRevoke(const QString &id)
{
    const UserDevice *device = deviceById(id);
    if (!device || device->isThisDevice)
        return;
    setPending(id);
}

void DevicesController::cancelRevoke()
{
    setPending({});
}

void DevicesController::confirmRevoke()
{
    confirmRevokeAsync();
}

QCoro::Task<void> DevicesController::confirmRevokeAsync()
{
    const UserDevice *device = deviceById(m_pendingId);
    if (!m_state || !device)
        co_return;
    const QPointer<DevicesController> self(this);
    const QPointer<AppState> state = m_state;
    const QString id = device->id;
    const QString label = device->label;
    setPending({});
    bool done = false;
    try {
        co_await state->devices().revoke(id);
        done = true;
    } catch (...) {
    }
    if (!self || !state)
        co_return;
    if (done) {
        if (m_devices) {
            m_devices->removeIf([&id](const UserDevice &d) { return d.id == id; });
            emit devicesChanged();
        }
        emit state->notice(state->tr(u"signOutDeviceDone"_s, {{u"name"_s, label}}));
    } else {
        emit state->notice(state->t(u"somethingFailed"_s));
    }
}
