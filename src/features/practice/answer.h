#pragma once

#include "models/exercise.h"
#include "page_controller.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the answers of one session share: a retried match keeps the column order it had.
struct AnswerContext
{
    QHash<QString, QList<int>> columnOrders;
};

/// What the learner gives for the exercise shown, one object per exercise and answer family.
/// The runner asks it whether it can be checked and what was given, and settles its verdict;
/// an answer that settles itself (a last pair, a self-rating) says so with `decided`. Its area
/// on the page binds to it alone.
class Answer : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// Which family this is: the page shows its area.
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    /// Checked: a verdict shows, or (an open question) the model answer waits for the rating.
    Q_PROPERTY(bool answered READ answered NOTIFY changed)
    /// The verdict, once settled.
    Q_PROPERTY(bool correct READ correct NOTIFY changed)
    /// A second opinion is being asked for; nothing can be changed meanwhile.
    Q_PROPERTY(bool judging READ judging NOTIFY changed)

public:
    /// The answer families; the page shows one area for each.
    enum class Kind
    {
        Choice,
        Picture,
        Typed,
        Sentence,
        Match,
        Card,
        OpenQuestion
    };
    Q_ENUM(Kind)

    explicit Answer(const Exercise &exercise, QObject *parent = nullptr);

    virtual Kind kind() const = 0;
    const Exercise &exercise() const { return m_exercise; }

    /// Enough is given to check.
    virtual bool canSubmit() const = 0;
    /// What the learner gave, in the form the exercise checks.
    virtual QString given() const = 0;
    /// Clears what the learner gave.
    virtual void reset() = 0;

    /// A check button shows until the answer is checked.
    virtual bool hasCheck() const { return true; }
    /// The footer shows the verdict with the solution.
    virtual bool showsVerdict() const { return true; }
    /// The exercise's answer says something to the learner as a solution line.
    virtual bool showsSolution() const { return true; }
    /// Asked again in the retry round when wrong.
    virtual bool retriedWhenWrong() const { return true; }
    /// A refused answer is worth a second opinion.
    virtual bool asksJudge() const { return false; }
    /// Checking settles the verdict; otherwise the answer settles itself later.
    virtual bool settledByCheck() const { return true; }
    /// The help line is shown by the area itself, not under the prompt.
    virtual bool carriesHint() const { return false; }
    /// The prompt is one thing to learn, shown large.
    virtual bool largePrompt() const { return false; }
    /// Enter before the runner's own use of it; true when taken.
    virtual bool takeEnter(bool canContinue);
    /// A number key (1–9) while open.
    virtual void takeNumber(int n);

    bool answered() const { return m_answered; }
    bool correct() const { return m_correct; }
    bool judging() const { return m_judging; }
    /// The verdict is in (an open question is answered before it is rated).
    bool settled() const { return m_settled; }
    bool closed() const { return m_closed; }

    // The runner's side.
    void setJudging(bool judging);
    /// Checked without a verdict yet.
    void markChecked();
    void settle(bool correct);
    /// The runner closed: nothing changes any more.
    void close();

signals:
    /// Anything the answer or the footer shows may have changed.
    void changed();
    /// The answer settled itself; `withSound` asks for the feedback sound.
    void decided(bool correct, bool withSound);
    /// The answer asks to move on (a teaching card, a passed pronunciation).
    void moveOnRequested();

protected:
    /// No more changes: checked, or the runner closed.
    bool locked() const { return m_answered || m_closed; }

private:
    Exercise m_exercise;
    bool m_answered = false;
    bool m_correct = false;
    bool m_judging = false;
    bool m_settled = false;
    bool m_closed = false;
};
