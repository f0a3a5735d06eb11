#pragma once

#include "answer.h"
#include "models/exercise.h"

#include <QObject>
#include <QString>

/// Which answer each exercise type is given, and the small label over its prompt.
namespace AnswerKinds {

/// A new answer for this exercise, owned by `parent`.
Answer *make(const Exercise &exercise, AnswerContext &context, QObject *parent);
/// The text key of the type's label.
QString labelKey(ExerciseType type);

} // namespace AnswerKinds
