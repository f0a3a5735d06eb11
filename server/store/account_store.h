#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

struct UserRecord
{
    QString id, email, passwordHash, createdAt, updatedAt, emailConfirmedAt, lastSignInAt,
        recoverySentAt;
    QJsonObject metadata;
};

/// A refresh token as kept: its hash for look-ups, and the token sealed with the server's
/// secret so that the answer to a lost refresh can be given again.
struct SealedToken
{
    QString hash;
    QString sealed;
};

/// Whose session a presented refresh token belongs to, and whether it was spent.
struct RefreshTokenUse
{
    QString sessionId;
    QString userId;
    QString revokedAt; // empty while the token is the session's current one
};

/// A recovery link's token, by hash, with the PKCE challenge it was asked with.
struct OneTimeToken
{
    QString hash;
    QString userId;
    QString challenge; // empty: no PKCE
    QString challengeMethod;
    QString createdAt;
};

/// An auth code waiting to be exchanged with its PKCE verifier.
struct FlowState
{
    QString codeHash;
    QString userId;
    QString challenge;
    QString challengeMethod;
    QString authMethod;
    QString createdAt;
};

/// Accounts, sessions with their refresh tokens, recovery tokens and PKCE flow states. Several
/// writes that belong together are one call, so an engine can make them one transaction.
class AccountStore
{
public:
    virtual std::optional<UserRecord> user(const QString &id) const = 0;
    virtual std::optional<UserRecord> userByEmail(const QString &email) const = 0;
    /// False when the address is taken.
    virtual bool addUser(const UserRecord &user) = 0;
    virtual void setUserMetadata(const QString &userId, const QJsonObject &metadata,
                                 const QString &now) = 0;
    /// A new password from a signed-in session; the user's other sessions end.
    virtual void changePassword(const QString &userId, const QString &passwordHash,
                                const QString &now, const QString &keptSessionId) = 0;
    /// A new password through a recovery link; the user's tokens and sessions all end.
    virtual void resetPassword(const QString &userId, const QString &passwordHash,
                               const QString &now) = 0;
    /// The account and every row that belongs to it.
    virtual void removeUser(const QString &userId) = 0;

    /// A new session with its first refresh token; the sign-in time is noted on the user.
    virtual void startSession(const QString &sessionId, const QString &userId,
                              const SealedToken &refreshToken, const QString &now) = 0;
    /// The user's address while the session exists and is theirs.
    virtual std::optional<QString> sessionEmail(const QString &sessionId,
                                                const QString &userId) const = 0;
    virtual std::optional<RefreshTokenUse> refreshToken(const QString &hash) const = 0;
    /// The sealed token issued for a spent one, while that child is not spent itself.
    virtual std::optional<QString> activeChildToken(const QString &parentHash) const = 0;
    /// Spends `spentHash` and makes `next` the session's current token.
    virtual void rotateRefreshToken(const QString &sessionId, const QString &spentHash,
                                    const SealedToken &next, const QString &now) = 0;
    virtual void endSession(const QString &sessionId) = 0;
    /// Every session of the user but `keptSessionId` (none kept when empty).
    virtual void endSessions(const QString &userId, const QString &keptSessionId = {}) = 0;

    /// The user's only recovery token from now on; also notes when it was sent.
    virtual void replaceRecoveryToken(const OneTimeToken &token) = 0;
    virtual std::optional<OneTimeToken> recoveryToken(const QString &hash) const = 0;
    virtual void removeOneTimeToken(const QString &hash) = 0;

    virtual void addFlowState(const FlowState &state) = 0;
    virtual std::optional<FlowState> flowState(const QString &codeHash) const = 0;
    virtual void removeFlowState(const QString &codeHash) = 0;

protected:
    ~AccountStore() = default;
};
