#pragma once

#include "exercise_list.h"
#include "exercise_runner_controller.h"
#include "judge_ai.h"
#include "learner_state.h"
#include "models/exercise.h"
#include "page_controller.h"
#include "session_complete_controller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// One practice session around the runner: a round on the runner, its booking, the
/// session-complete page, and another round with the same list as often as the learner asks.
/// The pages are shown by whoever listens (the `Practice` singleton); this decides what comes
/// next and hands each page the controller it shows.
class PracticeSession : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(JudgeAi *judgeAi READ judgeAi WRITE setJudgeAi NOTIFY judgeAiChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit PracticeSession(QObject *parent = nullptr);
    ~PracticeSession() override;

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    JudgeAi *judgeAi() const { return m_judgeAi; }
    void setJudgeAi(JudgeAi *judgeAi);
    bool running() const { return m_running; }

    /// Starts with these exercises; an empty list finishes at once with nothing.
    Q_INVOKABLE void start(const ExerciseList &exercises, const QString &source,
                           const QString &title);
    void start(const QList<Exercise> &exercises, const QString &source, const QString &title);
    /// Starts with exercises in their stored form (`Exercise::toJson`), as storage keeps them;
    /// maps that are no exercise are left out.
    void start(const QVariantList &exercises, const QString &source, const QString &title);

    /// The page showing `controller` (a runner or the completion page's) is there; the
    /// controller now lives as long as that page. Null: nothing could be shown, and the session
    /// goes on as if the page had been closed at once.
    Q_INVOKABLE void shown(QObject *controller, QObject *page);
    /// The completion page closed: `again` starts another round with the same list.
    Q_INVOKABLE void completeClosed(bool again);

    /// The runner of the round going on; null between rounds.
    ExerciseRunnerController *runner() const { return m_runner; }
    SessionCompleteController *complete() const { return m_complete; }
    /// What the session finished with (after `finished`).
    const std::optional<SessionOutcome> &result() const { return m_result; }
    /// The rounds started so far.
    int rounds() const { return m_rounds; }

    /// An outcome as QML and the callers of `Practice.start` get it: `xpGained`, `level`,
    /// `levelUp`, `streak`, `goalReached`, `freezeUsed`, `newAchievements` (ids), and `result`
    /// with `results` ({`exercise`: stored form, `correct`}), `completed`, `correctCount`,
    /// `accuracy` and `perfect`.
    static QVariantMap outcomeMap(const SessionOutcome &outcome);

signals:
    void learnerChanged();
    void judgeAiChanged();
    void runningChanged();
    /// Show the runner page for this round's runner.
    void runnerOpened(ExerciseRunnerController *runner);
    /// Show the session-complete page with this controller.
    void completeOpened(SessionCompleteController *complete);
    /// The session is over: the last completed round's outcome as a map, or null.
    void finished(const QVariant &outcome);

private:
    void openRound();
    void afterRound(const std::optional<SessionResult> &result);
    QCoro::Task<void> book(SessionResult result);
    void openComplete(const SessionOutcome &outcome);
    void finish(std::optional<SessionOutcome> outcome);

    QPointer<LearnerState> m_learner;
    QPointer<JudgeAi> m_judgeAi;
    QList<Exercise> m_exercises;
    QString m_source;
    QString m_title;
    bool m_running = false;
    int m_rounds = 0;
    std::optional<SessionOutcome> m_kept;
    std::optional<SessionOutcome> m_result;
    QPointer<ExerciseRunnerController> m_runner;
    QPointer<SessionCompleteController> m_complete;
};
