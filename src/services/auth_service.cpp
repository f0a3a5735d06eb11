/*
 * Forwards the account operations to the backend client, which holds the session and announces its
 * changes; this layer stores nothing of its own. Addresses are trimmed on the way, passwords pass
 * unchanged. A refused sign-in, sign-up or password change reaches the caller as an exception from
 * the awaited client call.
 */
#include "auth_service.h"

using namespace Qt::StringLiterals;

AuthService::AuthService(BackendClient &client, QObject *parent) : QObject(parent), m_client(client)
{}

QCoro::Task<AuthUser> AuthService::login(QString email, QString password)
{
    const AuthSession session = co_await m_client.signInWithPassword(email.trimmed(), password);
    if (session.user.id.isEmpty())
        throw AuthError(u"Anmeldung fehlgeschlagen."_s);
    co_return session.user;
}

QCoro::Task<AuthUser> AuthService::registerUser(QString email, QString password)
{
    const AuthUser user = co_await m_client.signUp(email.trimmed(), password);
    if (user.id.isEmpty())
        throw AuthError(u"Registrierung fehlgeschlagen."_s);
    co_return user;
}

QCoro::Task<void> AuthService::sendPasswordReset(QString email)
{
    co_await m_client.resetPasswordForEmail(email.trimmed());
}

QCoro::Task<void> AuthService::reauthenticate(QString password)
{
    const auto user = m_client.currentUser();
    if (!user || user->email.isEmpty())
        throw AuthError(u"Kein Nutzer angemeldet."_s);
    co_await m_client.signInWithPassword(user->email, password);
}

QCoro::Task<void> AuthService::changePassword(QString currentPassword, QString newPassword)
{
    // A wrong current password throws here, so the new one is not sent. On success the sign-in has
    // also replaced the session, and the update runs with its token.
    co_await reauthenticate(currentPassword);
    co_await m_client.updatePassword(newPassword);
}

QCoro::Task<void> AuthService::logout()
{
    co_await m_client.signOut();
}

QCoro::Task<void> AuthService::deleteAccount()
{
    // The login itself goes too, so the address cannot sign in to an empty account.
    co_await m_client.deleteUser();
}
