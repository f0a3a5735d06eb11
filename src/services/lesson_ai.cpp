#include "lesson_ai.h"

#include "ai/lesson_prompts.h"
#include "ai/system_prompt.h"
#include "models/column_map.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

namespace {

// A lesson answer must be an object whose lists hold objects; anything else fails the attempt.
Lesson readLesson(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw DataFormatError(u"The lesson is not a JSON object"_s);
    return Lesson::fromJson(answer.toObject());
}

} // namespace

LessonAi::LessonAi(AiClient &client, QObject *parent) : QObject(parent), m_client(client) {}

QCoro::Task<Lesson> LessonAi::buildLesson(UserProfile profile, QString topic, bool compact,
                                          QStringList covered)
{
    const QString system = buildSystemPrompt(profile, LessonPrompts::lessonInstructions(compact));
    const QString task = LessonPrompts::lessonTask(topic, covered);
    const int budget = LessonPrompts::maxTokens(compact);
    try {
        const QJsonValue answer =
            co_await m_client.completeJson(budget, system, task, m_client.models().lessonModel);
        co_return readLesson(answer);
    } catch (...) {
        // The lesson model's failure, whatever it was, gets one more try below.
    }
    const QJsonValue answer =
        co_await m_client.completeJson(budget, system, task, m_client.models().defaultModel);
    co_return readLesson(answer);
}
