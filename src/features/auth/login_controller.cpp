/*
 * Submits the login form, sending only when no request is running and both fields pass.
 */
#include "login_controller.h"

LoginController::LoginController(QObject *parent) : CredentialsForm(parent) {}

void LoginController::submit()
{
    submitAsync();
}

QCoro::Task<void> LoginController::submitAsync()
{
    if (busy() || !checkFields())
        co_return;
    co_await send(Request::Login);
}
