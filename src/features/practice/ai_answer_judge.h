#pragma once

#include "answer_judge.h"
#include "judge_ai.h"
#include "learner_state.h"

#include <QPointer>

/// The answer judge of the app: the AI, asked in the signed-in learner's name.
class AiAnswerJudge : public AnswerJudge
{
public:
    void setJudgeAi(JudgeAi *judgeAi) { m_judgeAi = judgeAi; }
    void setLearner(LearnerState *learner) { m_learner = learner; }

    bool canJudge() const override;
    QCoro::Task<bool> judge(Exercise exercise, QString given) override;

private:
    QPointer<JudgeAi> m_judgeAi;
    QPointer<LearnerState> m_learner;
};
