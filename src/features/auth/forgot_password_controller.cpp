/*
 * Requests a password reset mail and reports the outcome in a single message. submitAsync clears
 * the old message, awaits the service and then stores either the confirmation or the failure text.
 * Message and sent flag change together under one signal.
 */
#include "forgot_password_controller.h"

#include "credential_checks.h"
#include "failure_text.h"

using namespace Qt::StringLiterals;

ForgotPasswordController::ForgotPasswordController(QObject *parent) : PageController(parent) {}

void ForgotPasswordController::setAuth(AuthService *auth)
{
    setPart(this, m_auth, auth, &ForgotPasswordController::authChanged);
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
    if (!m_auth || m_busy || !CredentialChecks::mayRequestReset(m_email))
        co_return;
    const QPointer<ForgotPasswordController> self(this);
    // Taken before the await, since the catch blocks need it at a point where the form may already
    // be gone.
    const QString lang = this->lang();
    const QString email = m_email.trimmed();
    setBusy(true);
    setMessage({}, false);
    bool sent = false;
    QString failure;
    try {
        co_await m_auth->sendPasswordReset(email);
        // Reached only when the awaited call did not throw.
        sent = true;
    } catch (const std::exception &e) {
        failure = FailureText::ofAccount(e, lang);
    } catch (...) {
        failure = FailureText::ofAccount(std::current_exception(), lang);
    }
    if (!self) // the screen closed meanwhile
        co_return;
    // The confirmation is looked up through the form itself, which is allowed only after the guard
    // above.
    if (sent)
        setMessage(t(u"resetSent"_s), true);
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
    // Both values are compared, because the same text with another flag is still a change.
    if (m_message == message && m_sent == sent)
        return;
    m_message = message;
    m_sent = sent;
    emit messageChanged();
}
