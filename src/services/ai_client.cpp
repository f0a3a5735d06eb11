/*
 * Sends requests to the backend's AI function and turns the replies into a JSON object, a text or
 * an exception. call() and visionRaw() each build a body, send it through post() and hand status
 * and body to their own reply reader. complete() and completeJson() sit on top of call() and take
 * the "answer" field out of its object. Errors reported by the server become OrchestraException,
 * while a reply of the wrong shape can raise JsonFormatError.
 */
#include "ai_client.h"

#include "ai/json_repair.h"
#include "ai/prompts.h"
#include "backend/backend_client.h"
#include "models/column_map.h"
#include "models/record_json.h"
#include "text/text_clean.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kNotSignedIn = u"Bitte melde dich an, um Morvik zu nutzen."_s;

// Gives an empty object for broken JSON or a non-object instead of throwing, so throwFor() can
// still build its exception when the body is, say, an HTML error page.
QJsonObject objectOrEmpty(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

// The client is kept by reference and must outlive this object.
AiClient::AiClient(BackendClient &client, ModelSettings models)
    : m_client(client), m_models(std::move(models))
{}

AiClient::Headers AiClient::headers(const QString &publishableKey, const QString &accessToken)
{
    return {{"content-type", "application/json"},
            {"apikey", publishableKey.toUtf8()},
            {"authorization", "Bearer " + accessToken.toUtf8()}};
}

QString AiClient::requireToken() const
{
    const std::optional<AuthSession> session = m_client.currentSession();
    // A session with an empty token counts as signed out, so no request leaves with a blank bearer
    // header.
    if (!session || session->accessToken.isEmpty())
        throw OrchestraException(kNotSignedIn, OrchestraErrorKind::unauthorized);
    return session->accessToken;
}

AiClient::Headers AiClient::authHeaders() const
{
    return headers(m_client.publishableKey(), requireToken());
}

QCoro::Task<AiClient::Reply> AiClient::post(QString function, QByteArray body) const
{
    // Exactly the three headers, no time limit and no retry: a resent AI request would cost
    // the learner's quota twice.
    FunctionOptions options;
    // Throws before anything is sent when nobody is signed in; being inside a coroutine, the
    // exception reaches the caller at its co_await.
    options.onlyHeaders = authHeaders();
    options.timeoutMs = 0;
    options.retryUnauthorized = false;
    // A named value: GCC 12 destroys a braced temporary argument of a coroutine twice.
    const BackendClient::FunctionReply reply = co_await m_client.invoke(function, body, options);
    co_return Reply{reply.status, reply.body};
}

QByteArray AiClient::callBody(const QString &system, const QString &task, const QString &mode,
                              int maxTokens, const std::optional<QString> &model)
{
    // A plain QJsonObject would sort its keys; here the order of the inserts is the order in the
    // body.
    OrderedJsonObject body;
    body.insert(u"task"_s, task)
        .insert(u"system"_s, system)
        .insert(u"mode"_s, mode)
        .insert(u"maxTokens"_s, maxTokens);
    // Without a model the key is left out altogether, not sent as null.
    if (model)
        body.insert(u"model"_s, *model);
    return body.toJson();
}

void AiClient::throwFor(int status, const QByteArray &body)
{
    const QJsonObject o = objectOrEmpty(body);
    QString message = u"Morvik ist gerade nicht erreichbar."_s;
    // The order is the priority: a body with both "error" and "message" reports "error". With none
    // of the three, the German default stays.
    for (const QString &key : {u"answer"_s, u"error"_s, u"message"_s}) {
        if (!RecordJson::isAbsent(o.value(key))) {
            message = RecordJson::text(o.value(key));
            break;
        }
    }
    // A 503 counts as notConfigured only when "error" is exactly "no_provider"; any other 503 is a
    // plain failure, like a 500.
    const OrchestraErrorKind kind =
        status == 401 || status == 403 ? OrchestraErrorKind::unauthorized
        : status == 429                ? OrchestraErrorKind::rateLimited
        : status == 503 && o.value(u"error"_s) == QJsonValue(u"no_provider"_s)
            ? OrchestraErrorKind::notConfigured
            : OrchestraErrorKind::failed;
    throw OrchestraException(message, kind);
}

QJsonObject AiClient::requireObject(const QByteArray &body)
{
    // Parsed here rather than through objectOrEmpty(), because a broken body must raise an error
    // instead of passing as an empty object. An empty body counts as broken too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(u"Invalid JSON in the AI reply: %1"_s.arg(error.errorString()));
    if (!doc.isObject())
        throw JsonFormatError(u"The AI reply is not a JSON object"_s);
    return doc.object();
}

QJsonObject AiClient::readReply(int status, const QByteArray &body)
{
    // The status comes before the parsing, so a 502 with an HTML page ends as an
    // OrchestraException and not as a format error.
    if (status != 200)
        throwFor(status, body);
    const QJsonObject o = requireObject(body);
    const QJsonValue trace = o.value(u"trace"_s);
    // A missing "trace" is accepted, but an explicit null is not undefined and is rejected.
    if (!trace.isUndefined() && !trace.isArray())
        throw JsonFormatError(u"\"trace\" in the AI reply is not a list"_s);
    // Compared with the JSON value true, so 1 or "true" does not count as success.
    if (o.value(u"ok"_s) == QJsonValue(true)) {
        // Every reader of an answer gets it without text-reordering bidi controls.
        QJsonObject cleaned = o;
        cleaned.insert(u"answer"_s, TextClean::withoutBidiControls(o.value(u"answer"_s)));
        return cleaned;
    }
    // A 200 without a true "ok" is still a failure, and its "answer" then serves as the error
    // message.
    throw OrchestraException(RecordJson::text(o.value(u"answer"_s), u"Orchestra-Fehler"_s),
                             OrchestraErrorKind::failed);
}

QString AiClient::readVisionReply(int status, const QByteArray &body)
{
    // These statuses need their own error kind. Others go on to the body, so unlike in readReply()
    // a 500 without a JSON object raises JsonFormatError.
    if (status == 401 || status == 403 || status == 429)
        throwFor(status, body);
    const QJsonObject o = requireObject(body);
    if (status == 200 && o.value(u"ok"_s) == QJsonValue(true))
        return TextClean::withoutBidiControls(RecordJson::text(o.value(u"answer"_s)));
    // Takes "answer" first, then "error", then the fixed German text.
    const QString message =
        RecordJson::text(o.value(u"answer"_s),
                         RecordJson::text(o.value(u"error"_s), u"Bildanalyse fehlgeschlagen"_s));
    throw OrchestraException(message, OrchestraErrorKind::failed);
}

QCoro::Task<QJsonObject> AiClient::call(QString system, QString task, QString mode, int maxTokens,
                                        std::optional<QString> model)
{
    // The parameters are taken by value so that they live in the coroutine while it is suspended;
    // references could dangle by then.
    const QByteArray body = callBody(system, task, mode, maxTokens, model);
    const Reply reply = co_await post(u"orchestra"_s, body);
    co_return readReply(reply.status, reply.body);
}

QCoro::Task<QString> AiClient::visionRaw(QString imageBase64, int maxTokens, QString mediaType,
                                         QString model, QString system, QString task)
{
    OrderedJsonObject body;
    body.insert(u"mode"_s, u"vision"_s)
        .insert(u"model"_s, model)
        .insert(u"system"_s, system)
        .insert(u"task"_s, task)
        .insert(u"imageBase64"_s, imageBase64)
        .insert(u"imageMediaType"_s, mediaType)
        .insert(u"maxTokens"_s, maxTokens);
    const QByteArray bytes = body.toJson();
    const Reply reply = co_await post(u"orchestra"_s, bytes);
    co_return readVisionReply(reply.status, reply.body);
}

QCoro::Task<QJsonValue> AiClient::completeJson(int maxTokens, QString system, QString task,
                                               std::optional<QString> model)
{
    const QString prompt = system + u"\n\n"_s + Prompts::jsonOnly();
    // A model is always named here, unlike in a bare call(), which leaves the key out when none is
    // given.
    const QString chosen = model ? *model : m_models.defaultModel;
    const QJsonObject reply = co_await call(prompt, task, u"direct"_s, maxTokens, chosen);
    // The model's JSON arrives as text inside "answer", so it is parsed separately from the reply
    // around it.
    co_return extractJson(RecordJson::text(reply.value(u"answer"_s)));
}

QCoro::Task<QString> AiClient::complete(QJsonArray messages, QString system)
{
    const QString task = messagesToTask(messages);
    // Relies on the defaults of call(): mode "auto", 2000 tokens and no model.
    const QJsonObject reply = co_await call(system, task);
    co_return RecordJson::text(reply.value(u"answer"_s));
}

QString AiClient::messagesToTask(const QJsonArray &messages)
{
    // Roles are dropped and parts of other types skipped: the contents "Hi" and [text "A", image,
    // text "B"] become "Hi", "A" and "B" on three lines.
    QString task;
    for (const QJsonValue &message : messages) {
        const QJsonValue content = message.toObject().value(u"content"_s);
        if (content.isString()) {
            task += content.toString() + u'\n';
        } else if (content.isArray()) {
            for (const QJsonValue &part : content.toArray()) {
                const QJsonObject p = part.toObject();
                if (part.isObject() && p.value(u"type"_s) == QJsonValue(u"text"_s))
                    task += RecordJson::text(p.value(u"text"_s)) + u'\n';
            }
        }
    }
    return task.trimmed();
}

QJsonObject AiClient::imageBlock(const QString &base64, const QString &mediaType)
{
    const QJsonObject source{
        {u"type"_s, u"base64"_s}, {u"media_type"_s, mediaType}, {u"data"_s, base64}};
    return {{u"type"_s, u"image"_s}, {u"source"_s, source}};
}

QJsonObject AiClient::pdfBlock(const QString &base64)
{
    // Same layout as an image source, but the outer type is "document". messagesToTask() passes
    // over both kinds of block, as neither has the type "text".
    const QJsonObject source{
        {u"type"_s, u"base64"_s}, {u"media_type"_s, u"application/pdf"_s}, {u"data"_s, base64}};
    return {{u"type"_s, u"document"_s}, {u"source"_s, source}};
}
