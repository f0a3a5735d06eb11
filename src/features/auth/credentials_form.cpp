/*
 * Holds the typed credentials and runs the account request for the forms built on it. A form calls
 * checkFields first and then send, which sets busy, awaits the service and turns an exception into
 * the error text. Setters signal only on a real change.
 */
#include "credentials_form.h"

#include "credential_checks.h"
#include "failure_text.h"

using namespace Qt::StringLiterals;

CredentialsForm::CredentialsForm(QObject *parent) : PageController(parent) {}

void CredentialsForm::setAuth(AuthService *auth)
{
    setPart(this, m_auth, auth, &CredentialsForm::authChanged);
}

void CredentialsForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void CredentialsForm::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void CredentialsForm::toggleObscure()
{
    m_obscure = !m_obscure;
    emit obscureChanged();
}

bool CredentialsForm::checkFields()
{
    // Both checks run before the result is formed, so a submit with two bad fields marks both at
    // once.
    const AppStrings s = strings();
    m_emailError = CredentialChecks::emailError(m_email, s);
    m_passwordError = CredentialChecks::passwordError(m_password, s);
    emit fieldErrorsChanged();
    return m_emailError.isEmpty() && m_passwordError.isEmpty();
}

QCoro::Task<bool> CredentialsForm::send(Request request)
{
    // Only the service is tested here; busy and the field checks are up to the caller.
    if (!m_auth)
        co_return false;
    // The form can be destroyed during the await. The guard, like the copies below, lives in the
    // coroutine frame and outlasts it.
    const QPointer<CredentialsForm> self(this);
    const QPointer<AuthService> auth = m_auth;
    // Copied now because the catch blocks run before the guard is tested and so may not ask the
    // form for its language.
    const QString lang = this->lang();
    const QString email = m_email.trimmed();
    const QString password = m_password; // never trimmed: blanks may belong to it
    setBusy(true);
    setError({});
    // Doubles as the result: still empty after the try block means success.
    QString failure;
    try {
        if (request == Request::Login) {
            const AuthUser user = co_await auth->login(email, password);
            Q_UNUSED(user);
        } else {
            const AuthUser user = co_await auth->registerUser(email, password);
            Q_UNUSED(user);
        }
    } catch (const std::exception &e) {
        failure = FailureText::ofAccount(e, lang);
    } catch (...) {
        // Catches what does not derive from std::exception, so it too becomes a text instead of
        // leaving the coroutine.
        failure = FailureText::ofAccount(std::current_exception(), lang);
    }
    if (!self) // the screen closed meanwhile
        co_return false;
    setError(failure);
    setBusy(false);
    co_return failure.isEmpty();
}

void CredentialsForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CredentialsForm::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}
