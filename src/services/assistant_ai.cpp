/*
 * Answers side questions and builds guides on top of the shared AiClient. Both calls put the
 * learner's profile into a system prompt; ask() then returns plain text, while buildGuide()
 * requests JSON and turns it into steps.
 */
#include "assistant_ai.h"

#include "ai/prompts.h"
#include "ai/system_prompt.h"
#include "models/record_json.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

// The client is held by reference and must outlive this object.
AssistantAi::AssistantAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<QString> AssistantAi::ask(QJsonArray messages, UserProfile profile)
{
    const QString system = buildSystemPrompt(profile, Prompts::askInstruction());
    const QString task = AiClient::messagesToTask(messages);
    // Caps the answer at 700 tokens and names the chat model instead of using the defaults of
    // call().
    const QJsonObject reply =
        co_await m_client.call(system, task, u"direct"_s, 700, m_client.models().chatModel);
    co_return RecordJson::text(reply.value(u"answer"_s));
}

QCoro::Task<QList<GuideStep>> AssistantAi::buildGuide(UserProfile profile, QString context,
                                                      QString request)
{
    const QString system = buildSystemPrompt(profile, Prompts::guideInstruction(context));
    // No model is passed, so completeJson() falls back to the default one.
    const QJsonValue answer = co_await m_client.completeJson(kGuideMaxTokens, system, request);
    co_return GuideStep::listFromAnswer(answer);
}
