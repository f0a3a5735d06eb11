/*
 * Makes service classes known to QML's type system from outside: each gadget points at one class
 * with QML_FOREIGN, so the class itself needs no QML macros. QML_ANONYMOUS gives it no name in
 * QML, so views cannot create it but can pass it along as a property value.
 */
#pragma once

#include "assistant_ai.h"
#include "auth_service.h"
#include "coding_ai.h"
#include "course_ai.h"
#include "device_service.h"
#include "firestore_service.h"
#include "image_search_service.h"
#include "judge_ai.h"
#include "lesson_ai.h"
#include "support_ai.h"
#include "writing_ai.h"

#include <QtQml/qqml.h>

// The services and the AI areas are plain QObjects of the services library; pages hand them to
// their controllers as property values.

struct AuthServiceForeign
{
    // The QML macros store their data in the meta-object that Q_GADGET provides; without it
    // nothing would be registered.
    Q_GADGET
    QML_FOREIGN(AuthService)
    QML_ANONYMOUS
};

struct FirestoreServiceForeign
{
    Q_GADGET
    QML_FOREIGN(FirestoreService)
    QML_ANONYMOUS
};

struct DeviceServiceForeign
{
    Q_GADGET
    QML_FOREIGN(DeviceService)
    QML_ANONYMOUS
};

struct CourseAiForeign
{
    Q_GADGET
    QML_FOREIGN(CourseAi)
    QML_ANONYMOUS
};

struct LessonAiForeign
{
    Q_GADGET
    QML_FOREIGN(LessonAi)
    QML_ANONYMOUS
};

struct JudgeAiForeign
{
    Q_GADGET
    QML_FOREIGN(JudgeAi)
    QML_ANONYMOUS
};

struct CodingAiForeign
{
    Q_GADGET
    QML_FOREIGN(CodingAi)
    QML_ANONYMOUS
};

struct WritingAiForeign
{
    Q_GADGET
    QML_FOREIGN(WritingAi)
    QML_ANONYMOUS
};

struct SupportAiForeign
{
    Q_GADGET
    QML_FOREIGN(SupportAi)
    QML_ANONYMOUS
};

struct AssistantAiForeign
{
    Q_GADGET
    QML_FOREIGN(AssistantAi)
    QML_ANONYMOUS
};

struct ImageSearchServiceForeign
{
    Q_GADGET
    QML_FOREIGN(ImageSearchService)
    QML_ANONYMOUS
};
