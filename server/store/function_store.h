#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

struct SupportMessage
{
    QString id;
    QString userId;
    QString accountEmail;
    QString contactEmail; // empty: none given
    QString message;
    QByteArray image; // empty: none sent
    QString imageMediaType;
    QString category;
    QString answer;
    QString createdAt;
};

/// What the server functions keep: the per-user AI limits (in the database, so that restarts
/// and several instances agree), support messages and the profile language they read.
class FunctionStore
{
public:
    /// Counts a call at `atMs` unless the user already made `maxCalls` calls after
    /// `windowStartMs` (no limit when `maxCalls` <= 0), in one step, so that calls at once on
    /// several instances never pass the limit together. Calls before the window are forgotten.
    virtual bool takeAiCall(const QString &userId, qint64 atMs, qint64 windowStartMs,
                            qint64 maxCalls) = 0;
    virtual qint64 aiTokens(const QString &userId, const QDate &day) const = 0;
    /// Adds in one step, so two instances adding at once both count; days before `keepFrom`
    /// are forgotten.
    virtual void addAiTokens(const QString &userId, const QDate &day, qint64 tokens,
                             const QDate &keepFrom) = 0;

    /// False when the message could not be stored.
    virtual bool addSupportMessage(const SupportMessage &message) = 0;
    virtual void setSupportVerdict(const QString &id, const QString &category,
                                   const QString &answer) = 0;

    /// The language set in the user's profile, or an empty text.
    virtual QString profileLanguage(const QString &userId) const = 0;

protected:
    ~FunctionStore() = default;
};
