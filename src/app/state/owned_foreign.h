#pragma once

#include "course_store.h"
#include "learner_state.h"
#include "lesson_cache.h"

#include <QtQml/qqml.h>

// Objects that AppState owns but whose classes live in the libraries below this module (the
// learner's profile and courses, the lesson cache); QML knows them by name, only AppState makes
// them.

struct LearnerStateForeign
{
    Q_GADGET
    QML_FOREIGN(LearnerState)
    QML_NAMED_ELEMENT(LearnerState)
    QML_UNCREATABLE("Owned by the application state")
};

struct CourseStoreForeign
{
    Q_GADGET
    QML_FOREIGN(CourseStore)
    QML_NAMED_ELEMENT(CourseStore)
    QML_UNCREATABLE("Owned by the application state")
};

struct LessonCacheForeign
{
    Q_GADGET
    QML_FOREIGN(LessonCache)
    QML_NAMED_ELEMENT(LessonCache)
    QML_UNCREATABLE("Owned by the application state")
};
