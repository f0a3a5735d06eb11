#pragma once

#include "ai/model_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

class BackendClient;

enum class OrchestraErrorKind
{
    unauthorized,
    rateLimited,
    /// The backend has no AI provider set up (503 "no_provider"); retrying cannot help.
    notConfigured,
    failed
};

/// A failed AI call; the message is meant for the learner (German, or as the server sent it).
class OrchestraException : public std::runtime_error
{
public:
    OrchestraException(const QString &message, OrchestraErrorKind kind)
        : std::runtime_error((QStringLiteral("OrchestraException: ") + message).toStdString()),
          m_message(message), m_kind(kind)
    {}

    const QString &message() const { return m_message; }
    OrchestraErrorKind kind() const { return m_kind; }
    /// "OrchestraException: " and the message.
    QString text() const { return QString::fromStdString(what()); }

private:
    QString m_message;
    OrchestraErrorKind m_kind;
};

/// The one client of the backend's AI functions: the request envelope, its headers, the reply
/// handling and the JSON extraction. The calls of each area (courses, lessons, coding, ...)
/// live in that area's class on top of it (`CourseAi` and its siblings): a new area is one more
/// such class, which `AppState` owns and offers as a property named after it. Stateless: the
/// access token is read afresh for every call, and several calls may run at once.
class AiClient
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    explicit AiClient(BackendClient &client, ModelSettings models = {});
    AiClient(const AiClient &) = delete;
    AiClient &operator=(const AiClient &) = delete;

    const ModelSettings &models() const { return m_models; }

    /// The three request headers for the current session; throws `unauthorized` without one.
    Headers authHeaders() const;
    /// "content-type", "apikey" and "authorization", in that order.
    static Headers headers(const QString &publishableKey, const QString &accessToken);
    /// The current session's access token; throws `unauthorized` when there is none.
    QString requireToken() const;

    /// One request to the AI function; the reply object when its "ok" is true.
    QCoro::Task<QJsonObject> call(QString system, QString task,
                                  QString mode = QStringLiteral("auto"), int maxTokens = 2000,
                                  std::optional<QString> model = std::nullopt);
    /// A request with an image (standard Base64, no data-URL prefix); the answer text.
    QCoro::Task<QString> visionRaw(QString imageBase64, int maxTokens, QString mediaType,
                                   QString model, QString system, QString task);
    /// A JSON value from the model; the system prompt is told to answer with JSON only.
    QCoro::Task<QJsonValue> completeJson(int maxTokens, QString system, QString task,
                                         std::optional<QString> model = std::nullopt);
    /// Plain text from a chat history (empty when the reply has no answer).
    QCoro::Task<QString> complete(QJsonArray messages, QString system);
    /// POSTs a body to a backend function with the headers above: exactly those headers, no
    /// time limit and no retry.
    QCoro::Task<Reply> post(QString function, QByteArray body) const;

    /// Message parts of the chat form for an image and for a PDF document.
    static QJsonObject imageBlock(const QString &base64, const QString &mediaType);
    static QJsonObject pdfBlock(const QString &base64);

    /// The reply handling of `call`, given the status and body that came back.
    static QJsonObject readReply(int status, const QByteArray &body);
    /// The reply handling of `visionRaw`.
    static QString readVisionReply(int status, const QByteArray &body);
    /// The exception for a refused or failed request.
    [[noreturn]] static void throwFor(int status, const QByteArray &body);
    /// A 200 body as an object; anything else is a format error, not an AI-service error.
    static QJsonObject requireObject(const QByteArray &body);
    /// The text of a chat history: text contents and text parts, one per line, trimmed.
    static QString messagesToTask(const QJsonArray &messages);
    /// The request body of `call`, keys in their fixed order.
    static QByteArray callBody(const QString &system, const QString &task, const QString &mode,
                               int maxTokens, const std::optional<QString> &model);

private:
    BackendClient &m_client;
    ModelSettings m_models;
};
