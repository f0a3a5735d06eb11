#pragma once

#include "ai_provider.h"
#include "auth/auth_api.h"
#include "config.h"
#include "http/http_types.h"
#include "orchestra_function.h"
#include "support_function.h"
#include "usage_limits.h"

#include <QCoroTask>

class FunctionStore;

/// The server functions under /functions/v1: checks the caller's token, the body size and the
/// per-minute limit, then hands the JSON body to `orchestra` or `support`.
class FunctionsApi
{
public:
    FunctionsApi(const BackendConfig &config, FunctionStore &store);
    ~FunctionsApi();

    /// `name` is the part after /functions/v1/.
    QCoro::Task<Response> handle(Request request, QString name, Identity identity);

private:
    const BackendConfig &m_config;
    AiProvider m_provider;
    UsageLimits m_limits;
    OrchestraFunction m_orchestra;
    SupportFunction m_support;
};
