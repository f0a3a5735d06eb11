#include "lesson_cache.h"

#include "models/exercise.h"

#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCollection = u"lesson_cache"_s;

} // namespace

LessonCache::LessonCache(FirestoreService &db, LessonAi &ai, QObject *parent)
    : QObject(parent), m_db(db), m_ai(ai)
{}

QString LessonCache::cacheKey(const QString &topic, bool compact)
{
    return compact ? u"kurz:"_s + topic.trimmed() : topic.trimmed();
}

bool LessonCache::isWhole(const Lesson &lesson, bool compact)
{
    // Only questions the runner can ask count: one it cannot would stop the quiz for good.
    const auto questions =
        std::count_if(lesson.quiz.cbegin(), lesson.quiz.cend(),
                      [](const QJsonObject &q) { return QuizQuestion::askable(q); });
    return compact ? lesson.screens.size() >= 2 && questions >= 3
                   : lesson.screens.size() >= 5 && questions >= 6;
}

QCoro::Task<Lesson> LessonCache::lessonFor(UserProfile profile, QString topic, bool compact,
                                           QStringList covered)
{
    const QString key = cacheKey(topic, compact);
    const auto held = m_lessons.constFind(key);
    if (held != m_lessons.cend() && isWhole(*held, compact))
        co_return *held;

    const QString learnerId = profile.id();
    const std::optional<Lesson> stored = co_await storedLesson(learnerId, key, compact);
    if (stored) {
        m_lessons.insert(key, *stored);
        co_return *stored;
    }

    // The topic goes to the model as the learner's page had it; only the key is trimmed.
    const Lesson lesson = co_await m_ai.buildLesson(profile, topic, compact, covered);
    // Kept even when it falls short, so that the page shows what came; the size test makes the
    // next request for the key build it again.
    m_lessons.insert(key, lesson);
    storeLesson(QPointer<FirestoreService>(&m_db), learnerId, key, lesson);
    co_return lesson;
}

QCoro::Task<std::optional<Lesson>> LessonCache::storedLesson(QString learnerId, QString key,
                                                             bool compact)
{
    try {
        const QString topicField = u"topic"_s;
        const std::optional<QJsonObject> row =
            co_await m_db.findItemByField(learnerId, kCollection, topicField, key);
        if (!row)
            co_return std::nullopt;
        const QJsonValue lesson = row->value(u"data"_s).toObject().value(u"lesson"_s);
        if (!lesson.isObject())
            co_return std::nullopt;
        const Lesson read = Lesson::fromJson(lesson.toObject());
        if (!isWhole(read, compact))
            co_return std::nullopt;
        co_return read;
    } catch (...) {
        // An unreadable record or a failed look-up only costs a new build.
        co_return std::nullopt;
    }
}

QCoro::Task<void> LessonCache::storeLesson(QPointer<FirestoreService> db, QString learnerId,
                                           QString key, Lesson lesson)
{
    const QJsonObject data{{u"topic"_s, key}, {u"lesson"_s, lesson.toJson()}};
    try {
        if (!db)
            co_return;
        const QString topicField = u"topic"_s;
        const std::optional<QJsonObject> row =
            co_await db->findItemByField(learnerId, kCollection, topicField, key);
        if (!db)
            co_return;
        if (row) {
            const QString rowId = row->value(u"id"_s).toVariant().toString();
            co_await db->updateItem(rowId, data);
        } else {
            co_await db->saveItem(learnerId, kCollection, data);
        }
    } catch (...) {
        // The cache only saves a later AI call; the learner already has the lesson.
    }
}
