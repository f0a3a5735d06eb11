/*
 * Offers a session's outcome to QML from two sources: plain numbers such as xpGained are read
 * straight from m_outcome, while formatted texts come from m_figures, which is derived from it.
 * All properties except learner share figuresChanged, so both members must agree before that
 * signal goes out. Setting an outcome, booking a session and switching the language all lead
 * through refresh for this reason.
 */
#pragma once

#include "learner_state.h"
#include "page_controller.h"
#include "session_figures.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The session-complete page's state: one booked session's outcome and the figures shown for it
/// in the learner's language. The runner hands the outcome over with `setOutcome`.
class SessionCompleteController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(bool perfect READ perfect NOTIFY figuresChanged)
    Q_PROPERTY(QString score READ score NOTIFY figuresChanged)
    Q_PROPERTY(int xpGained READ xpGained NOTIFY figuresChanged)
    Q_PROPERTY(double accuracy READ accuracy NOTIFY figuresChanged)
    Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY figuresChanged)
    Q_PROPERTY(int streak READ streak NOTIFY figuresChanged)
    Q_PROPERTY(int level READ level NOTIFY figuresChanged)
    Q_PROPERTY(bool levelUp READ levelUp NOTIFY figuresChanged)
    Q_PROPERTY(bool goalReached READ goalReached NOTIFY figuresChanged)
    Q_PROPERTY(QString levelUpBanner READ levelUpBanner NOTIFY figuresChanged)
    Q_PROPERTY(bool goalBanner READ goalBanner NOTIFY figuresChanged)
    Q_PROPERTY(bool streakSavedBanner READ streakSavedBanner NOTIFY figuresChanged)
    Q_PROPERTY(QString xpToGoal READ xpToGoal NOTIFY figuresChanged)
    /// Each {icon (a resource URL), title, description}.
    Q_PROPERTY(QVariantList badges READ badges NOTIFY figuresChanged)

public:
    explicit SessionCompleteController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    /// The day's points and the language may change while the page is open.
    void setLearner(LearnerState *learner);

    const SessionOutcome &outcome() const { return m_outcome; }
    void setOutcome(const SessionOutcome &outcome);
    const SessionFigures &figures() const { return m_figures; }

    bool perfect() const { return m_outcome.result.isPerfect(); }
    QString score() const { return m_figures.score; }
    int xpGained() const { return m_outcome.xpGained; }
    // The unrounded fraction, whereas accuracyText is rounded: 0.875 here reads "88%" there.
    double accuracy() const { return m_figures.accuracy; }
    QString accuracyText() const { return m_figures.accuracyText; }
    int streak() const { return m_outcome.streak; }
    int level() const { return m_outcome.level; }
    bool levelUp() const { return m_outcome.levelUp; }
    bool goalReached() const { return m_outcome.goalReached; }
    QString levelUpBanner() const { return m_figures.levelUpBanner; }
    bool goalBanner() const { return m_figures.goalBanner; }
    bool streakSavedBanner() const { return m_figures.streakSavedBanner; }
    QString xpToGoal() const { return m_figures.xpToGoal; }
    // Builds a new list on each read, turning icon names into resource URLs.
    QVariantList badges() const;

    /// Books a finished session for the learner and shows its outcome.
    QCoro::Task<void> bookAsync(SessionResult result);

signals:
    void learnerChanged();
    void figuresChanged();

protected:
    // The texts in m_figures are already translated, so a new language means working them out
    // again.
    void onLanguageChanged() override { refresh(); }

private:
    // The one place that writes m_figures; call it after any change to m_outcome.
    void refresh();

    // Becomes null by itself when the learner is destroyed; the figures are then worked out
    // without a profile.
    QPointer<LearnerState> m_learner;
    // Default-constructed until the first outcome arrives, so the getters can be read before that.
    SessionOutcome m_outcome;
    SessionFigures m_figures;
};
