#pragma once

#include "backend/backend_client.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

/// The one gateway to the `profiles` and `user_items` tables.
class FirestoreService
{
public:
    explicit FirestoreService(BackendClient &client);

    /// The profile row, or nothing when there is none; a failed request throws.
    QCoro::Task<std::optional<UserProfile>> getProfile(QString userId);
    /// The profile, created with the defaults when missing (a duplicate id is ignored).
    QCoro::Task<UserProfile> ensureProfile(QString userId, QString email);
    QCoro::Task<void> saveProfile(UserProfile profile);
    QCoro::Task<void> updateFields(QString userId, QJsonObject columns);

    QCoro::Task<QJsonArray> getItems(QString userId, QString collection);
    QCoro::Task<QString> saveItem(QString userId, QString collection, QJsonObject data);
    QCoro::Task<void> updateItem(QString rowId, QJsonObject data);
    QCoro::Task<void> deleteItem(QString rowId);
    QCoro::Task<std::optional<QJsonObject>> findItemByField(QString userId, QString collection,
                                                            QString field, QString value);
    QCoro::Task<void> deleteUserData(QString userId);

private:
    /// The profile write, retried once without the learning columns when the backend's table
    /// lacks them (those values then live in `progress` only).
    QCoro::Task<void> writeProfile(QJsonObject columns, std::optional<QString> updateId);

    BackendClient &m_client;
    bool m_learningColumnsMissing = false;
};
