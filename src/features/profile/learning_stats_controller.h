#pragma once

#include "course_store.h"
#include "learner_state.h"
#include "learning_figures.h"
#include "page_controller.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The statistics block of the profile page: level, six figures, the last seven days and the
/// badges of the signed-in learner, recomputed when the profile, the deck, the courses or the
/// language change.
class LearningStatsController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CourseStore *courses READ courses WRITE setCourses NOTIFY coursesChanged)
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

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    CourseStore *courses() const { return m_courses; }
    /// Also loads the courses once, for the vocabulary count.
    void setCourses(CourseStore *courses);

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
    void learnerChanged();
    void coursesChanged();
    void figuresChanged();

protected:
    void onLanguageChanged() override { recompute(); }

private:
    void recompute();

    QPointer<LearnerState> m_learner;
    QPointer<CourseStore> m_courses;
    bool m_hasProfile = false;
    LearningFigures m_figures;
};
