#pragma once

#include "backend/backend_client.h"

#include <QCoroTask>
#include <QObject>

/// The sign-in operations the app uses, over the backend client.
class AuthService : public QObject
{
    Q_OBJECT

public:
    explicit AuthService(BackendClient &client, QObject *parent = nullptr);

    std::optional<AuthUser> currentUser() const { return m_client.currentUser(); }
    /// Auth-state events; a new listener first receives the latest one.
    void listen(QObject *context, std::function<void(const AuthEvent &)> listener)
    {
        m_client.listen(context, std::move(listener));
    }

    QCoro::Task<AuthUser> login(QString email, QString password);
    QCoro::Task<AuthUser> registerUser(QString email, QString password);
    QCoro::Task<void> sendPasswordReset(QString email);
    /// Signs in again with the current user's e-mail: proves the password.
    QCoro::Task<void> reauthenticate(QString password);
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> logout();
    /// The last step of deleting an account, after the learner's rows are gone.
    QCoro::Task<void> deleteAccount();

private:
    BackendClient &m_client;
};
