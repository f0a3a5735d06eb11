/*
 * Serves each coding request by pairing a system prompt, built from the learner's profile and an
 * instruction, with a task text and sending both through the shared client. Outline, step and
 * language answers arrive as JSON and go through a ModuleAnswers reader, while the error fix
 * returns the model's text as it came. Nothing is kept between calls or caught here, so a failure
 * reaches whoever awaits the task.
 */
#include "coding_ai.h"

#include "ai/module_prompts.h"
#include "ai/system_prompt.h"
#include "models/user_profile.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The client is held by reference and must outlive this object and its running tasks.
CodingAi::CodingAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<ModuleAnswers::Recommendation> CodingAi::recommendLanguage(UserProfile profile,
                                                                       QString description)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::recommendInstruction());
    const QString task = ModulePrompts::recommendTask(description);
    // No model is named here, unlike in the outline and step calls, so the choice is left to
    // completeJson().
    const QJsonValue answer = co_await m_client.completeJson(800, system, task);
    co_return ModuleAnswers::Recommendation::read(answer);
}

QCoro::Task<QList<ModuleAnswers::OutlineStep>>
CodingAi::buildCodingOutline(UserProfile profile, QString description, QString language)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::outlineInstruction(language));
    const QString task = ModulePrompts::outlineTask(description, language);
    const QJsonValue answer =
        co_await m_client.completeJson(700, system, task, m_client.models().lessonModel);
    co_return ModuleAnswers::outline(answer);
}

QCoro::Task<ModuleAnswers::StepCode>
CodingAi::buildCodingStep(UserProfile profile, QString language, QStringList doneTitles,
                          QString description, QString goal, QString title)
{
    const QString instruction =
        ModulePrompts::stepInstruction(language, doneTitles, description, goal, title);
    const QString system = buildSystemPrompt(profile, instruction);
    const QString task = ModulePrompts::stepTask(title);
    // Earlier steps reach the model only as titles inside the instruction; their code is not sent
    // along.
    const QJsonValue answer =
        co_await m_client.completeJson(1100, system, task, m_client.models().lessonModel);
    co_return ModuleAnswers::StepCode::read(answer);
}

QCoro::Task<QString> CodingAi::fixCodingError(UserProfile profile, QString language,
                                              QString description, QString error)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::fixInstruction(language));
    const QJsonObject message{{u"role"_s, u"user"_s},
                              {u"content"_s, ModulePrompts::fixMessage(description, error)}};
    const QJsonArray messages{message};
    co_return co_await m_client.complete(messages, system);
}
