#include "forgot_password_controller.h"

#include "credential_checks.h"

using namespace Qt::StringLiterals;

ForgotPasswordController::ForgotPasswordController(QObject *parent) : QObject(parent) {}

void ForgotPasswordController::setState(AppState *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ForgotPasswordController::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void ForgotPasswordController::submit()
{
    submitAsync();
}

QCoro::Task<void> ForgotPasswordController::submitAsync()
{
    if (!m_state || m_busy || !CredentialChecks::mayRequestReset(m_email))
        co_return;
    const QPointer<ForgotPasswordController> self(this);
    const QPointer<AppState> state = m_state;
    const QString email = m_email.trimmed();
    setBusy(true);
    setMessage({}, false);
    bool sent = false;
    QString failure;
    try {
        co_await state->auth().sendPasswordReset(email);
        sent = true;
    } catch (const std::exception &e) {
        failure = AuthService::friendlyError(e, state ? state->lang() : u"en"_s);
    } catch (...) {
        failure =
            AuthService::friendlyError(std::current_exception(), state ? state->lang() : u"en"_s);
    }
    if (!self) // the screen closed meanwhile
        co_return;
    if (sent)
        setMessage(state ? state->t(u"resetSent"_s) : AppStrings().t(u"resetSent"_s), true);
    else
        setMessage(failure, false);
    setBusy(false);
}

void ForgotPasswordController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ForgotPasswordController::setMessage(const QString &message, bool sent)
{
    if (m_message == message && m_sent == sent)
        return;
    m_message = message;
    m_sent = sent;
    emit messageChanged();
}
