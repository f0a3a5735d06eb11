#pragma once

#include "firestore_service.h"
#include "models/lesson.h"
#include "models/user_profile.h"
#include "orchestra_service.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// Lessons written by the AI, kept in memory and in the learner's "lesson_cache" records, so a
/// block opened again costs no new AI call.
class LessonCache : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application state")

public:
    LessonCache(FirestoreService &db, OrchestraService &orchestra, QObject *parent = nullptr);

    /// The lesson for a topic: from memory, else from the stored cache, else newly built.
    /// Build failures reach the caller; cache failures never do.
    QCoro::Task<Lesson> lessonFor(UserProfile profile, QString topic, bool compact = false,
                                  QStringList covered = {});

private:
    FirestoreService &m_db;
    OrchestraService &m_orchestra;
    QHash<QString, Lesson> m_lessons;
};
