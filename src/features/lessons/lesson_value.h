#pragma once

#include "models/lesson.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// A lesson as pages hand it to the player: the lesson itself, never its stored form. A value,
/// not an object: the player shows it as it was handed over, and nobody has to keep it alive.
class LessonValue
{
    Q_GADGET
    QML_VALUE_TYPE(lessonValue)

    Q_PROPERTY(QString title READ title)

public:
    LessonValue() = default;
    explicit LessonValue(Lesson lesson) : m_lesson(std::move(lesson)) {}

    const Lesson &lesson() const { return m_lesson; }
    QString title() const { return m_lesson.title; }

    bool operator==(const LessonValue &other) const { return m_lesson == other.m_lesson; }

private:
    Lesson m_lesson;
};

Q_DECLARE_METATYPE(LessonValue)
