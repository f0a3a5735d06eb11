#pragma once

#include "models/exercise.h"

#include <QCoroTask>
#include <QString>

/// A second opinion on a typed answer the exercise's own check refused.
class AnswerJudge
{
public:
    virtual ~AnswerJudge() = default;

    /// Someone can be asked now; otherwise the refusal stands at once.
    virtual bool canJudge() const = 0;
    /// Whether `given` answers `exercise` after all. The judge may go before the verdict comes.
    virtual QCoro::Task<bool> judge(Exercise exercise, QString given) = 0;
};
