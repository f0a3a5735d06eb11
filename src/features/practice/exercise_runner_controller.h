#pragma once

#include "learner_state.h"
#include "models/exercise.h"
#include "orchestra_service.h"
#include "page_controller.h"
#include "row_list_model.h"

#include <QCoroTask>
#include <QHash>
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

/// The exercise runner: shows a list of exercises one at a time, checks the answers (asking the
/// AI for a second opinion on refused typed answers), re-asks the wrong ones once at the end and
/// closes with the session's result. The page only lays out what this says and forwards taps.
class ExerciseRunnerController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(
        OrchestraService *orchestra READ orchestra WRITE setOrchestra NOTIFY orchestraChanged)
    /// The exercises in their stored form (`Exercise::toJson`); setting them starts afresh.
    Q_PROPERTY(
        QVariantList exercises READ exerciseMaps WRITE setExerciseMaps NOTIFY exercisesChanged)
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
    /// The type's name ("multipleChoice", ...).
    Q_PROPERTY(QString type READ type NOTIFY positionChanged)
    /// The small upper-cased label over the prompt.
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY labelsChanged)
    /// The interface's script has capitals, which the small labels space out; joined or
    /// caseless scripts (Arabic, Devanagari, Chinese) are left as they are written.
    Q_PROPERTY(bool casedLabels READ casedLabels NOTIFY labelsChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY positionChanged)
    Q_PROPERTY(QString reading READ reading NOTIFY positionChanged)
    /// The help line under the prompt; empty for flashcards, which carry it on the card.
    Q_PROPERTY(QString hint READ hint NOTIFY positionChanged)
    Q_PROPERTY(QString imageQuery READ imageQuery NOTIFY positionChanged)
    /// A flashcard whose prompt is one character: a card to learn, not to be asked.
    Q_PROPERTY(bool teachingCard READ teachingCard NOTIFY positionChanged)
    /// The back of a card: its answer and hint.
    Q_PROPERTY(QString cardAnswer READ cardAnswer NOTIFY positionChanged)
    Q_PROPERTY(QString cardHint READ cardHint NOTIFY positionChanged)
    /// The open question's model answer: the explanation, or the answer without one.
    Q_PROPERTY(QString modelAnswer READ modelAnswer NOTIFY positionChanged)
    /// Choices, chips or picture addresses, in the order shown.
    Q_PROPERTY(QStringList options READ options NOTIFY positionChanged)
    /// What a screen reader calls each option (a picture has no text of its own).
    Q_PROPERTY(QStringList optionNames READ optionNames NOTIFY labelsChanged)
    /// The match columns: texts in their shuffled order, and the pair each row belongs to.
    Q_PROPERTY(QStringList matchLeft READ matchLeft NOTIFY positionChanged)
    Q_PROPERTY(QStringList matchRight READ matchRight NOTIFY positionChanged)
    Q_PROPERTY(QList<int> matchLeftPairs READ matchLeftPairs NOTIFY positionChanged)
    Q_PROPERTY(QList<int> matchRightPairs READ matchRightPairs NOTIFY positionChanged)

    // Where the learner is with the exercise shown.
    Q_PROPERTY(bool answered READ answered NOTIFY answerStateChanged)
    Q_PROPERTY(bool lastCorrect READ lastCorrect NOTIFY answerStateChanged)
    Q_PROPERTY(bool judging READ judging NOTIFY answerStateChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY answerStateChanged)
    Q_PROPERTY(bool rated READ rated NOTIFY answerStateChanged)
    Q_PROPERTY(int selected READ selected NOTIFY answerStateChanged)
    /// Per option: "idle", "selected", "correct" or "wrong".
    Q_PROPERTY(QStringList optionStates READ optionStates NOTIFY answerStateChanged)
    /// The sentence to build is written right to left (its words run that way, whatever the
    /// language of the interface).
    Q_PROPERTY(bool sentenceRightToLeft READ sentenceRightToLeft NOTIFY positionChanged)
    /// Per chip (option order): whether it is in the sentence.
    Q_PROPERTY(QList<bool> chipsPicked READ chipsPicked NOTIFY answerStateChanged)
    /// The sentence so far: rows `option` (the chip's index) and `text`.
    Q_PROPERTY(RowListModel *picked READ picked CONSTANT)
    /// Per row of each match column: "idle", "chosen", "matched" or "wrong".
    Q_PROPERTY(QStringList matchLeftStates READ matchLeftStates NOTIFY answerStateChanged)
    Q_PROPERTY(QStringList matchRightStates READ matchRightStates NOTIFY answerStateChanged)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    /// The frame of the text field: "" while open, "right" or "wrong" once answered.
    Q_PROPERTY(QString fieldTone READ fieldTone NOTIFY answerStateChanged)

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
    /// The milliseconds between a passed pronunciation and moving on.
    static constexpr int kPronouncedDelayMs = 850;

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    OrchestraService *orchestra() const { return m_orchestra; }
    void setOrchestra(OrchestraService *orchestra);

    /// Exercises from their stored form as QML hands it over; what is no exercise (not a map,
    /// options that are not texts) is left out.
    static QList<Exercise> readExercises(const QVariantList &maps);

    /// Starts afresh with these exercises.
    void setExercises(const QList<Exercise> &exercises);
    QVariantList exerciseMaps() const;
    void setExerciseMaps(const QVariantList &maps);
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
    QString type() const;
    QString typeLabel() const;
    bool casedLabels() const;
    QString prompt() const;
    QString reading() const;
    QString hint() const;
    QString imageQuery() const;
    bool teachingCard() const;
    QString cardAnswer() const;
    QString cardHint() const;
    QString modelAnswer() const;
    QStringList options() const;
    QStringList optionNames() const;
    QStringList matchLeft() const;
    QStringList matchRight() const;
    QList<int> matchLeftPairs() const { return m_leftOrder; }
    QList<int> matchRightPairs() const { return m_rightOrder; }

    bool answered() const { return m_answered; }
    bool lastCorrect() const { return m_lastCorrect; }
    bool judging() const { return m_judging; }
    bool revealed() const { return m_revealed; }
    bool rated() const { return m_rated; }
    int selected() const { return m_selected; }
    QStringList optionStates() const;
    QList<bool> chipsPicked() const;
    bool sentenceRightToLeft() const;
    RowListModel *picked() { return &m_pickedModel; }
    QStringList matchLeftStates() const;
    QStringList matchRightStates() const;
    QString typed() const { return m_typed; }
    void setTyped(const QString &typed);
    QString fieldTone() const;
    int matchMistakes() const { return m_matchMistakes; }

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

    /// Chooses an option (choices, listening, pictures).
    Q_INVOKABLE void choose(int option);
    /// Puts a word chip at the end of the sentence.
    Q_INVOKABLE void pickChip(int option);
    /// Takes the chip at this position of the sentence out again.
    Q_INVOKABLE void unpickChip(int position);
    /// A tap on a match cell of this pair, in the left or the right column.
    Q_INVOKABLE void tapMatch(int pair, bool left);
    /// Shows the back of the flashcard.
    Q_INVOKABLE void reveal();
    /// The learner's own verdict on a flashcard.
    Q_INVOKABLE void selfRate(bool correct);
    /// The learner's own verdict on an open question, after the model answer.
    Q_INVOKABLE void rateOpen(bool correct);
    /// The teaching card's button: counts as known and moves on at once.
    Q_INVOKABLE void understood();
    /// The flashcard was pronounced right: answered right, then on after a moment.
    Q_INVOKABLE void pronouncedCorrectly();
    /// Checks the answer (the check button, the text field's done action).
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitAsync();
    /// Moves to the next exercise, to the retry round, or closes with the finished session.
    Q_INVOKABLE void next();
    /// Enter: continue, reveal a card, or check, whichever the exercise is at.
    Q_INVOKABLE void pressEnter();
    /// A number key: chooses option n (from 1), or the n-th chip of the word bank.
    Q_INVOKABLE void pressNumber(int n);
    /// The close button or the back action: leaves at once without answers, else asks.
    Q_INVOKABLE void requestLeave();
    /// The dialog was cancelled or dismissed.
    Q_INVOKABLE void stay();
    /// The dialog's "Fertig": closes with the answers so far, not completed.
    Q_INVOKABLE void leave();

