#pragma once

#include "answer_judge.h"
#include "learner_state.h"
#include "orchestra_service.h"

#include <QPointer>

/// The answer judge of the app: the AI, asked in the signed-in learner's name.
class OrchestraAnswerJudge : public AnswerJudge
{
public:
    void setOrchestra(OrchestraService *orchestra) { m_orchestra = orchestra; }
    void setLearner(LearnerState *learner) { m_learner = learner; }

    bool canJudge() const override;
    QCoro::Task<bool> judge(Exercise exercise, QString given) override;

private:
    QPointer<OrchestraService> m_orchestra;
    QPointer<LearnerState> m_learner;
};
