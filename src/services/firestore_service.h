#pragma once

#include "backend/backend_client.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <optional>

/// The one gateway to the `profiles` and `user_items` tables.
class FirestoreService : public QObject
{
    Q_OBJECT

public:
    explicit FirestoreService(BackendClient &client, QObject *parent = nullptr);

    /// The columns a learning booking writes.
    static const QStringList kBookingColumns;

    /// The profile row, or nothing when there is none; a failed request throws.
    QCoro::Task<std::optional<UserProfile>> getProfile(QString userId);
    /// The profile, created with the defaults when missing (a duplicate id is ignored).
    QCoro::Task<UserProfile> ensureProfile(QString userId, QString email);
    /// Writes the whole profile row.
    QCoro::Task<void> saveProfile(UserProfile profile);
    /// Writes the named columns of the profile row, with the values the profile holds.
    QCoro::Task<void> saveProfileColumns(UserProfile profile, QStringList columns);
    /// The backend's `profiles` table was found to lack the learning columns; their values
    /// then live in `progress` only.
    bool learningColumnsMissing() const { return m_learningColumnsMissing; }

    QCoro::Task<QJsonArray> getItems(QString userId, QString collection);
    QCoro::Task<QString> saveItem(QString userId, QString collection, QJsonObject data);
    QCoro::Task<void> updateItem(QString rowId, QJsonObject data);
    QCoro::Task<void> deleteItem(QString rowId);
    QCoro::Task<std::optional<QJsonObject>> findItemByField(QString userId, QString collection,
                                                            QString field, QString value);
    QCoro::Task<void> deleteUserData(QString userId);

private:
    /// Every profile write goes here: retried once without the learning columns when the
    /// backend's table lacks them, and without them from then on.
    QCoro::Task<void> writeProfile(QJsonObject columns, std::optional<QString> updateId);

    BackendClient &m_client;
    bool m_learningColumnsMissing = false;
};