signals:
    void learnerChanged();
    void orchestraChanged();
    void exercisesChanged();
    void sourceChanged();
    void titleChanged();
    void positionChanged();
    void labelsChanged();
    void answerStateChanged();
    void footerTextsChanged();
    void typedChanged();
    void leavingChanged();
    /// The runner is done; `sessionResult` says with what.
    void closed();
    /// A feedback sound was played (or would have been, without an audio device).
    void soundPlayed(bool correct);

protected:
    void onLanguageChanged() override;

private:
    void restart();
    /// Clears what belongs to one exercise and says everything about the exercise changed.
    void showPosition();
    void buildMatchOrders();
    QList<int> matchOrder(const Exercise &exercise, QChar side, int pairs);
    void markAnswered(bool correct);
    void record(bool correct);
    void ding(bool correct);
    void selfRateCard(bool correct, bool withSound);
    /// The retry round: each wrong exercise once (no flashcards or free texts), options
    /// reshuffled, in random order.
    QList<Exercise> retryRoundOf() const;
    void closeWith(bool completed);
    void changed();

    QPointer<LearnerState> m_learner;
    QPointer<OrchestraService> m_orchestra;
    QList<Exercise> m_exercises;
    QString m_source;
    QString m_title;

    QList<Exercise> m_queue;
    int m_index = 0;
    QList<ExerciseResult> m_results;
    bool m_retried = false;
    bool m_answered = false;
    bool m_lastCorrect = false;
    bool m_judging = false;
    int m_selected = -1;
    bool m_revealed = false;
    QList<int> m_picked;
    QList<int> m_matched;
    int m_matchLeft = -1;
    int m_matchWrong = -1;
    int m_matchMistakes = 0;
    bool m_rated = false;
    QString m_typed;
    // Shuffled column orders, by exercise id, side and number of pairs: exercises of one
    // identity with different numbers of pairs each get an order of their own.
    QHash<QString, QList<int>> m_orders;
    QStringList m_pairLeft;
    QStringList m_pairRight;
    QList<int> m_leftOrder;
    QList<int> m_rightOrder;

    RowListModel m_pickedModel{{QStringLiteral("option"), QStringLiteral("text")}};
    bool m_leaving = false;
    bool m_closed = false;
    std::optional<SessionResult> m_sessionResult;
    // Counts the exercises shown; an answer judged for an earlier one is dropped.
    quint64 m_shown = 0;
    std::unique_ptr<FeedbackSounds> m_sounds;
};
