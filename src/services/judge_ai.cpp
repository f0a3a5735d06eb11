#include "judge_ai.h"

#include "ai/judge_prompt.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

JudgeAi::JudgeAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<bool> JudgeAi::judgeAnswer(UserProfile profile, QStringList accept, QString answer,
                                       QString given, QString prompt)
{
    // A fixed examiner's instruction: neither the persona nor the profile goes around it.
    Q_UNUSED(profile);
    if (given.trimmed().isEmpty())
        co_return false;
    try {
        const QString system = JudgePrompt::instruction();
        const QString task = JudgePrompt::task(prompt, answer, accept, given);
        const QJsonValue verdict =
            co_await m_client.completeJson(60, system, task, m_client.models().chatModel);
        co_return JudgePrompt::verdict(verdict);
    } catch (...) {
        // A second opinion that cannot be had leaves the answer as the local check found it.
        co_return false;
    }
}
