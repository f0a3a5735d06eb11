#pragma once

#include "function_context.h"
#include "http/http_types.h"

#include <QCoroTask>
#include <QJsonObject>

/// The `support` function: stores the learner's message (with an optional contact address and
/// picture) for the team, then lets the provider sort it and answer a question at once. The
/// message is stored before the provider is asked, so no failure there can lose it.
class SupportFunction
{
public:
    explicit SupportFunction(FunctionContext context);

    QCoro::Task<Response> handle(Identity caller, QJsonObject body);

    struct Verdict
    {
        QString category; // question, feedback, bug or other
        QString answer;
    };
    /// Reads the provider's reply (JSON, possibly inside prose or a code fence); anything
    /// unusable gives "other" with the thank-you.
    static Verdict verdictFrom(const QString &modelText);
    static QString thanks(const QString &category);

private:
    FunctionContext m_ctx;
};
