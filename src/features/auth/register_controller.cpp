/*
 * Runs the sign-up form: stores the confirmation, checks it along with the inherited fields, sends
 * the request, and emits `registered` only after a success.
 */
#include "register_controller.h"

#include "credential_checks.h"

RegisterController::RegisterController(QObject *parent) : CredentialsForm(parent) {}

void RegisterController::setConfirmation(const QString &confirmation)
{
    if (m_confirmation == confirmation)
        return;
    m_confirmation = confirmation;
    emit confirmationChanged();
}

void RegisterController::submit()
{
    submitAsync();
}

QCoro::Task<void> RegisterController::submitAsync()
{
    if (busy())
        co_return;
    m_confirmationError =
        CredentialChecks::confirmationError(password(), m_confirmation, strings());
    const bool fieldsPass = checkFields(); // announces the confirmation's result too
    if (!fieldsPass || !m_confirmationError.isEmpty())
        co_return;
    // The form may be destroyed while the request is awaited; `self` is null then, and the signal
    // is skipped.
    const QPointer<RegisterController> self(this);
    const bool signedUp = co_await send(Request::Register);
    if (self && signedUp)
        emit registered();
}
