#pragma once

#include "ai/course_answers.h"
#include "ai/model_settings.h"
#include "ai/module_answers.h"
#include "models/lesson.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

class AppStrings;
class UserProfile;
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

/// The answer of the support function.
struct SupportResult
{
    QString category = QStringLiteral("other");
    QString answer;

    bool isAnswer() const { return category == QLatin1String("question"); }
};

/// The one client of the backend's AI function. Stateless: the access token is read afresh for
/// every call, and several calls may run at once.
class OrchestraService : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    OrchestraService(BackendClient &client, ModelSettings models = {}, QObject *parent = nullptr);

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
    /// A short side question while learning: the last messages ({"role","content"}) in, a
    /// brief answer out.
    QCoro::Task<QString> ask(QJsonArray messages, UserProfile profile);
    /// Sends a message to the support team; a question may be answered at once.
    QCoro::Task<SupportResult> submitSupport(QString contactEmail,
                                             std::optional<QString> imageBase64,
                                             QString imageMediaType, QString message);
    /// POSTs a body to a backend function with the headers above (the speech service uses it).
    QCoro::Task<Reply> post(QString function, QByteArray body) const;

    /// Called with a status text while a long build goes on.
    using ProgressFn = std::function<void(const QString &)>;

    /// Splits a topic into learning areas; the planner's object as it came.
    QCoro::Task<QJsonObject> planLearningTopic(UserProfile profile, QString topic);
    /// The block list of one area. `level` is "komplett" or "basic". A wrongly shaped answer
    /// fails like any other failure.
    QCoro::Task<QList<QJsonObject>> buildAreaBlocks(UserProfile profile, QString topic,
                                                    QString area, QString context,
                                                    QString description, QString kind,
                                                    QString level);
    /// Blocks the examiner finds missing from `titles`. Never fails: a build is never stopped
    /// by its verification, so every failure gives an empty list.
    QCoro::Task<QList<QJsonObject>> verifyAreaBlocks(UserProfile profile, QString topic,
                                                     QString area, QStringList titles,
                                                     QString description);
    /// An area too big for one list, planned as a sub-course whose sub-areas are built and
    /// verified three at a time; the blocks carry their folder in "group". Falls back to one
    /// flat list of the whole area when the sub-plan fails or yields nothing; only that
    /// fallback's failure reaches the caller. `planningSubject` defaults to the area.
    QCoro::Task<QList<QJsonObject>> buildSubTopicBlocks(UserProfile profile, QString topic,
                                                        QString area, QString context,
                                                        std::optional<QString> planningSubject,
                                                        ProgressFn onProgress);
    /// Whether a free request means learning, practising for a test or building something.
    /// Never fails: every problem means "learn".
    QCoro::Task<CourseAnswers::Intent> detectIntent(UserProfile profile, QString text);
    /// The milestone plan of a build project; the model's object as it came.
    QCoro::Task<QJsonObject> buildProjectBlueprint(UserProfile profile, QString experience,
                                                   QString idea, QString program, QString size);
    /// What a learner's photo (base64 JPEG) is about, asked of the vision model and then of its
    /// fallback. Never fails: at worst both texts are empty.
    QCoro::Task<CourseAnswers::ImageReading> readLearningImage(QString base64, QString words,
                                                               UserProfile profile);
    /// A lesson on `topic` (sent as given) that builds on the `covered` titles: asked of the
    /// lesson model, then once more of the default model when that fails in any way, a lesson
    /// that cannot be read included. The sizes asked for are not enforced here.
    QCoro::Task<Lesson> buildLesson(UserProfile profile, QString topic, bool compact,
                                    QStringList covered);

    /// The programming language that suits a project, with alternatives.
    QCoro::Task<ModuleAnswers::Recommendation> recommendLanguage(UserProfile profile,
                                                                 QString description);
    /// The outline of a coding project in `language`: its steps, without code yet.
    QCoro::Task<QList<ModuleAnswers::OutlineStep>>
    buildCodingOutline(UserProfile profile, QString description, QString language);
    /// The code of one step, building on the steps titled `doneTitles`.
    QCoro::Task<ModuleAnswers::StepCode> buildCodingStep(UserProfile profile, QString language,
                                                         QStringList doneTitles,
                                                         QString description, QString goal,
                                                         QString title);
    /// The cause of a pasted error and its fix, as Markdown text.
    QCoro::Task<QString> fixCodingError(UserProfile profile, QString language, QString description,
                                        QString error);
    /// The writing coach's evaluation of a text.
    QCoro::Task<ModuleAnswers::WritingEvaluation> evaluateWriting(UserProfile profile,
                                                                  QString text);
    /// The AI's second opinion on a typed answer the local check refused: whether its core
    /// statement is right. Never fails: a blank answer (without a call), a failed call and any
    /// verdict other than the boolean true all mean no.
    QCoro::Task<bool> judgeAnswer(UserProfile profile, QStringList accept, QString answer,
                                  QString given, QString prompt);

    /// Message parts of the chat form for an image and for a PDF document.
    static QJsonObject imageBlock(const QString &base64, const QString &mediaType);
    static QJsonObject pdfBlock(const QString &base64);

    /// The reply handling of `call`, given the status and body that came back.
    static QJsonObject readReply(int status, const QByteArray &body);
    /// The reply handling of `visionRaw`.
    static QString readVisionReply(int status, const QByteArray &body);
    /// The exception for a refused or failed request.
    [[noreturn]] static void throwFor(int status, const QByteArray &body);
    /// The text of a chat history: text contents and text parts, one per line, trimmed.
    static QString messagesToTask(const QJsonArray &messages);
    /// The request body of `call`, keys in their fixed order.
    static QByteArray callBody(const QString &system, const QString &task, const QString &mode,
                               int maxTokens, const std::optional<QString> &model);

private:
    /// One sub-area of a sub-course: built, verified and filed under "area · sub-area". Any
    /// failure leaves this sub-area empty.
    QCoro::Task<QList<QJsonObject>> subAreaChain(UserProfile profile, QString area,
                                                 QJsonObject subArea, QString context,
                                                 QString subKind);

    BackendClient &m_client;
    ModelSettings m_models;
};

/// What a screen shows for a failed AI call: the message of an `unauthorized` failure, the
/// set-up text when no provider is configured, the generic error text for anything else.
QString aiErrorText(std::exception_ptr failure, const AppStrings &strings);
