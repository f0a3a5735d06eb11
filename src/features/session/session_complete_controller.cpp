#include "session_complete_controller.h"

using namespace Qt::StringLiterals;

SessionCompleteController::SessionCompleteController(QObject *parent) : QObject(parent)
{
    refresh();
}

void SessionCompleteController::setState(AppState *state)
{
    // The language and the day's points may change while the page is open.
    if (!followState(m_state, state, this, &SessionCompleteController::refresh))
        return;
    emit stateChanged();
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

SessionResult SessionCompleteController::practiceResult(int right, int wrong)
{
    SessionResult result;
    result.completed = true;
    for (int i = 0; i < right + wrong; ++i) {
        const Exercise exercise =
            Exercise::build(u"practice"_s, ExerciseType::flashcard, u"Frage %1"_s.arg(i + 1),
                            u"Antwort %1"_s.arg(i + 1));
        result.results.append({exercise, i < right});
    }
    return result;
}

void SessionCompleteController::setSample(const QVariantMap &sample)
{
    SessionOutcome outcome;
    outcome.result =
        practiceResult(sample.value(u"right"_s).toInt(), sample.value(u"wrong"_s).toInt());
    outcome.xpGained = sample.value(u"xpGained"_s).toInt();
    outcome.level = sample.value(u"level"_s, 1).toInt();
    outcome.levelUp = sample.value(u"levelUp"_s).toBool();
    outcome.streak = sample.value(u"streak"_s).toInt();
    outcome.goalReached = sample.value(u"goalReached"_s).toBool();
    outcome.freezeUsed = sample.value(u"freezeUsed"_s).toBool();
    for (const QString &id : sample.value(u"badges"_s).toStringList()) {
        if (const Achievement *a = achievementById(id))
            outcome.newAchievements.append(*a);
    }
    setOutcome(outcome);
}

void SessionCompleteController::book(int right, int wrong)
{
    bookAsync(practiceResult(right, wrong));
}

QCoro::Task<void> SessionCompleteController::bookAsync(SessionResult result)
{
    if (!m_state)
        co_return;
    const QPointer<SessionCompleteController> self(this);
    const QPointer<AppState> state = m_state;
    const SessionOutcome outcome = co_await state->finishSession(result);
    if (self)
        setOutcome(outcome);
}

void SessionCompleteController::refresh()
{
    const AppStrings strings = m_state ? m_state->s() : AppStrings();
    const std::optional<UserProfile> profile =
        m_state ? m_state->profile() : std::optional<UserProfile>();
    m_figures = sessionFigures(m_outcome, profile, strings, QDateTime::currentDateTime());
    emit figuresChanged();
}
