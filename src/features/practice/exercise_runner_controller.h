#pragma once

#include "ai_answer_judge.h"
#include "answer.h"
#include "answer_judge.h"
#include "exercise_list.h"
#include "judge_ai.h"
#include "learner_state.h"
#include "models/exercise.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class FeedbackSounds;

/// The exercise runner: shows a list of exercises one at a time, each with its answer object
/// (`answer`, one class per answer family), checks the answers (asking the judge for a second
/// opinion on refused typed answers), re-asks the wrong ones once at the end and closes with
/// the session's result. The page lays out what this says and shows the answer's area.
class ExerciseRunnerController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(JudgeAi *judgeAi READ judgeAi WRITE setJudgeAi NOTIFY judgeAiChanged)
    /// The exercises; setting them starts afresh.
    Q_PROPERTY(
        ExerciseList exercises READ exerciseList WRITE setExerciseList NOTIFY exercisesChanged)
    /// Where the session comes from; kept with the runner, nothing depends on it.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

    /// The number the session started with (M of the counter).
    Q_PROPERTY(int total READ total NOTIFY exercisesChanged)
    Q_PROPERTY(int index READ index NOTIFY positionChanged)
    /// "N / M"; N runs past M in the retry round.
    Q_PROPERTY(QString counter READ counter NOTIFY positionChanged)
    /// What the progress bar fills to, 0..1.
    Q_PROPERTY(double progress READ progress NOTIFY answerStateChanged)
    Q_PROPERTY(bool retryRound READ retryRound NOTIFY positionChanged)

    // The exercise shown; all of these change together.
    /// Counts the exercises shown: a view keyed by it is made afresh for each one.
    Q_PROPERTY(int showing READ showing NOTIFY positionChanged)
    Q_PROPERTY(QString exerciseId READ exerciseId NOTIFY positionChanged)
    /// The small upper-cased label over the prompt.
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY labelsChanged)
    /// The interface's script has capitals, which the small labels space out; joined or
    /// caseless scripts (Arabic, Devanagari, Chinese) are left as they are written.
    Q_PROPERTY(bool casedLabels READ casedLabels NOTIFY labelsChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY positionChanged)
    Q_PROPERTY(QString reading READ reading NOTIFY positionChanged)
    /// The help line under the prompt; empty where the answer area carries it (a card).
    Q_PROPERTY(QString hint READ hint NOTIFY positionChanged)
    Q_PROPERTY(QString imageQuery READ imageQuery NOTIFY positionChanged)
    /// The prompt is one thing to learn (a teaching card), shown large.
    Q_PROPERTY(bool largePrompt READ largePrompt NOTIFY positionChanged)
    /// What the learner gives for the exercise shown; its area binds to it alone.
    Q_PROPERTY(Answer *answer READ answer NOTIFY positionChanged)
    /// Which area shows the answer.
    Q_PROPERTY(Answer::Kind answerKind READ answerKind NOTIFY positionChanged)

    // Where the learner is with the exercise shown.
    Q_PROPERTY(bool answered READ answered NOTIFY answerStateChanged)
    Q_PROPERTY(bool lastCorrect READ lastCorrect NOTIFY answerStateChanged)
    Q_PROPERTY(bool judging READ judging NOTIFY answerStateChanged)

    // The footer.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY answerStateChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY answerStateChanged)
    Q_PROPERTY(bool showCheck READ showCheck NOTIFY answerStateChanged)
    Q_PROPERTY(bool showFeedback READ showFeedback NOTIFY answerStateChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY footerTextsChanged)
    /// "Richtig wäre: …" after a wrong answer; empty when there is nothing to show.
    Q_PROPERTY(QString solutionText READ solutionText NOTIFY footerTextsChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY positionChanged)
    Q_PROPERTY(QString continueText READ continueText NOTIFY footerTextsChanged)

    /// The leave dialog is asked.
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
    Q_PROPERTY(bool isClosed READ isClosed NOTIFY closed)

