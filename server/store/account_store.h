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

/// What presenting a refresh token did.
struct RefreshOutcome
{
    enum class Kind
    {
        NotFound,
        Rotated,    // the token was current: it is spent and the new one issued
        Reissued,   // spent within the grace period: its child is answered again
        AlreadyUsed // spent earlier or not the current token's parent: the session ended
    };
    Kind kind = Kind::NotFound;
    QString sessionId;
    QString userId;
    QString childSealed; // Reissued: the child, sealed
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
    /// The account and every row that belongs to it.
    virtual void removeUser(const QString &userId) = 0;

    /// A new session with its first refresh token; the sign-in time is noted on the user. One
    /// change: false when nothing was stored.
    virtual bool startSession(const QString &sessionId, const QString &userId,
                              const SealedToken &refreshToken, const QString &now) = 0;
    /// The user's address while the session exists and is theirs.
    virtual std::optional<QString> sessionEmail(const QString &sessionId,
                                                const QString &userId) const = 0;
    /// Presents a refresh token, holding its row while deciding, so that instances presenting
    /// the same token at once agree. A current token is spent and `next` becomes the
    /// session's current one; a token spent at `graceFrom` or later whose child is still
    /// current answers that child; any other spent token ends its session.
    virtual RefreshOutcome spendRefreshToken(const QString &hash, const SealedToken &next,
                                             const QString &now, const QString &graceFrom) = 0;
    virtual void endSession(const QString &sessionId) = 0;
    /// Every session of the user but `keptSessionId` (none kept when empty).
    virtual void endSessions(const QString &userId, const QString &keptSessionId = {}) = 0;

    /// The user's only recovery token from now on; also notes when it was sent. One change:
    /// false when nothing was stored.
    virtual bool replaceRecoveryToken(const OneTimeToken &token) = 0;
    virtual std::optional<OneTimeToken> recoveryToken(const QString &hash) const = 0;
    /// Removes the token and answers it; of several callers at once only one gets it.
    virtual std::optional<OneTimeToken> takeRecoveryToken(const QString &hash) = 0;
    /// A new password through the recovery token `tokenHash`, which is spent; the user's tokens
    /// and sessions all end. False when the token was already spent.
    virtual bool resetPassword(const QString &tokenHash, const QString &passwordHash,
                               const QString &now) = 0;

    virtual void addFlowState(const FlowState &state) = 0;
    virtual std::optional<FlowState> flowState(const QString &codeHash) const = 0;
    /// True for the one caller that removed it.
    virtual bool removeFlowState(const QString &codeHash) = 0;

protected:
    ~AccountStore() = default;
};
