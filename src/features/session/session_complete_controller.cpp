/*
 * Recomputes the figures of a finished session whenever the outcome, the learner's profile or the
 * language changes. Every such path ends in refresh, which derives m_figures anew and signals
 * once.
 */
#include "session_complete_controller.h"

#include "follow.h"

using namespace Qt::StringLiterals;

SessionCompleteController::SessionCompleteController(QObject *parent) : PageController(parent)
{
    refresh();
}

void SessionCompleteController::setLearner(LearnerState *learner)
{
    if (!follow(m_learner, learner, this, &SessionCompleteController::refresh,
                &LearnerState::profileChanged))
        return;
    emit learnerChanged();
    refresh();
}

void SessionCompleteController::setOutcome(const SessionOutcome &outcome)
{
    m_outcome = outcome;
    refresh();
}

QVariantList SessionCompleteController::badges() const
{
    QVariantList list;
    for (const BadgeCard &badge : m_figures.badges)
        list.append(QVariantMap{{u"icon"_s, u"qrc:/icons/%1.svg"_s.arg(badge.icon)},
                                {u"title"_s, badge.title},
                                {u"description"_s, badge.description}});
    return list;
}

// The result is taken by value so that it lives in the coroutine's frame during the await. Without
// a learner nothing is booked and the shown outcome stays.
QCoro::Task<void> SessionCompleteController::bookAsync(SessionResult result)
{
    if (!m_learner)
        co_return;
    const QPointer<SessionCompleteController> self(this);
    const SessionOutcome outcome = co_await m_learner->finishSession(result);
    // The page may have closed during the booking; its outcome is then dropped.
    if (self)
        setOutcome(outcome);
}

void SessionCompleteController::refresh()
{
    const std::optional<UserProfile> profile =
        m_learner ? m_learner->profile() : std::optional<UserProfile>();
    m_figures = sessionFigures(m_outcome, profile, strings(), QDateTime::currentDateTime());
    emit figuresChanged();
}
