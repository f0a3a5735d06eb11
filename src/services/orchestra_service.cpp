/*
 * Sends the app's AI requests as JSON to the backend functions "orchestra" and "support" and turns
 * the replies into typed results or exceptions. Text requests run through completeJson or complete
 * into call, then callBody, post and readReply; picture requests run through visionRaw and
 * readVisionReply. The feature methods add a prompt, a token budget and a model name from
 * m_models. They differ in how they fail: some let the exception through, others catch it and
 * return an empty or negative result, so a caller must know which kind it is using.
 */
#include "orchestra_service.h"

#include "ai/course_prompts.h"
#include "ai/json_repair.h"
#include "ai/judge_prompt.h"
#include "ai/lesson_prompts.h"
#include "ai/module_prompts.h"
#include "ai/prompts.h"
#include "ai/system_prompt.h"
#include "backend/backend_client.h"
#include "backend/errors.h"
#include "l10n/app_strings.h"
#include "models/column_map.h"
#include "models/record_json.h"
#include "models/user_profile.h"

#include <QJsonDocument>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Reaches the learner as it stands, because aiErrorText returns the message of an unauthorized
// error instead of a generic text.
const QString kNotSignedIn = u"Bitte melde dich an, um Morvik zu nutzen."_s;

// The lenient reader for error bodies: an empty or non-JSON body must not hide the HTTP status
// that throwFor is about to report, so it counts as an object without fields.
QJsonObject objectOrEmpty(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// A 200 body must be an object; anything else is a format error, not an AI-service error.
QJsonObject requireObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(u"Invalid JSON in the AI reply: %1"_s.arg(error.errorString()));
    // Valid JSON such as [1,2] gets past the parse check, but the callers look up named fields and
    // need an object.
    if (!doc.isObject())
        throw JsonFormatError(u"The AI reply is not a JSON object"_s);
    return doc.object();
}

// A lesson answer must be an object whose lists hold objects; anything else fails the attempt.
Lesson readLesson(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw DataFormatError(u"The lesson is not a JSON object"_s);
    return Lesson::fromJson(answer.toObject());
}

} // namespace

OrchestraService::OrchestraService(BackendClient &client, ModelSettings models, QObject *parent)
    : QObject(parent), m_client(client), m_models(std::move(models))
{}

OrchestraService::Headers OrchestraService::headers(const QString &publishableKey,
                                                    const QString &accessToken)
{
    return {{"content-type", "application/json"},
            {"apikey", publishableKey.toUtf8()},
            {"authorization", "Bearer " + accessToken.toUtf8()}};
}

// Treats a missing session and an empty token alike and throws before anything is sent. The
// exception travels through post, so callers that swallow failures, such as detectIntent, give
// their fallback to a signed-out user too.
QString OrchestraService::requireToken() const
{
    const std::optional<AuthSession> session = m_client.currentSession();
    if (!session || session->accessToken.isEmpty())
        throw OrchestraException(kNotSignedIn, OrchestraErrorKind::unauthorized);
    return session->accessToken;
}

// Reads the session anew for each request, so a token that changed since the last one is picked up
// without any state here.
OrchestraService::Headers OrchestraService::authHeaders() const
{
    return headers(m_client.publishableKey(), requireToken());
}

// Returns status and body unjudged; readReply, readVisionReply and submitSupport each apply their
// own rules. The arguments are taken by value because the coroutine frame has to own them while
// the request is under way.
QCoro::Task<OrchestraService::Reply> OrchestraService::post(QString function, QByteArray body) const
{
    // Exactly the three headers, no time limit and no retry: a resent AI request would cost
    // the learner's quota twice.
    FunctionOptions options;
    options.onlyHeaders = authHeaders();
    options.timeoutMs = 0;
    options.retryUnauthorized = false;
    // A named value: GCC 12 destroys a braced temporary argument of a coroutine twice.
    const BackendClient::FunctionReply reply = co_await m_client.invoke(function, body, options);
    co_return Reply{reply.status, reply.body};
}

// Without a model the key is left out of the body altogether rather than sent as null.
QByteArray OrchestraService::callBody(const QString &system, const QString &task,
                                      const QString &mode, int maxTokens,
                                      const std::optional<QString> &model)
{
    OrderedJsonObject body;
    body.insert(u"task"_s, task)
        .insert(u"system"_s, system)
        .insert(u"mode"_s, mode)
        .insert(u"maxTokens"_s, maxTokens);
    if (model)
        body.insert(u"model"_s, *model);
    return body.toJson();
}

