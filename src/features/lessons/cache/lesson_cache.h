#pragma once

#include "firestore_service.h"
#include "lesson_ai.h"
#include "models/lesson.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

/// Lessons written by the AI, kept in memory and in the learner's "lesson_cache" records, so a
/// block opened again costs no new AI call.
class LessonCache : public QObject
{
    Q_OBJECT

public:
    LessonCache(FirestoreService &db, LessonAi &ai, QObject *parent = nullptr);

    /// The lesson for a topic: from memory, else from the stored cache, else newly built (and
    /// then stored without waiting). Build failures reach the caller; cache failures never do.
    QCoro::Task<Lesson> lessonFor(UserProfile profile, QString topic, bool compact = false,
                                  QStringList covered = {});

    /// The trimmed topic, with "kurz:" in front for a compact lesson.
    static QString cacheKey(const QString &topic, bool compact);
    /// Whether a lesson is whole enough to be served again: at least 2 screens and 3 questions
    /// when compact, 5 screens and 6 questions otherwise, counting only questions the runner
    /// can ask.
    static bool isWhole(const Lesson &lesson, bool compact);

private:
    /// The stored lesson for a key when it reads and is whole; nothing on any failure.
    QCoro::Task<std::optional<Lesson>> storedLesson(QString learnerId, QString key, bool compact);
    /// Writes {"topic": key, "lesson": ...} into the learner's record for the key, or a new one.
    /// Runs detached, so it holds nothing of the cache: it goes on while the gateway is there
    /// (the learner already reads the lesson) and ends quietly once it is gone. Every failure
    /// is dropped.
    static QCoro::Task<void> storeLesson(QPointer<FirestoreService> db, QString learnerId,
                                         QString key, Lesson lesson);

    FirestoreService &m_db;
    LessonAi &m_ai;
    QHash<QString, Lesson> m_lessons;
};
