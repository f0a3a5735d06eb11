#pragma once

#include "ai_provider.h"
#include "auth/auth_api.h"
#include "config.h"
#include "function_error.h"
#include "usage_limits.h"

#include <QJsonObject>
#include <optional>

class FunctionStore;

/// What the server functions share: settings, their store, the provider and the limits.
struct FunctionContext
{
    const BackendConfig &config;
    FunctionStore &store;
    AiProvider &provider;
    UsageLimits &limits;
};

/// Strictly decoded standard Base64 (no white space, no URL alphabet), or nothing.
std::optional<QByteArray> decodeBase64(const QJsonValue &value);

/// An optional text field: nothing when absent or null; an error when it is not a text.
std::optional<FunctionError> optionalText(const QJsonObject &body, const QString &key,
                                          QString &out);
