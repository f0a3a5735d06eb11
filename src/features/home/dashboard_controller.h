#pragma once

#include "course_store.h"
#include "learner_state.h"
#include "page_controller.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The learner's overview: greeting, streak, daily goal and level, due reviews, recent topics
/// and the entry points. Each group of figures says when it changes, so a change of the profile
/// or of the language re-evaluates only what shows it; the present is read then (tests set it).
class DashboardController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CourseStore *courses READ courses WRITE setCourses NOTIFY coursesChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY nameChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY nameChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY nameChanged)
    Q_PROPERTY(int streak READ streak NOTIFY figuresChanged)
    Q_PROPERTY(bool goalReached READ goalReached NOTIFY figuresChanged)
    Q_PROPERTY(double goalProgress READ goalProgress NOTIFY figuresChanged)
    Q_PROPERTY(QString goalTitle READ goalTitle NOTIFY figuresChanged)
    Q_PROPERTY(QString goalFigure READ goalFigure NOTIFY figuresChanged)
    Q_PROPERTY(QString levelLabel READ levelLabel NOTIFY figuresChanged)
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY figuresChanged)
    Q_PROPERTY(QString levelFigure READ levelFigure NOTIFY figuresChanged)
    Q_PROPERTY(bool showReviewCard READ showReviewCard NOTIFY reviewsChanged)
    Q_PROPERTY(int dueCount READ dueCount NOTIFY reviewsChanged)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY reviewsChanged)
    Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY reviewsChanged)
    Q_PROPERTY(QVariantList recentTopics READ recentTopics NOTIFY topicsChanged)
    Q_PROPERTY(QVariantList startModes READ startModes NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList modules READ modules NOTIFY entriesChanged)

public:
    explicit DashboardController(QObject *parent = nullptr);

    /// "greetingMorning" before 11, "greetingEvening" from 18, else "greetingDay".
    static QString greetingKey(const QTime &time);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    CourseStore *courses() const { return m_courses; }
    void setCourses(CourseStore *courses);
    /// The present the figures are read at; the clock when never set.
    void setNow(const QDateTime &now);

    bool hasProfile() const;
    QString greeting() const;
    QString displayName() const;
    QString avatarLetter() const;
    int streak() const;
    bool goalReached() const;
    double goalProgress() const;
    QString goalTitle() const;
    QString goalFigure() const;
    QString levelLabel() const;
    double levelProgress() const;
    QString levelFigure() const;
    bool showReviewCard() const;
    int dueCount() const;
    QString reviewTitle() const;
    QString reviewLine() const;
    /// What the review card starts: `exercises` (the due reviews, an `ExerciseList`),
    /// `source` ("wiederholung") and `title`; no exercises while nothing is due.
    Q_INVOKABLE QVariantMap reviewSession() const;
    /// Each: `text`, `hasCourse` (a course of that title exists), `enabled` (its page can open).
    QVariantList recentTopics() const;
    /// Each: `key`, `title`, `desc`, `glyph` (RGlyph kind), `enabled`.
    QVariantList startModes() const;
    /// The page an entry opens ("" while the app has none for it).
    Q_INVOKABLE static QString pageFor(const QString &key);
    QVariantList modules() const;

signals:
    void learnerChanged();
    void coursesChanged();
    /// The name and whether there is a profile.
    void nameChanged();
    void greetingChanged();
    /// Streak, daily goal and level.
    void figuresChanged();
    void reviewsChanged();
    void topicsChanged();
    void entriesChanged();

protected:
    void onLanguageChanged() override;

private:
    QDateTime now() const;
    QVariantList entries(const QList<std::pair<QString, int>> &defs) const;
    void onProfileChanged();

    QPointer<LearnerState> m_learner;
    QPointer<CourseStore> m_courses;
    QDateTime m_now;
    QString m_shownName; // null until first told
};