// Does not return: it ends in a throw whatever the body holds. The body supplies the text and the
// status supplies the kind, so a 429 with {"error":"limit"} becomes a rateLimited error saying
// "limit".
void OrchestraService::throwFor(int status, const QByteArray &body)
{
    const QJsonObject o = objectOrEmpty(body);
    QString message = u"Morvik ist gerade nicht erreichbar."_s;
    // The order is a ranking, and the break makes the first field present win: with both "answer"
    // and "error" in the body, "answer" is the message. With none of the three, the default text
    // above stays.
    for (const QString &key : {u"answer"_s, u"error"_s, u"message"_s}) {
        if (!RecordJson::isAbsent(o.value(key))) {
            message = RecordJson::text(o.value(key));
            break;
        }
    }
    // A 503 alone is an ordinary failure; it takes the error code "no_provider" as well to become
    // notConfigured, which aiErrorText answers with a setup hint instead of the generic text.
    const OrchestraErrorKind kind =
        status == 401 || status == 403 ? OrchestraErrorKind::unauthorized
        : status == 429                ? OrchestraErrorKind::rateLimited
        : status == 503 && o.value(u"error"_s) == QJsonValue(u"no_provider"_s)
            ? OrchestraErrorKind::notConfigured
            : OrchestraErrorKind::failed;
    throw OrchestraException(message, kind);
}

// Checks in a fixed order: status, JSON object, trace, then ok. What it returns has therefore
// passed as a success, and callers read "answer" without looking at "ok" again.
QJsonObject OrchestraService::readReply(int status, const QByteArray &body)
{
    if (status != 200)
        throwFor(status, body);
    const QJsonObject o = requireObject(body);
    // The field may be missing, but a present null is not undefined and so fails. The check comes
    // before "ok", so a malformed trace rejects even a reply that reports success.
    const QJsonValue trace = o.value(u"trace"_s);
    if (!trace.isUndefined() && !trace.isArray())
        throw JsonFormatError(u"\"trace\" in the AI reply is not a list"_s);
    // Compares with the boolean itself: 1 or "true" does not count as success.
    if (o.value(u"ok"_s) == QJsonValue(true))
        return o;
    throw OrchestraException(RecordJson::text(o.value(u"answer"_s), u"Orchestra-Fehler"_s),
                             OrchestraErrorKind::failed);
}

// Differs from readReply in that only 401, 403 and 429 go to throwFor. With another status the
// body is still parsed first, so a 500 carrying a JSON object yields its own text, while one
// carrying plain text ends as a JsonFormatError.
QString OrchestraService::readVisionReply(int status, const QByteArray &body)
{
    if (status == 401 || status == 403 || status == 429)
        throwFor(status, body);
    const QJsonObject o = requireObject(body);
    if (status == 200 && o.value(u"ok"_s) == QJsonValue(true))
        return RecordJson::text(o.value(u"answer"_s));
    // The inner call is the fallback of the outer one: "answer" first, then "error", then the
    // fixed text.
    const QString message =
        RecordJson::text(o.value(u"answer"_s),
                         RecordJson::text(o.value(u"error"_s), u"Bildanalyse fehlgeschlagen"_s));
    throw OrchestraException(message, OrchestraErrorKind::failed);
}

// The shared path of the text requests. The whole reply object is returned so that the caller
// decides whether "answer" is plain text or holds JSON.
QCoro::Task<QJsonObject> OrchestraService::call(QString system, QString task, QString mode,
                                                int maxTokens, std::optional<QString> model)
{
    const QByteArray body = callBody(system, task, mode, maxTokens, model);
    const Reply reply = co_await post(u"orchestra"_s, body);
    co_return readReply(reply.status, reply.body);
}

// Makes one attempt with one model and returns the answer text unparsed. Choosing another model
// and reading the text are left to readLearningImage.
QCoro::Task<QString> OrchestraService::visionRaw(QString imageBase64, int maxTokens,
                                                 QString mediaType, QString model, QString system,
                                                 QString task)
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