public:
    explicit ExerciseRunnerController(QObject *parent = nullptr);
    ~ExerciseRunnerController() override;

    /// Seeds the random source all runners share (tests make their shuffles repeatable).
    static void seedRandom(quint32 seed);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    JudgeAi *judgeAi() const { return m_judgeAi; }
    void setJudgeAi(JudgeAi *judgeAi);
    /// Who gives the second opinion on refused typed answers; by default the AI, asked in the
    /// learner's name. Not owned; null goes back to the default.
    void setJudge(AnswerJudge *judge);

    /// Exercises from their stored form; what is no exercise (not a map, options that are not
    /// texts) is left out.
    static QList<Exercise> readExercises(const QVariantList &maps);

    /// Starts afresh with these exercises.
    void setExercises(const QList<Exercise> &exercises);
    ExerciseList exerciseList() const { return ExerciseList(m_exercises); }
    void setExerciseList(const ExerciseList &exercises) { setExercises(exercises.exercises()); }
    /// The exercises given, in their stored form.
    QVariantList exerciseMaps() const;
    QString source() const { return m_source; }
    void setSource(const QString &source);
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    int total() const { return int(m_exercises.size()); }
    int index() const { return m_index; }
    QString counter() const;
    double progress() const;
    bool retryRound() const { return m_index >= total() && total() > 0; }
    /// The exercises shown and to show: the list, then the retry round once it is made.
    const QList<Exercise> &queue() const { return m_queue; }
    /// The exercise shown; none before there are exercises.
    const Exercise *current() const;

    int showing() const { return int(m_shown); }
    QString exerciseId() const;
    QString typeLabel() const;
    bool casedLabels() const;
    QString prompt() const;
    QString reading() const;
    QString hint() const;
    QString imageQuery() const;
    bool largePrompt() const { return m_answer && m_answer->largePrompt(); }
    Answer *answer() const { return m_answer; }
    /// The answer shown as the kind it is; null when it is another.
    template<typename T> T *answerAs() const { return qobject_cast<T *>(m_answer.data()); }
    Answer::Kind answerKind() const;

    bool answered() const { return m_answer && m_answer->answered(); }
    bool lastCorrect() const { return m_answer && m_answer->correct(); }
    bool judging() const { return m_answer && m_answer->judging(); }

    bool canSubmit() const;
    bool canContinue() const;
    bool showCheck() const;
    bool showFeedback() const;
    QString feedbackText() const;
    QString solutionText() const;
    QString explanation() const;
    QString continueText() const;

    bool leaving() const { return m_leaving; }
    bool isClosed() const { return m_closed; }
    /// The answers so far, in answer order.
    const QList<ExerciseResult> &results() const { return m_results; }
    /// What the runner closed with: the answers and whether the learner went through to the
    /// end; nothing when it was left before the first answer, or is still open.
    const std::optional<SessionResult> &sessionResult() const { return m_sessionResult; }

    /// Checks the answer (the check button, the text field's done action).
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitAsync();
    /// Moves to the next exercise, to the retry round, or closes with the finished session.
    Q_INVOKABLE void next();
    /// Enter: continue, reveal a card, or check, whichever the exercise is at.
    Q_INVOKABLE void pressEnter();
    /// A number key (1–9), for the answer shown: an option, or a chip of the word bank.
    Q_INVOKABLE void pressNumber(int n);
    /// The close button or the back action: leaves at once without answers, else asks.
    Q_INVOKABLE void requestLeave();
    /// The dialog was cancelled or dismissed.
    Q_INVOKABLE void stay();
    /// The dialog's "Fertig": closes with the answers so far, not completed.
    Q_INVOKABLE void leave();

signals:
    void learnerChanged();
    void judgeAiChanged();
    void exercisesChanged();
    void sourceChanged();
    void titleChanged();
    void positionChanged();
    void labelsChanged();
    void answerStateChanged();
    void footerTextsChanged();
    void leavingChanged();
    /// The runner is done; `sessionResult` says with what.
    void closed();
    /// A feedback sound was played (or would have been, without an audio device).
    void soundPlayed(bool correct);

protected:
    void onLanguageChanged() override;

private:
    void restart();
    /// Makes the answer of the exercise shown and says everything about the exercise changed.
    void showPosition();
    void settle(bool correct, bool withSound);
    void record(bool correct);
    void ding(bool correct);
    /// The retry round: each wrong exercise once (only answers retried when wrong), options
    /// reshuffled, in random order.
    QList<Exercise> retryRoundOf() const;
    void closeWith(bool completed);
    void changed();

    QPointer<LearnerState> m_learner;
    QPointer<JudgeAi> m_judgeAi;
    AiAnswerJudge m_defaultJudge;
    AnswerJudge *m_judge = &m_defaultJudge;
    QList<Exercise> m_exercises;
    QString m_source;
    QString m_title;

    QList<Exercise> m_queue;
    int m_index = 0;
    QList<ExerciseResult> m_results;
    // The wrong answers the retry round asks again, in answer order.
    QList<Exercise> m_toRetry;
    bool m_retried = false;
    QPointer<Answer> m_answer;
    QPointer<Answer> m_retired;
    AnswerContext m_context;

    bool m_leaving = false;
    bool m_closed = false;
    std::optional<SessionResult> m_sessionResult;
    // Counts the exercises shown.
    quint64 m_shown = 0;
    std::unique_ptr<FeedbackSounds> m_sounds;
};
