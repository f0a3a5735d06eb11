#include "orchestra_answer_judge.h"

bool OrchestraAnswerJudge::canJudge() const
{
    return m_orchestra && m_learner && m_learner->profile();
}

QCoro::Task<bool> OrchestraAnswerJudge::judge(Exercise exercise, QString given)
{
    if (!canJudge())
        co_return false;
    // Taken before the call: nothing of this judge is used once it is asked.
    const QPointer<OrchestraService> ai = m_orchestra;
    const UserProfile profile = *m_learner->profile();
    co_return co_await ai->judgeAnswer(profile, exercise.accept(), exercise.answer(), given,
                                       exercise.prompt());
}