// Adds the JSON-only instruction to the system prompt, then extracts the JSON value from the
// answer text. That value may be of any JSON type, so callers check for an object or pass it to a
// reader that interprets it.
QCoro::Task<QJsonValue> OrchestraService::completeJson(int maxTokens, QString system, QString task,
                                                       std::optional<QString> model)
{
    const QString prompt = system + u"\n\n"_s + Prompts::jsonOnly();
    // A caller without a preference, such as recommendLanguage, gets the default model by name, so
    // the request built here names a model in either case.
    const QString chosen = model ? *model : m_models.defaultModel;
    const QJsonObject reply = co_await call(prompt, task, u"direct"_s, maxTokens, chosen);
    co_return extractJson(RecordJson::text(reply.value(u"answer"_s)));
}

// For answers in free text: no JSON instruction is added, and mode, budget and model are left to
// the default arguments of call.
QCoro::Task<QString> OrchestraService::complete(QJsonArray messages, QString system)
{
    const QString task = messagesToTask(messages);
    const QJsonObject reply = co_await call(system, task);
    co_return RecordJson::text(reply.value(u"answer"_s));
}

// Flattens a chat into one text, one line break after each piece. Roles are dropped, and of list
// content only the text parts survive: a message "Hi" followed by one with an image part and the
// text part "Why?" becomes the two lines "Hi" and "Why?".
QString OrchestraService::messagesToTask(const QJsonArray &messages)
{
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
    // Removes the line break after the last piece; a chat without text gives an empty task.
    return task.trimmed();
}

// Sends the chat as a single task, so the model sees the earlier turns as plain text without
// knowing who said what.
QCoro::Task<QString> OrchestraService::ask(QJsonArray messages, UserProfile profile)
{
    const QString system = buildSystemPrompt(profile, Prompts::askInstruction());
    const QString task = messagesToTask(messages);
    const QJsonObject reply = co_await call(system, task, u"direct"_s, 700, m_models.chatModel);
    co_return RecordJson::text(reply.value(u"answer"_s));
}

QCoro::Task<SupportResult> OrchestraService::submitSupport(QString contactEmail,
                                                           std::optional<QString> imageBase64,
                                                           QString imageMediaType, QString message)
{
    OrderedJsonObject body;
    body.insert(u"message"_s, message);
    if (!contactEmail.isEmpty())
        body.insert(u"contactEmail"_s, contactEmail);
    // Picture and media type travel together; without a picture the media type passed in is
    // ignored.
    if (imageBase64) {
        body.insert(u"imageBase64"_s, *imageBase64);
        body.insert(u"imageMediaType"_s, imageMediaType);
    }
    const QByteArray bytes = body.toJson();
    const Reply reply = co_await post(u"support"_s, bytes);
    if (reply.status != 200)
        throwFor(reply.status, reply.body);
    // Being a support reply, this one is checked here and not by readReply: no trace is expected,
    // and the failure text comes from "error" instead of "answer".
    const QJsonObject o = requireObject(reply.body);
    if (o.value(u"ok"_s) != QJsonValue(true))
        throw OrchestraException(RecordJson::text(o.value(u"error"_s), u"Support-Fehler"_s),
                                 OrchestraErrorKind::failed);
    SupportResult result;
    const QString category = RecordJson::text(o.value(u"category"_s));
    // An empty category keeps the default that SupportResult starts with.
    if (!category.isEmpty())
        result.category = category;
    result.answer = RecordJson::text(o.value(u"answer"_s));
    co_return result;
}

// Guarantees an object and nothing about its fields. buildSubTopicBlocks reads "areas" and "kind"
// from it and copes with their absence.
QCoro::Task<QJsonObject> OrchestraService::planLearningTopic(UserProfile profile, QString topic)
{
    const QString system = buildSystemPrompt(profile, CoursePrompts::planTopicInstructions(topic));
    const QString task = CoursePrompts::planTopicTask(topic);
    const QJsonValue answer = co_await completeJson(4200, system, task, m_models.planModel);
    if (!answer.isObject())
        throw DataFormatError(u"The topic plan is not a JSON object"_s);
    co_return answer.toObject();
}

// Lets failures through, and its two callers treat them differently: subAreaChain turns one into
// an empty list, while the last step of buildSubTopicBlocks passes it on.
QCoro::Task<QList<QJsonObject>>
OrchestraService::buildAreaBlocks(UserProfile profile, QString topic, QString area, QString context,
                                  QString description, QString kind, QString level)
{
    const QString instructions =
        CoursePrompts::areaBlocksInstructions(topic, area, context, description, kind, level);
    const QString system = buildSystemPrompt(profile, instructions);
    const QString task = CoursePrompts::areaBlocksTask(topic, area);
    const QJsonValue answer = co_await completeJson(4200, system, task, m_models.planModel);
    co_return CourseAnswers::blocks(answer);
}

