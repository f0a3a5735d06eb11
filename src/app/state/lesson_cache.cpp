/*
 * Keeps references to the store and the AI service, so both must outlive it; a failure in
 * `lessonFor` reaches whoever awaits its task.
 */
#include "lesson_cache.h"

#include <stdexcept>

LessonCache::LessonCache(FirestoreService &db, OrchestraService &orchestra, QObject *parent)
    : QObject(parent), m_db(db), m_orchestra(orchestra)
{}

QCoro::Task<Lesson> LessonCache::lessonFor(UserProfile profile, QString topic, bool compact,
                                           QStringList covered)
{
    Q_UNUSED(profile);
    Q_UNUSED(topic);
    Q_UNUSED(compact);
    Q_UNUSED(covered);
    throw std::runtime_error("lesson building is not wired yet");
    co_return Lesson{};
}
