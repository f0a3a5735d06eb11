/*
 * Runs a practice session as a chain of rounds and tells listeners which page to show next. Each
 * start overload converts its exercises to one list form, and openRound gives that list to a fresh
 * runner. When the runner closes, its result goes through afterRound to book, which leads to the
 * completion page or to finish. The completion page either opens another round or ends the
 * session. m_running stays true for the whole chain, and the steps that follow a page closing are
 * queued so that the page can leave first.
 */
#include "practice_session.h"

#include "exercise_runner_controller.h"
#include "session_complete_controller.h"

using namespace Qt::StringLiterals;

PracticeSession::PracticeSession(QObject *parent) : PageController(parent) {}

PracticeSession::~PracticeSession() = default;

void PracticeSession::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &PracticeSession::learnerChanged);
}

void PracticeSession::setJudgeAi(JudgeAi *judgeAi)
{
    setPart(this, m_judgeAi, judgeAi, &PracticeSession::judgeAiChanged);
}

void PracticeSession::start(const ExerciseList &exercises, const QString &source,
                            const QString &title)
{
    start(exercises.exercises(), source, title);
}

void PracticeSession::start(const QVariantList &exercises, const QString &source,
                            const QString &title)
{
    start(ExerciseRunnerController::readExercises(exercises), source, title);
}

void PracticeSession::start(const QList<Exercise> &exercises, const QString &source,
                            const QString &title)
{
    // Between rounds m_runner is null but m_running is still true, so a second start is ignored
    // there too.
    if (m_running)
        return;
    m_exercises = exercises;
    m_source = source;
    m_title = title;
    m_kept.reset();
    m_result.reset();
    m_rounds = 0;
    // m_running is still false here, so an empty list emits finished with null and no
    // runningChanged.
    if (m_exercises.isEmpty()) {
        finish(std::nullopt);
        return;
    }
    m_running = true;
    emit runningChanged();
    openRound();
}

void PracticeSession::openRound()
{
    if (!m_running)
        return;
    ++m_rounds;
    auto *runner = new ExerciseRunnerController(this);
    runner->setTexts(texts());
    runner->setLearner(m_learner);
    runner->setJudgeAi(m_judgeAi);
    runner->setSource(m_source);
    runner->setTitle(m_title);
    // Every round starts from the list as given, in its first option order.
    runner->setExercises(m_exercises);
    m_runner = runner;
    // The comparison with m_runner lets only the current round's runner advance the session.
    // Clearing m_runner makes a repeated closed signal from it do nothing.
    connect(runner, &ExerciseRunnerController::closed, this, [this, runner] {
        if (runner != m_runner)
            return;
        m_runner = nullptr;
        // Taken now, the page may go with its runner; the rest waits until the page has left,
        // so the next page comes after it.
        const std::optional<SessionResult> result = runner->sessionResult();
        QMetaObject::invokeMethod(
            this, [this, result] { afterRound(result); }, Qt::QueuedConnection);
    });
    emit runnerOpened(runner);
}

void PracticeSession::shown(QObject *controller, QObject *page)
{
    if (!controller)
        return;
    // Parenting the controller to the page replaces the session as its owner, so it is deleted
    // along with the page.
    if (page) {
        controller->setParent(page);
        return;
    }
    if (controller == m_runner)
        m_runner->leave();
    else if (controller == m_complete)
        completeClosed(false);
}

void PracticeSession::afterRound(const std::optional<SessionResult> &result)
{
    if (!m_running)
        return;
    // Leaving a round without an answer ends the session with the last completed round's outcome:
    // null in the first round, the first round's outcome if the second is left at once.
    if (!result || result->results.isEmpty()) {
        finish(m_kept);
        return;
    }
    book(*result);
}

// The result is taken by value because the coroutine can outlive the caller's copy while it waits
// for the learner.
QCoro::Task<void> PracticeSession::book(SessionResult result)
{
    // Interrupted rounds are booked too: their answers count, only the page is not shown.
    const QPointer<PracticeSession> self(this);
    const QPointer<LearnerState> learner = m_learner;
    SessionOutcome outcome = SessionOutcome::empty(result);
    if (learner)
        outcome = co_await learner->finishSession(result);
    // The session may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (!result.completed) {
        finish(std::nullopt);
        co_return;
    }
    m_kept = outcome;
    openComplete(outcome);
}

void PracticeSession::openComplete(const SessionOutcome &outcome)
{
    auto *complete = new SessionCompleteController(this);
    complete->setTexts(texts());
    complete->setLearner(m_learner);
    complete->setOutcome(outcome);
    m_complete = complete;
    emit completeOpened(complete);
}

void PracticeSession::completeClosed(bool again)
{
    if (!m_running || !m_complete)
        return;
    // Clearing the pointer first makes a second close report return early, so only one next step
    // is queued.
    m_complete = nullptr;
    if (again) {
        // After the completion page has gone.
        QMetaObject::invokeMethod(this, &PracticeSession::openRound, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { finish(m_kept); }, Qt::QueuedConnection);
}

// The outcome is a copy, so a runningChanged handler that calls start, which resets m_kept, cannot
// alter what finished reports.
void PracticeSession::finish(std::optional<SessionOutcome> outcome)
{
    m_result = outcome;
    if (m_running) {
        m_running = false;
        emit runningChanged();
    }
    // JavaScript gets null, not undefined, for no outcome.
    emit finished(outcome ? QVariant(outcomeMap(*outcome)) : QVariant::fromValue(nullptr));
}

QVariantMap PracticeSession::outcomeMap(const SessionOutcome &outcome)
{
    QVariantList results;
    for (const ExerciseResult &r : outcome.result.results)
        results.append(QVariantMap{{u"exercise"_s, r.exercise.toJson().toVariantMap()},
                                   {u"correct"_s, r.correct}});
    const QVariantMap result{{u"results"_s, results},
                             {u"completed"_s, outcome.result.completed},
                             {u"correctCount"_s, outcome.result.correctCount()},
                             {u"accuracy"_s, outcome.result.accuracy()},
                             {u"perfect"_s, outcome.result.isPerfect()}};
    QStringList achievements;
    for (const Achievement &a : outcome.newAchievements)
        achievements.append(a.id);
    return {{u"result"_s, result},
            {u"xpGained"_s, outcome.xpGained},
            {u"level"_s, outcome.level},
            {u"levelUp"_s, outcome.levelUp},
            {u"streak"_s, outcome.streak},
            {u"goalReached"_s, outcome.goalReached},
            {u"freezeUsed"_s, outcome.freezeUsed},
            {u"newAchievements"_s, achievements}};
}