// Returns just the blocks found missing from the given titles, for the caller to append. An empty
// result can mean a complete list or a failed check; the two are not told apart.
QCoro::Task<QList<QJsonObject>> OrchestraService::verifyAreaBlocks(UserProfile profile,
                                                                   QString topic, QString area,
                                                                   QStringList titles,
                                                                   QString description)
{
    // With no titles there is no list to complete, so the request is saved.
    if (titles.isEmpty())
        co_return QList<QJsonObject>();
    try {
        const QString system = CoursePrompts::verifySystem(profile, topic, area, description);
        const QString task = CoursePrompts::verifyTask(topic, area, titles);
        const QJsonValue answer = co_await completeJson(1200, system, task, m_models.planModel);
        co_return CourseAnswers::missing(answer);
    } catch (...) {
        // Verification only adds to a list that already stands.
        co_return QList<QJsonObject>();
    }
}

// Treats an area as a topic of its own: plans it, then fills the planned sub-areas in batches of
// three. If the plan fails or yields no block at all, a single request for the whole area takes
// over.
QCoro::Task<QList<QJsonObject>>
OrchestraService::buildSubTopicBlocks(UserProfile profile, QString topic, QString area,
                                      QString context, std::optional<QString> planningSubject,
                                      ProgressFn onProgress)
{
    // The callback is optional. Capturing it by reference is sound because the parameter lives in
    // this coroutine's frame, which outlasts each suspension below.
    const auto report = [&onProgress](const QString &text) {
        if (onProgress)
            onProgress(text);
    };
    report(CoursePrompts::subCoursePlanningStatus(area));
    // The planning subject replaces the area name in the plan request alone; status texts, group
    // names and the fallback keep using the area.
    const QString subject = (planningSubject ? *planningSubject : area).trimmed();

    std::optional<QJsonObject> plan;
    try {
        plan = co_await planLearningTopic(profile, subject);
    } catch (...) {
        // The flat list of the whole area below stands in for a sub-plan that failed.
        plan.reset();
    }

    QList<QJsonObject> collected;
    if (plan) {
        // A missing or non-list "areas" becomes an empty array, so total is 0, the loop is skipped
        // and the fallback runs.
        const QJsonArray areas = plan->value(u"areas"_s).toArray();
        const QString subKind = RecordJson::text(plan->value(u"kind"_s));
        const int total = int(areas.size());
        for (int start = 0; start < total; start += 3) {
            // The last batch may be short: 7 areas give the index ranges 0-3, 3-6 and 6-7, end
            // excluded, reported as 1 to 3, 4 to 6 and 7 to 7.
            const int end = std::min(start + 3, total);
            report(CoursePrompts::subCourseBatchStatus(area, start + 1, end, total));
            // Tasks start at once, so the batch runs side by side; awaiting them in order
            // keeps the blocks in plan order whatever finishes first.
            std::vector<QCoro::Task<QList<QJsonObject>>> chains;
            // Each chain makes its two requests one after the other, so at most three requests of
            // this course are under way together.
            for (int i = start; i < end; ++i) {
                const QJsonObject subArea = areas.at(i).toObject();
                chains.push_back(subAreaChain(profile, area, subArea, context, subKind));
            }
            for (const auto &chain : chains)
                collected += co_await chain;
        }
    }
    // A partial course wins over the flat list: blocks from a single sub-area are enough to skip
    // the fallback.
    if (!collected.isEmpty())
        co_return collected;
    const QString none;
    const QString level = u"komplett"_s;
    // Nothing stands behind this request, so its failure reaches the caller.
    co_return co_await buildAreaBlocks(profile, topic, area, context, none, none, level);
}

