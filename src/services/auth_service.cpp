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

QString AuthService::friendlyError(const std::exception &error, const QString &lang)
{
    const bool de = lang == QLatin1String("de");
    const auto *auth = dynamic_cast<const AuthError *>(&error);
    if (!auth)
        return de ? u"Ein Fehler ist aufgetreten."_s : u"An error occurred."_s;
    const QString m = auth->message().toLower();
    if (m.contains(QLatin1String("invalid login")) || m.contains(QLatin1String("credential")))
        return de ? u"E-Mail oder Passwort ist falsch."_s : u"Wrong email or password."_s;
    if (m.contains(QLatin1String("already registered")) || m.contains(QLatin1String("exists")))
        return de ? u"Diese E-Mail wird bereits verwendet."_s : u"This email is already in use."_s;
    if (m.contains(QLatin1String("password")))
        return de ? u"Das Passwort ist zu schwach (min. 6 Zeichen)."_s
                  : u"Password too weak (min. 6 characters)."_s;
    if (m.contains(QLatin1String("email")))
        return de ? u"Ungültige E-Mail-Adresse."_s : u"Invalid email address."_s;
    return auth->message();
}

QString AuthService::friendlyError(std::exception_ptr error, const QString &lang)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return friendlyError(e, lang);
    } catch (...) {
        return friendlyError(std::runtime_error("unknown"), lang);
    }
}
