#pragma once

#include "account_store.h"
#include "database.h"
#include "function_store.h"
#include "row_store.h"

/// Every store over one SQLite database file: the embedded and stand-alone default.
class SqliteStore : public AccountStore, public RowStore, public FunctionStore
{
public:
    SqliteStore() = default;
    ~SqliteStore() = default;
    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    /// Opens or creates the file and brings the schema up to date. `learningColumns` decides,
    /// for a new database only, whether `profiles` gets the five learning columns.
    QString open(const QString &path, bool learningColumns);

    std::optional<UserRecord> user(const QString &id) const override;
    std::optional<UserRecord> userByEmail(const QString &email) const override;
    bool addUser(const UserRecord &user) override;
    void setUserMetadata(const QString &userId, const QJsonObject &metadata,
                         const QString &now) override;
    void changePassword(const QString &userId, const QString &passwordHash, const QString &now,
                        const QString &keptSessionId) override;
    void resetPassword(const QString &userId, const QString &passwordHash,
                       const QString &now) override;
    void removeUser(const QString &userId) override;
    void startSession(const QString &sessionId, const QString &userId,
                      const SealedToken &refreshToken, const QString &now) override;
    std::optional<QString> sessionEmail(const QString &sessionId,
                                        const QString &userId) const override;
    std::optional<RefreshTokenUse> refreshToken(const QString &hash) const override;
    std::optional<QString> activeChildToken(const QString &parentHash) const override;
    void rotateRefreshToken(const QString &sessionId, const QString &spentHash,
                            const SealedToken &next, const QString &now) override;
    void endSession(const QString &sessionId) override;
    void endSessions(const QString &userId, const QString &keptSessionId = {}) override;
    void replaceRecoveryToken(const OneTimeToken &token) override;
    std::optional<OneTimeToken> recoveryToken(const QString &hash) const override;
    void removeOneTimeToken(const QString &hash) override;
    void addFlowState(const FlowState &state) override;
    std::optional<FlowState> flowState(const QString &codeHash) const override;
    void removeFlowState(const QString &codeHash) override;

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

private:
    bool begin() override;
    bool commit() override;
    bool rollback() override;

    Database m_db;
};
