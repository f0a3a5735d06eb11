#pragma once

#include "config.h"

#include <QDate>
#include <QString>

class FunctionStore;

/// Per-user limits of the AI functions, counted in the database so that a restart or a second
/// instance on the same database sees the same numbers.
class UsageLimits
{
public:
    UsageLimits(const BackendConfig &config, FunctionStore &store);

    /// Counts one call at `nowMs`; false (and nothing counted) when the user already made
    /// `limits/ai_requests_per_minute` calls in the last 60 seconds.
    bool takeCall(const QString &userId, qint64 nowMs);
    /// True while the user's tokens of `day` (UTC) are below `limits/ai_tokens_per_day`.
    bool tokensLeft(const QString &userId, const QDate &day) const;
    void addTokens(const QString &userId, qint64 tokens, const QDate &day);

    static QDate today();

private:
    const BackendConfig &m_config;
    FunctionStore &m_store;
};
