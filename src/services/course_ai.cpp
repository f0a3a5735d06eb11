/*
 * Builds courses by prompting the AI client and turning its JSON into plans and block lists. A
 * large area goes through planLearningTopic(), then one subAreaChain() per planned sub-area, which
 * builds blocks, has them verified and files them in a group; an empty outcome leads to one flat
 * buildAreaBlocks() call. Planning, block building and the blueprint let failures through, while
 * verification, intent detection and image reading turn a failed model call into an empty or
 * default result. The only shared state is the client reference, so calls can overlap.
 */
#include "course_ai.h"

#include "ai/course_prompts.h"
#include "ai/system_prompt.h"
#include "models/column_map.h"
#include "models/record_json.h"
#include "models/user_profile.h"

#include <QJsonArray>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

CourseAi::CourseAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<QJsonObject> CourseAi::planLearningTopic(UserProfile profile, QString topic)
{
    const QString system = buildSystemPrompt(profile, CoursePrompts::planTopicInstructions(topic));
    const QString task = CoursePrompts::planTopicTask(topic);
    const QJsonValue answer =
        co_await m_client.completeJson(4200, system, task, m_client.models().planModel);
    // toObject() would turn an array or null into an empty object, which would pass for a plan
    // without areas. Throwing instead lets the caller see the failure, and buildSubTopicBlocks()
    // then uses its flat list.
    if (!answer.isObject())
        throw DataFormatError(u"The topic plan is not a JSON object"_s);
    co_return answer.toObject();
}

QCoro::Task<QList<QJsonObject>> CourseAi::buildAreaBlocks(UserProfile profile, QString topic,
                                                          QString area, QString context,
                                                          QString description, QString kind,
                                                          QString level)
{
    const QString instructions =
        CoursePrompts::areaBlocksInstructions(topic, area, context, description, kind, level);
    const QString system = buildSystemPrompt(profile, instructions);
    const QString task = CoursePrompts::areaBlocksTask(topic, area);
    const QJsonValue answer =
        co_await m_client.completeJson(4200, system, task, m_client.models().planModel);
    co_return CourseAnswers::blocks(answer);
}

QCoro::Task<QList<QJsonObject>> CourseAi::verifyAreaBlocks(UserProfile profile, QString topic,
                                                           QString area, QStringList titles,
                                                           QString description)
{
    // Without titles there is nothing to check against, so no model call is spent.
    if (titles.isEmpty())
        co_return QList<QJsonObject>();
    try {
        const QString system = CoursePrompts::verifySystem(profile, topic, area, description);
        const QString task = CoursePrompts::verifyTask(topic, area, titles);
        const QJsonValue answer =
            co_await m_client.completeJson(1200, system, task, m_client.models().planModel);
        co_return CourseAnswers::missing(answer);
    } catch (...) {
        // Verification only adds to a list that already stands.
        co_return QList<QJsonObject>();
    }
}

QCoro::Task<QList<QJsonObject>>
CourseAi::buildSubTopicBlocks(UserProfile profile, QString topic, QString area, QString context,
                              std::optional<QString> planningSubject, ProgressFn onProgress)
{
    // An empty std::function throws when called, so callers may pass no callback at all. Capturing
    // by reference works across suspensions because the parameter lives in this coroutine's frame.
    const auto report = [&onProgress](const QString &text) {
        if (onProgress)
            onProgress(text);
    };
    report(CoursePrompts::subCoursePlanningStatus(area));
    // Only an absent subject is replaced by the area; one that was passed is used as given, apart
    // from trimming.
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
        // A missing or wrongly typed "areas" becomes an empty array, so the loop is skipped and
        // the flat list below takes over.
        const QJsonArray areas = plan->value(u"areas"_s).toArray();
        const QString subKind = RecordJson::text(plan->value(u"kind"_s));
        const int total = int(areas.size());
        // Each batch is awaited completely before the next one starts, which caps the parallel
        // chains at three. With 7 areas the index ranges are 0 to 3, 3 to 6 and 6 to 7 (end
        // excluded), reported as 1–3, 4–6 and 7–7 of 7.
        for (int start = 0; start < total; start += 3) {
            const int end = std::min(start + 3, total);
            report(CoursePrompts::subCourseBatchStatus(area, start + 1, end, total));
            // Tasks start at once, so the batch runs side by side; awaiting them in order
            // keeps the blocks in plan order whatever finishes first.
            std::vector<QCoro::Task<QList<QJsonObject>>> chains;
            for (int i = start; i < end; ++i) {
                const QJsonObject subArea = areas.at(i).toObject();
                chains.push_back(subAreaChain(profile, area, subArea, context, subKind));
            }
            // A chain whose build failed delivers an empty list rather than an exception, so the
            // results of its siblings are still collected.
            for (const auto &chain : chains)
                collected += co_await chain;
        }
    }
    // A single block from any sub-area is enough to skip the flat list; gaps left by failed
    // sub-areas are not filled here.
    if (!collected.isEmpty())
        co_return collected;
    // The flat list has no planned description or kind, so a null string goes in for both. This
    // call stands outside any try, which is how its failure reaches the caller.
    const QString none;
    const QString level = u"komplett"_s;
    co_return co_await buildAreaBlocks(profile, topic, area, context, none, none, level);
}