// Moves one level down: the area takes the place of the topic and the sub-area that of the area.
// The check has to follow the build because it needs the titles of the finished blocks.
QCoro::Task<QList<QJsonObject>> OrchestraService::subAreaChain(UserProfile profile, QString area,
                                                               QJsonObject subArea, QString context,
                                                               QString subKind)
{
    const QString subTitle = RecordJson::text(subArea.value(u"title"_s));
    // Without a title there is nothing to ask for, so the entry is skipped without a request.
    if (subTitle.isEmpty())
        co_return QList<QJsonObject>();
    try {
        const QString description = RecordJson::text(subArea.value(u"description"_s));
        const QString level = u"komplett"_s;
        QList<QJsonObject> blocks =
            co_await buildAreaBlocks(profile, area, subTitle, context, description, subKind, level);
        const QStringList titles = CourseAnswers::titles(blocks);
        // verifyAreaBlocks answers its own failure with an empty list, so the blocks already built
        // survive a failed check.
        blocks += co_await verifyAreaBlocks(profile, area, subTitle, titles, description);
        // Grouping comes last so that the added blocks are labelled too; area "Grammatik" and
        // sub-area "Verben" give "Grammatik · Verben".
        co_return CourseAnswers::withGroup(blocks, area + u" · "_s + subTitle);
    } catch (...) {
        // One failing sub-area leaves a gap; its siblings still make the course.
        co_return QList<QJsonObject>();
    }
}

QCoro::Task<CourseAnswers::Intent> OrchestraService::detectIntent(UserProfile profile, QString text)
{
    try {
        const QString system = CoursePrompts::intentSystem(profile);
        // The learner's words are the whole task; the instructions sit in the system prompt.
        const QString task = text.trimmed();
        const QJsonValue answer = co_await completeJson(200, system, task, m_models.planModel);
        co_return CourseAnswers::Intent::read(answer);
    } catch (...) {
        // Routing must always go somewhere; learning is the safe default.
        co_return CourseAnswers::Intent();
    }
}

// Works like planLearningTopic but on the blueprint model, and likewise checks only that the
// answer is an object, not which fields it has.
QCoro::Task<QJsonObject> OrchestraService::buildProjectBlueprint(UserProfile profile,
                                                                 QString experience, QString idea,
                                                                 QString program, QString size)
{
    const QString instructions =
        CoursePrompts::blueprintInstructions(experience, idea, program, size);
    const QString system = buildSystemPrompt(profile, instructions);
    const QString task = CoursePrompts::blueprintTask(experience, idea, program, size);
    const QJsonValue answer = co_await completeJson(4200, system, task, m_models.blueprintModel);
    if (!answer.isObject())
        throw DataFormatError(u"The blueprint is not a JSON object"_s);
    co_return answer.toObject();
}

// Asks the vision model, then the fallback model, and takes the first answer that arrives. It
// reports failure as an empty reading, not as an exception.
QCoro::Task<CourseAnswers::ImageReading>
OrchestraService::readLearningImage(QString base64, QString words, UserProfile profile)
{
    const QString system = buildSystemPrompt(profile, CoursePrompts::learningImageInstructions());
    const QString task = CoursePrompts::learningImageTask(words);
    // The type is fixed, so the caller has to pass JPEG data.
    const QString mediaType = u"image/jpeg"_s;
    const QStringList models{m_models.visionModel, m_models.visionFallbackModel};
    for (const QString &model : models) {
        // Keeps a failed request apart from an empty answer: an empty text still counts as an
        // answer and ends the loop. Reading it after the try block also keeps an error in the
        // reading from being taken for a failed model.
        std::optional<QString> answer;
        try {
            answer = co_await visionRaw(base64, 400, mediaType, model, system, task);
        } catch (...) {
            // The next model gets its turn; after the last, the reading is empty.
            answer.reset();
        }
        if (answer)
            co_return CourseAnswers::ImageReading::read(*answer);
    }
    co_return CourseAnswers::ImageReading();
}

QCoro::Task<Lesson> OrchestraService::buildLesson(UserProfile profile, QString topic, bool compact,
                                                  QStringList covered)
{
    const QString system = buildSystemPrompt(profile, LessonPrompts::lessonInstructions(compact));
    const QString task = LessonPrompts::lessonTask(topic, covered);
    const int budget = LessonPrompts::maxTokens(compact);
    try {
        const QJsonValue answer = co_await completeJson(budget, system, task, m_models.lessonModel);
        co_return readLesson(answer);
    } catch (...) {
        // The lesson model's failure, whatever it was, gets one more try below.
    }
    // The second attempt stands after the try block because C++ does not allow co_await inside a
    // catch handler. It reuses prompt, task and budget, changes the model alone, and its failure
    // goes to the caller.
    const QJsonValue answer = co_await completeJson(budget, system, task, m_models.defaultModel);
    co_return readLesson(answer);
}

