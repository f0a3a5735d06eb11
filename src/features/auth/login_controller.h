#pragma once

#include "credentials_form.h"

/// The login form: checks the fields, then signs in. A successful sign-in changes nothing
/// here: the application state hears of the new session and leaves the sign-in screens.
class LoginController : public CredentialsForm
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LoginController(QObject *parent = nullptr);

    Q_INVOKABLE void submit();
    /// `submit` as a task that ends when the request has been answered.
    QCoro::Task<void> submitAsync();
};
