/*
 * Decides whether a function call may run and which handler receives it. The checks run in a fixed
 * order: known name, POST, signed-in user, body size, per-minute limit, text check, JSON parse.
 * The first one that fails ends the coroutine with its own response, so a handler is reached only
 * with a signed-in user and a parsed JSON object. Both handlers are built from the same provider
 * and limits objects.
 */
#include "functions_api.h"

#include "http/text_check.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

// Members initialise in the order the header declares them, so m_provider and m_limits exist
// before the two contexts that take them. Keep that order there.
FunctionsApi::FunctionsApi(const BackendConfig &config, FunctionStore &store)
    : m_config(config), m_provider(config), m_limits(config, store),
      m_orchestra(FunctionContext{config, store, m_provider, m_limits}),
      m_support(FunctionContext{config, store, m_provider, m_limits})
{}

FunctionsApi::~FunctionsApi() = default;

QCoro::Task<Response> FunctionsApi::handle(Request request, QString name, Identity identity)
{
    const bool orchestra = name == u"orchestra"_s;
    if (!orchestra && name != u"support"_s)
        co_return Response::json(
            404, QJsonObject{{u"code"_s, u"NOT_FOUND"_s},
                             {u"message"_s, u"Requested function was not found"_s}});
    if (request.method != "POST")
        co_return FunctionError{
            405, u"method_not_allowed"_s, u"Diese Funktion nimmt nur POST-Anfragen an."_s, {}}
            .response();
    if (!identity.isUser()) {
        // The gateway's shape, plus the German text the app shows.
        const bool missing = request.header("authorization").trimmed().isEmpty();
        co_return Response::json(
            401, QJsonObject{
                     {u"code"_s, 401},
                     {u"message"_s, missing ? u"Missing authorization header"_s : u"Invalid JWT"_s},
                     {u"ok"_s, false},
                     {u"error"_s, u"unauthorized"_s},
                     {u"answer"_s, u"Bitte melde dich an, um Morvik zu nutzen."_s}});
    }
    if (request.body.size() > m_config.functionBodyBytes)
        co_return FunctionErrors::payloadTooLarge().response();
    // Comes after the login and size checks, so requests refused there never reach takeCall, while
    // a body that fails to parse below has already passed through it.
    if (!m_limits.takeCall(identity.userId, QDateTime::currentMSecsSinceEpoch()))
        co_return FunctionErrors::perMinuteLimit().response();

    if (const QString problem = TextCheck::jsonProblem(request.body); !problem.isEmpty())
        co_return FunctionErrors::badRequest(
            u"Die Anfrage enthält Zeichen, die nicht verarbeitet werden können (%1)."_s.arg(
                problem))
            .response();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // Both tests are needed: a body like [1] parses without an error but is an array, not an
    // object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        co_return FunctionErrors::badRequest(u"Die Anfrage ist kein gültiges JSON-Objekt."_s)
            .response();
    const QJsonObject body = doc.object();
    if (orchestra) {
        const Response response = co_await m_orchestra.handle(identity, body);
        co_return response;
    }
    const Response response = co_await m_support.handle(identity, body);
    co_return response;
}
