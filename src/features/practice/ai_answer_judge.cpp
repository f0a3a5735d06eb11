#include "ai_answer_judge.h"

bool AiAnswerJudge::canJudge() const
{
    return m_judgeAi && m_learner && m_learner->profile();
}

QCoro::Task<bool> AiAnswerJudge::judge(Exercise exercise, QString given)
{
    if (!canJudge())
        co_return false;
    // Taken before the call: nothing of this judge is used once it is asked.
    const QPointer<JudgeAi> ai = m_judgeAi;
    const UserProfile profile = *m_learner->profile();
    co_return co_await ai->judgeAnswer(profile, exercise.accept(), exercise.answer(), given,
                                       exercise.prompt());
}
