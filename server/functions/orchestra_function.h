#pragma once

#include "espeak.h"
#include "function_context.h"
#include "http/http_types.h"

#include <QCoroTask>
#include <QJsonObject>

/// The `orchestra` function: text and image tasks forwarded to the provider's chat
/// completions with the requested model passed through, reading text aloud (espeak-ng or a
/// provider voice) and judging a learner's pronunciation through a transcription.
class OrchestraFunction
{
public:
    explicit OrchestraFunction(FunctionContext context);

    QCoro::Task<Response> handle(Identity caller, QJsonObject body);

private:
    QCoro::Task<Response> complete(Identity caller, QJsonObject body, QString mode);
    QCoro::Task<Response> speak(Identity caller, QJsonObject body);
    QCoro::Task<Response> judge(Identity caller, QJsonObject body);
    /// The language set in the caller's profile, or an empty text.
    QString profileLanguage(const QString &userId) const;

    FunctionContext m_ctx;
    Espeak m_espeak;
};
