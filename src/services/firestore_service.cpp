/*
 * Reads and writes a user's row in `profiles` and the JSON records in `user_items`, each through a
 * query built on the shared backend client. Creating and updating a profile both end in
 * writeProfile(), which remembers in one flag that the table lacks the learning columns and leaves
 * them out from then on. The item functions keep no state; they find rows by owner and collection,
 * or by row id alone.
 */
#include "firestore_service.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

const QStringList FirestoreService::kBookingColumns = {
    u"progress"_s,       u"streak"_s,        u"xp"_s, u"daily_goal"_s, u"longest_streak"_s,
    u"last_learn_day"_s, u"streak_freezes"_s};

// Only a reference is kept, so `client` must outlive the service.
FirestoreService::FirestoreService(BackendClient &client, QObject *parent)
    : QObject(parent), m_client(client)
{}

QCoro::Task<std::optional<UserProfile>> FirestoreService::getProfile(QString userId)
{
    const auto row =
        co_await m_client.from(u"profiles"_s).select(u"*"_s).eq(u"id"_s, userId).maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return UserProfile::fromMap(userId, *row);
}

namespace {

// The columns writeProfile() can drop: kBookingColumns without `progress` and `streak`, which are
// still sent.
const QStringList kLearningColumns = {u"xp"_s, u"daily_goal"_s, u"longest_streak"_s,
                                      u"last_learn_day"_s, u"streak_freezes"_s};

} // namespace

QCoro::Task<void> FirestoreService::writeProfile(QJsonObject columns,
                                                 std::optional<QString> updateId)
{
    // Sends at most two requests. When the first fails over a missing column, the flag is set and
    // the second pass strips the learning columns: an update of `progress` and `xp` goes out again
    // with `progress` alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_learningColumnsMissing) {
            for (const QString &column : kLearningColumns)
                columns.remove(column);
            // Nothing is left when, say, just `xp` was to be saved; the call then ends without a
            // request.
            if (columns.isEmpty())
                co_return;
        }
        bool retry = false;
        try {
            TableQuery query = m_client.from(u"profiles"_s);
            if (updateId) {
                query.eq(u"id"_s, *updateId);
                co_await query.update(columns);
            } else {
                co_await query.insert(columns, false, true, u"id"_s);
            }
        } catch (const BackendError &error) {
            // Once the flag is set the error goes to the caller, as does one that names no missing
            // column, so a second failure is not swallowed when the loop runs out.
            if (m_learningColumnsMissing || !error.namesMissingColumn())
                throw;
            m_learningColumnsMissing = true;
            retry = true;
        }
        if (!retry)
            co_return;
    }
}

QCoro::Task<UserProfile> FirestoreService::ensureProfile(QString userId, QString email)
{
    auto existing = co_await getProfile(userId);
    if (existing)
        co_return *existing;
    const UserProfile fresh(userId, email);
    // The caller gets the profile as built here; it is not read back after the insert.
    co_await writeProfile(toJsonObject(fresh.toInsertMap()), std::nullopt);
    co_return fresh;
}

QCoro::Task<void> FirestoreService::saveProfile(UserProfile profile)
{
    co_await writeProfile(toJsonObject(profile.toUpdateMap()), profile.id());
}

QCoro::Task<void> FirestoreService::saveProfileColumns(UserProfile profile, QStringList columns)
{
    QJsonObject values;
    // Filters the update map, so a name in `columns` that the map lacks is silently left out.
    for (const auto &[column, value] : profile.toUpdateMap()) {
        if (columns.contains(column))
            values.insert(column, value);
    }
    co_await writeProfile(values, profile.id());
}

QCoro::Task<QJsonArray> FirestoreService::getItems(QString userId, QString collection)
{
    co_return co_await m_client.from(u"user_items"_s)
        .select(u"*"_s)
        .eq(u"user_id"_s, userId)
        .eq(u"collection"_s, collection)
        .order(u"created_at"_s, false)
        .get();
}

QCoro::Task<QString> FirestoreService::saveItem(QString userId, QString collection,
                                                QJsonObject data)
{
    // Built before the await: GCC 12 cannot keep initializer lists alive across one.
    const QJsonObject row{{u"user_id"_s, userId}, {u"collection"_s, collection}, {u"data"_s, data}};
    const QJsonArray rows = co_await m_client.from(u"user_items"_s).select(u"id"_s).insert(row);
    // Going through QVariant turns a numeric id into text as well, where QJsonValue::toString()
    // would give an empty string. An empty answer also ends as an empty string, because first() on
    // an empty QJsonArray is undefined.
    co_return rows.first().toObject().value(u"id"_s).toVariant().toString();
}

QCoro::Task<void> FirestoreService::updateItem(QString rowId, QJsonObject data)
{
    // `data` is sent as the value of the whole column, not as a patch of single fields.
    const QJsonObject values{{u"data"_s, data}};
    co_await m_client.from(u"user_items"_s).eq(u"id"_s, rowId).update(values);
}

QCoro::Task<void> FirestoreService::deleteItem(QString rowId)
{
    co_await m_client.from(u"user_items"_s).eq(u"id"_s, rowId).remove();
}

QCoro::Task<std::optional<QJsonObject>>
FirestoreService::findItemByField(QString userId, QString collection, QString field, QString value)
{
    // `->>` yields the field as text, so `value` is compared as a string even for a number. No
    // order is given: among several matches, which one comes back is not fixed.
    const QJsonArray rows = co_await m_client.from(u"user_items"_s)
                                .select(u"*"_s)
                                .eq(u"user_id"_s, userId)
                                .eq(u"collection"_s, collection)
                                .eq(u"data->>"_s + field, value)
                                .limit(1)
                                .get();
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toObject();
}

QCoro::Task<void> FirestoreService::deleteUserData(QString userId)
{
    // Two separate requests, items first: if this one throws, the profile row is still there and
    // the call can be repeated.
    co_await m_client.from(u"user_items"_s).eq(u"user_id"_s, userId).remove();
    co_await m_client.from(u"profiles"_s).eq(u"id"_s, userId).remove();
}
