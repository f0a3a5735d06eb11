/*
 * Loads the signed-in devices, shows them as rows and signs one out after a question. m_devices
 * holds the truth: no value means loading, and m_rows mirrors it in the same order, so both have
 * to change together. A sign-out starts with askRevoke, which sets the pending id, and ends with
 * confirmRevoke or cancelRevoke. The page may close while a coroutine waits, so each checks a
 * guarded pointer to itself before it touches a member again.
 */
#include "devices_controller.h"

using namespace Qt::StringLiterals;

DevicesController::DevicesController(QObject *parent) : PageController(parent) {}

void DevicesController::setService(DeviceService *service)
{
    setPart(this, m_service, service, &DevicesController::serviceChanged);
}

void DevicesController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &DevicesController::noticesChanged);
}

QString DevicesController::iconFor(const QString &platform)
{
    const QString p = platform.toLower();
    // The first match wins, so "Browser on Windows" gives "desktop" and not "globe".
    if (p.contains(u"windows"_s) || p.contains(u"mac"_s) || p.contains(u"linux"_s))
        return u"desktop"_s;
    if (p.contains(u"android"_s) || p.contains(u"iphone"_s))
        return u"phone"_s;
    if (p.contains(u"browser"_s))
        return u"globe"_s;
    return u"devices"_s;
}

QVariantMap DevicesController::rowOf(const UserDevice &device, const QDateTime &now)
{
    return {{u"deviceId"_s, device.id},
            {u"label"_s, device.label},
            {u"icon"_s, u"qrc:/icons/%1.svg"_s.arg(iconFor(device.platform))},
            {u"lastSeen"_s, device.lastSeenLabel(now)},
            {u"isThisDevice"_s, device.isThisDevice}};
}

void DevicesController::setDevices(std::optional<QList<UserDevice>> devices, const QString &error)
{
    // loading() is derived from m_devices, so it has to be read before the new value moves in.
    const bool wasLoading = loading();
    m_devices = std::move(devices);
    QList<QVariantMap> rows;
    const QDateTime now = QDateTime::currentDateTime();
    for (const UserDevice &device : m_devices.value_or(QList<UserDevice>()))
        rows.append(rowOf(device, now));
    m_rows.setRows(rows);
    if (wasLoading != loading())
        emit loadingChanged();
    if (m_error != error) {
        m_error = error;
        emit errorChanged();
    }
}

void DevicesController::load()
{
    loadAsync();
}

QCoro::Task<void> DevicesController::loadAsync()
{
    if (!m_service)
        co_return;
    const QPointer<DevicesController> self(this);
    const QPointer<DeviceService> service = m_service;
    // Numbers the loads: if load 1 answers after load 2 began, 1 no longer equals m_generation and
    // its list is dropped.
    const quint64 generation = ++m_generation;
    // Translated before the wait, because the catch block runs before self is checked.
    const QString unavailable = t(u"devicesUnavailable"_s);
    // Puts the page back to loading, with no rows and no earlier error.
    setDevices(std::nullopt, {});
    QList<UserDevice> list;
    QString error;
    try {
        const QList<UserDevice> listed = co_await service->list();
        list = listed;
    } catch (...) {
        // Shown on the page, which offers to load again.
        error = unavailable;
    }
    if (!self || generation != m_generation) // closed, or a newer load runs
        co_return;
    // A failed load arrives here as an empty list with its error text, which ends loading too.
    setDevices(list, error);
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
    if (!device)
        return {};
    return t(u"signOutDeviceBody"_s, {{u"name"_s, device->label}});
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
    if (!m_service || !device)
        co_return;
    const QPointer<DevicesController> self(this);
    const QPointer<DeviceService> service = m_service;
    // Copied because device points into m_devices, which a reload during the wait would replace.
    const QString id = device->id;
    const QString label = device->label;
    // Cleared before the wait, so a second confirm finds no pending device and stops.
    setPending({});
    bool done = false;
    try {
        co_await service->revoke(id);
        done = true;
    } catch (...) {
        // Told below as a notice; the device stays in the list.
    }
    if (!self)
        co_return;
    if (done) {
        // The list may have been reloaded, or be loading again, since the call began, so the
        // device is looked up anew by id. The shared order makes index i valid for the rows as
        // well.
        for (qsizetype i = 0; m_devices && i < m_devices->size(); ++i) {
            if (m_devices->at(i).id == id) {
                m_devices->removeAt(i);
                m_rows.removeAt(int(i));
                break;
            }
        }
        if (m_notices)
            m_notices->show(t(u"signOutDeviceDone"_s, {{u"name"_s, label}}));
    } else if (m_notices) {
        m_notices->show(t(u"somethingFailed"_s));
    }
}