// Names no model, so completeJson uses the default one.
QCoro::Task<ModuleAnswers::Recommendation> OrchestraService::recommendLanguage(UserProfile profile,
                                                                               QString description)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::recommendInstruction());
    const QString task = ModulePrompts::recommendTask(description);
    const QJsonValue answer = co_await completeJson(800, system, task);
    co_return ModuleAnswers::Recommendation::read(answer);
}

QCoro::Task<QList<ModuleAnswers::OutlineStep>>
OrchestraService::buildCodingOutline(UserProfile profile, QString description, QString language)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::outlineInstruction(language));
    const QString task = ModulePrompts::outlineTask(description, language);
    const QJsonValue answer = co_await completeJson(700, system, task, m_models.lessonModel);
    co_return ModuleAnswers::outline(answer);
}

// Writes the code of one step; the titles of the finished steps go into the instruction, since
// requests share no memory of each other here.
QCoro::Task<ModuleAnswers::StepCode>
OrchestraService::buildCodingStep(UserProfile profile, QString language, QStringList doneTitles,
                                  QString description, QString goal, QString title)
{
    const QString instruction =
        ModulePrompts::stepInstruction(language, doneTitles, description, goal, title);
    const QString system = buildSystemPrompt(profile, instruction);
    const QString task = ModulePrompts::stepTask(title);
    const QJsonValue answer = co_await completeJson(1100, system, task, m_models.lessonModel);
    co_return ModuleAnswers::StepCode::read(answer);
}

// Wraps the error in a one-message chat to go through complete, so the result is free text and not
// JSON.
QCoro::Task<QString> OrchestraService::fixCodingError(UserProfile profile, QString language,
                                                      QString description, QString error)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::fixInstruction(language));
    const QJsonObject message{{u"role"_s, u"user"_s},
                              {u"content"_s, ModulePrompts::fixMessage(description, error)}};
    const QJsonArray messages{message};
    co_return co_await complete(messages, system);
}

QCoro::Task<ModuleAnswers::WritingEvaluation> OrchestraService::evaluateWriting(UserProfile profile,
                                                                                QString text)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::writingInstruction());
    const QString task = ModulePrompts::writingTask(text);
    const QJsonValue answer = co_await completeJson(3000, system, task);
    co_return ModuleAnswers::WritingEvaluation::read(answer);
}

QCoro::Task<bool> OrchestraService::judgeAnswer(UserProfile profile, QStringList accept,
                                                QString answer, QString given, QString prompt)
{
    // A fixed examiner's instruction: neither the persona nor the profile goes around it.
    Q_UNUSED(profile);
    // Input of spaces alone counts as blank and costs no request.
    if (given.trimmed().isEmpty())
        co_return false;
    try {
        const QString system = JudgePrompt::instruction();
        const QString task = JudgePrompt::task(prompt, answer, accept, given);
        const QJsonValue verdict = co_await completeJson(60, system, task, m_models.chatModel);
        co_return JudgePrompt::verdict(verdict);
    } catch (...) {
        // A second opinion that cannot be had leaves the answer as the local check found it.
        co_return false;
    }
}

// Builds a picture part for the content list of a chat message. messagesToTask skips such parts,
// so the picture does not reach a task built from that chat.
QJsonObject OrchestraService::imageBlock(const QString &base64, const QString &mediaType)
{
    const QJsonObject source{
        {u"type"_s, u"base64"_s}, {u"media_type"_s, mediaType}, {u"data"_s, base64}};
    return {{u"type"_s, u"image"_s}, {u"source"_s, source}};
}

// The same shape as imageBlock, but with the outer type "document" and a fixed media type.
QJsonObject OrchestraService::pdfBlock(const QString &base64)
{
    const QJsonObject source{
        {u"type"_s, u"base64"_s}, {u"media_type"_s, u"application/pdf"_s}, {u"data"_s, base64}};
    return {{u"type"_s, u"document"_s}, {u"source"_s, source}};
}

// Rethrows the stored exception because its type can be examined only in a catch clause. Rate
// limits, ordinary failures and foreign exceptions share the generic text, as does a null pointer,
// which must not be rethrown.
QString aiErrorText(std::exception_ptr failure, const AppStrings &strings)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        if (e.kind() == OrchestraErrorKind::unauthorized)
            return e.message();
        // Retrying cannot help until someone sets up the provider: say so and where.
        if (e.kind() == OrchestraErrorKind::notConfigured)
            return strings.t(u"aiNotSetUp"_s);
    } catch (...) {
        // Any other failure gets the generic text, which invites a retry.
    }
    return strings.t(u"errorGeneric"_s);
}
