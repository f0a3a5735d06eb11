#pragma once

#include "app_state.h"
#include "learning_figures.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The statistics block of the profile page: level, six figures, the last seven days and the
/// badges of the signed-in learner, recomputed whenever the state changes.
class LearningStatsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY figuresChanged)
    Q_PROPERTY(bool hasAnswers READ hasAnswers NOTIFY figuresChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY figuresChanged)
    Q_PROPERTY(QString xpText READ xpText NOTIFY figuresChanged)
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY figuresChanged)

public:
    explicit LearningStatsController(QObject *parent = nullptr);

    AppState *state() const { return m_state; }
    /// Also asks the state to load the courses once, for the vocabulary count.
    void setState(AppState *state);

    bool hasProfile() const { return m_hasProfile; }
    bool hasAnswers() const { return m_figures.hasAnswers; }
    /// "Level 3"
    QString levelText() const;
    /// "1234 XP"
    QString xpText() const;
    double levelProgress() const { return m_figures.levelProgress; }
    /// Six tiles: `key` (a text key), `label` and `value`.
    QVariantList figures() const;
    /// Seven bars, oldest first: `weekday`, `xp`, `height`, `reachedGoal`.
    QVariantList days() const;
    /// Twelve badges in list order: `id`, `icon` (a resource URL), `title`, `description`,
    /// `earned`.
    QVariantList badges() const;

    const LearningFigures &current() const { return m_figures; }

signals:
    void stateChanged();
    void figuresChanged();

private:
    void recompute();

    QPointer<AppState> m_state;
    bool m_hasProfile = false;
    LearningFigures m_figures;
};