// The parameters are taken by value because the chain is still suspended when the caller's loop
// moves on and its local `subArea` is destroyed; references would dangle.
QCoro::Task<QList<QJsonObject>> CourseAi::subAreaChain(UserProfile profile, QString area,
                                                       QJsonObject subArea, QString context,
                                                       QString subKind)
{
    const QString subTitle = RecordJson::text(subArea.value(u"title"_s));
    if (subTitle.isEmpty())
        co_return QList<QJsonObject>();
    try {
        const QString description = RecordJson::text(subArea.value(u"description"_s));
        const QString level = u"komplett"_s;
        // One level down, the area takes the place of the topic and the sub-title that of the
        // area.
        QList<QJsonObject> blocks =
            co_await buildAreaBlocks(profile, area, subTitle, context, description, subKind, level);
        // The titles must be taken after the build, since verification looks for what they lack.
        // Its finds are appended before grouping so that they land in the same folder: area
        // "Algebra" with sub-title "Brüche" gives "Algebra · Brüche" for built and added blocks
        // alike.
        const QStringList titles = CourseAnswers::titles(blocks);
        blocks += co_await verifyAreaBlocks(profile, area, subTitle, titles, description);
        co_return CourseAnswers::withGroup(blocks, area + u" · "_s + subTitle);
    } catch (...) {
        // One failing sub-area leaves a gap; its siblings still make the course.
        co_return QList<QJsonObject>();
    }
}

QCoro::Task<CourseAnswers::Intent> CourseAi::detectIntent(UserProfile profile, QString text)
{
    try {
        const QString system = CoursePrompts::intentSystem(profile);
        // The learner's own words are the whole task; the instructions for sorting them sit in the
        // system prompt.
        const QString task = text.trimmed();
        const QJsonValue answer =
            co_await m_client.completeJson(200, system, task, m_client.models().planModel);
        co_return CourseAnswers::Intent::read(answer);
    } catch (...) {
        // Routing must always go somewhere; learning is the safe default.
        co_return CourseAnswers::Intent();
    }
}

QCoro::Task<QJsonObject> CourseAi::buildProjectBlueprint(UserProfile profile, QString experience,
                                                         QString idea, QString program,
                                                         QString size)
{
    const QString instructions =
        CoursePrompts::blueprintInstructions(experience, idea, program, size);
    const QString system = buildSystemPrompt(profile, instructions);
    const QString task = CoursePrompts::blueprintTask(experience, idea, program, size);
    const QJsonValue answer =
        co_await m_client.completeJson(4200, system, task, m_client.models().blueprintModel);
    // Same guard as in planLearningTopic(): any other JSON type would otherwise come out as an
    // empty blueprint.
    if (!answer.isObject())
        throw DataFormatError(u"The blueprint is not a JSON object"_s);
    co_return answer.toObject();
}

QCoro::Task<CourseAnswers::ImageReading> CourseAi::readLearningImage(QString base64, QString words,
                                                                     UserProfile profile)
{
    const QString system = buildSystemPrompt(profile, CoursePrompts::learningImageInstructions());
    const QString task = CoursePrompts::learningImageTask(words);
    const QString mediaType = u"image/jpeg"_s;
    const QStringList models{m_client.models().visionModel, m_client.models().visionFallbackModel};
    for (const QString &model : models) {
        std::optional<QString> answer;
        try {
            answer = co_await m_client.visionRaw(base64, 400, mediaType, model, system, task);
        } catch (...) {
            // The next model gets its turn; after the last, the reading is empty.
            answer.reset();
        }
        // Any text that came back ends the search, even an empty one; only a call that throws
        // passes the turn to the next model.
        if (answer)
            co_return CourseAnswers::ImageReading::read(*answer);
    }
    co_return CourseAnswers::ImageReading();
}
