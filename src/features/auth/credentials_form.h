#pragma once

#include "auth_service.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the login and sign-up forms share: the typed e-mail and password, the field errors of
/// the last submit, `busy`, `obscure` (the password shown as dots) and the message of a failed
/// request. The typed values are never cleared, so a failure leaves them for another try.
class CredentialsForm : public PageController
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscure READ obscure NOTIFY obscureChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit CredentialsForm(QObject *parent = nullptr);

    AuthService *auth() const { return m_auth; }
    void setAuth(AuthService *auth);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    bool busy() const { return m_busy; }
    bool obscure() const { return m_obscure; }
    QString error() const { return m_error; }

    Q_INVOKABLE void toggleObscure();

signals:
    void authChanged();
    void emailChanged();
    void passwordChanged();
    void fieldErrorsChanged();
    void busyChanged();
    void obscureChanged();
    void errorChanged();

protected:
    enum class Request
    {
        Login,
        Register
    };

    /// Runs the e-mail and password checks and shows their results; true when both pass.
    bool checkFields();
    /// Sends the request with `busy` set and shows a failure as `error`. True on success. The
    /// form may be gone when this returns: callers check their own guard before going on.
    QCoro::Task<bool> send(Request request);

private:
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<AuthService> m_auth;
    QString m_email;
    QString m_password;
    QString m_emailError;
    QString m_passwordError;
    bool m_busy = false;
    bool m_obscure = true;
    QString m_error;
};
