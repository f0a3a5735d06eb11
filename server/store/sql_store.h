/*
 * Declares one class that answers four store interfaces through a single SQL connection. Callers
 * reach the public overrides through those interfaces, while the private part is the common route
 * to the database: transaction hooks, one statement runner, and helpers for key locks and
 * statement batches. A dialect check on the connection separates the Postgres forms of a statement
 * from the SQLite ones. Its state is a borrowed connection pointer and a mutable session cache,
 * which const lookups are also able to change.
 */
#pragma once

#include "account_store.h"
#include "function_store.h"
#include "limit_store.h"
#include "row_store.h"
#include "sql_connection.h"

#include <QHash>

/// Every store over one SQL connection. The engines differ only where their SQL does (JSON
/// paths, pattern matching, row locks); each call that must hold across instances is one
/// transaction and takes the rows or locks it decides on.
class SqlStore : public AccountStore, public RowStore, public FunctionStore, public LimitStore
{
public:
    virtual ~SqlStore() = default;

    std::optional<UserRecord> user(const QString &id) const override;
    std::optional<UserRecord> userByEmail(const QString &email) const override;
    bool addUser(const UserRecord &user) override;
    void setUserMetadata(const QString &userId, const QJsonObject &metadata,
                         const QString &now) override;
    void changePassword(const QString &userId, const QString &passwordHash, const QString &now,
                        const QString &keptSessionId) override;
    void removeUser(const QString &userId) override;
    bool startSession(const QString &sessionId, const QString &userId,
                      const SealedToken &refreshToken, const QString &now) override;
    std::optional<QString> sessionEmail(const QString &sessionId,
                                        const QString &userId) const override;
    // The successor comes in together with the hash being spent, so checking and replacing need no
    // second call, between which another instance could spend the same hash.
    RefreshOutcome spendRefreshToken(const QString &hash, const SealedToken &next,
                                     const QString &now, const QString &graceFrom) override;
    void endSession(const QString &sessionId) override;
    // Left at its default, keptSessionId names no session to spare.
    void endSessions(const QString &userId, const QString &keptSessionId = {}) override;
    bool replaceRecoveryToken(const OneTimeToken &token) override;
    std::optional<OneTimeToken> recoveryToken(const QString &hash) const override;
    std::optional<OneTimeToken> takeRecoveryToken(const QString &hash) override;
    bool resetPassword(const QString &tokenHash, const QString &passwordHash,
                       const QString &now) override;
    void addFlowState(const FlowState &state) override;
    std::optional<FlowState> flowState(const QString &codeHash) const override;
    bool removeFlowState(const QString &codeHash) override;

    QStringList columnsOf(const QString &table) const override;
    RowResult select(const TableDef &table, const QString &owner,
                     const RowQuery &query) const override;
    qint64 count(const TableDef &table, const QString &owner,
                 const QList<RowFilter> &filters) const override;
    RowResult insert(const TableDef &table, const QString &owner, const ColumnValues &values,
                     const QStringList &conflictColumns, OnConflict onConflict) override;
    RowResult update(const TableDef &table, const QString &owner, const QList<RowFilter> &filters,
                     const ColumnValues &values) override;
    RowResult remove(const TableDef &table, const QString &owner,
                     const QList<RowFilter> &filters) override;
    // The optional has three results. Used as a plain condition it tells only whether there is an
    // answer, so a caller must dereference it to read the bool.
    std::optional<bool> touchDevice(const DeviceTouch &touch) override;

    bool takeAiCall(const QString &userId, qint64 atMs, qint64 windowStartMs,
                    qint64 maxCalls) override;
    qint64 aiTokens(const QString &userId, const QDate &day) const override;
    void addAiTokens(const QString &userId, const QDate &day, qint64 tokens,
                     const QDate &keepFrom) override;
    bool addSupportMessage(const SupportMessage &message) override;
    void setSupportVerdict(const QString &id, const QString &category,
                           const QString &answer) override;
    QString profileLanguage(const QString &userId) const override;

    bool underLimit(const QString &bucket, const QString &key, qint64 windowStartMs,
                    int limit) const override;
    void addEvent(const QString &bucket, const QString &key, qint64 atMs,
                  qint64 windowStartMs) override;
    // Receives both the limit and the event time, so deciding and recording are one step. With
    // underLimit followed by addEvent, two instances could both pass the check before either had
    // recorded its event.
    bool takeEvent(const QString &bucket, const QString &key, qint64 atMs, qint64 windowStartMs,
                   int limit) override;
    void clearEvents(const QString &bucket, const QString &key) override;

protected:
    // Taking a reference rules out a null connection. Only the address is kept, so the connection
    // must outlive the store.
    explicit SqlStore(SqlConnection &sql) : m_sql(&sql) {}
    // A copy would share the connection but hold its own m_liveSessions, so a session ended
    // through one object could still look alive in the other.
    SqlStore(const SqlStore &) = delete;
    SqlStore &operator=(const SqlStore &) = delete;

private:
    // Private here, yet still reachable by virtual dispatch through the base class that declares
    // them, if they are accessible there.
    bool begin() override;
    bool commit() override;
    bool rollback() override;

    // Const so that lookups can run statements as well as writes. Values travel in binds, apart
    // from the SQL text.
    SqlResult exec(const QString &sql, const QVariantList &binds = {}) const;
    // Asks the connection on each call instead of storing the answer, so the dialect has one
    // source.
    bool postgres() const { return m_sql->dialect() == SqlDialect::Postgres; }
    /// Inside a transaction: waits for every other instance holding the same key, until commit.
    bool lockKey(const QString &key) const;
    /// Runs the statements in order; false at the first that fails.
    bool execAll(const QList<std::pair<QString, QVariantList>> &statements) const;

    // Not owned. Being a pointer, it lets const methods use the connection through its non-const
    // interface.
    SqlConnection *m_sql;
    /// Sessions seen alive, by id: their user and address (SQLite only).
    mutable QHash<QString, std::pair<QString, QString>> m_liveSessions;
};
