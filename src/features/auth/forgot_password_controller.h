#pragma once

#include "auth_service.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The password reset form: asks the backend to mail a reset link to the typed address.
/// `message` says how that went; `sent` tells a success from a failure.
class ForgotPasswordController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY messageChanged)

public:
    explicit ForgotPasswordController(QObject *parent = nullptr);

    AuthService *auth() const { return m_auth; }
    void setAuth(AuthService *auth);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    bool sent() const { return m_sent; }

    /// Does nothing for a text without "@".
    Q_INVOKABLE void submit();
    /// `submit` as a task that ends when the request has been answered.
    QCoro::Task<void> submitAsync();

signals:
    void authChanged();
    void emailChanged();
    void busyChanged();
    void messageChanged();

private:
    void setBusy(bool busy);
    void setMessage(const QString &message, bool sent);

    QPointer<AuthService> m_auth;
    QString m_email;
    bool m_busy = false;
    QString m_message;
    bool m_sent = false;
};
