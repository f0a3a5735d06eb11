#pragma once

#include "models/exercise.h"

#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

/// Exercises as pages hand them to each other (a lesson's quiz, the due reviews) on the way
/// to a practice session: the exercises themselves, never their stored form.
class ExerciseList
{
    Q_GADGET
    QML_VALUE_TYPE(exerciseList)

    Q_PROPERTY(int count READ count)

public:
    ExerciseList() = default;
    explicit ExerciseList(QList<Exercise> exercises) : m_exercises(std::move(exercises)) {}

    const QList<Exercise> &exercises() const { return m_exercises; }
    int count() const { return int(m_exercises.size()); }

    bool operator==(const ExerciseList &other) const = default;

private:
    QList<Exercise> m_exercises;
};

Q_DECLARE_METATYPE(ExerciseList)
