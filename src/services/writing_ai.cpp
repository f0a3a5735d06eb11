/*
 * Combines a system prompt built from the profile with a task built from the text, awaits one JSON
 * completion and parses it into an evaluation.
 */
#include "writing_ai.h"

#include "ai/module_prompts.h"
#include "ai/system_prompt.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

WritingAi::WritingAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

// Taking both parameters by value lets the coroutine frame own them across the await. The client
// is only referenced, so it must outlive pending calls.
QCoro::Task<ModuleAnswers::WritingEvaluation> WritingAi::evaluateWriting(UserProfile profile,
                                                                         QString text)
{
    const QString system = buildSystemPrompt(profile, ModulePrompts::writingInstruction());
    const QString task = ModulePrompts::writingTask(text);
    const QJsonValue answer = co_await m_client.completeJson(3000, system, task);
    co_return ModuleAnswers::WritingEvaluation::read(answer);
}
