#pragma once

#include "credentials_form.h"

/// The sign-up form: the login's fields plus a confirmation of the password. On success it
/// emits `registered`, and the view goes back to the first sign-in screen, below whatever the
/// new session calls for.
class RegisterController : public CredentialsForm
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY fieldErrorsChanged)

public:
    explicit RegisterController(QObject *parent = nullptr);

    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &confirmation);
    QString confirmationError() const { return m_confirmationError; }

    Q_INVOKABLE void submit();
    /// `submit` as a task that ends when the request has been answered.
    QCoro::Task<void> submitAsync();

signals:
    void confirmationChanged();
    void registered();

private:
    QString m_confirmation;
    QString m_confirmationError;
};
