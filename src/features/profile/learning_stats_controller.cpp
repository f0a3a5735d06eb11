/*
 * Feeds the profile page's statistics from the learner and the course store. Signals from either
 * one, a replaced source or a language change lead to recompute, which rebuilds m_figures as a
 * whole and emits figuresChanged once. The getters only format that snapshot, so a new input has
 * to go through recompute to become visible.
 */
#include "learning_stats_controller.h"

#include "follow.h"

using namespace Qt::StringLiterals;

LearningStatsController::LearningStatsController(QObject *parent) : PageController(parent) {}

void LearningStatsController::setLearner(LearnerState *learner)
{
    // A false result from follow ends the setter before anything is announced or recomputed.
    if (!follow(m_learner, learner, this, &LearningStatsController::recompute,
                &LearnerState::profileChanged, &LearnerState::deckChanged))
        return;
    emit learnerChanged();
    recompute();
}

void LearningStatsController::setCourses(CourseStore *courses)
{
    if (!follow(m_courses, courses, this, &LearningStatsController::recompute,
                &CourseStore::projectsChanged))
        return;
    // The vocabulary count needs loaded courses, so loading is started here; projectsChanged then
    // triggers another recompute.
    if (courses && !courses->loaded())
        courses->load();
    emit coursesChanged();
    recompute();
}

void LearningStatsController::recompute()
{
    // The QPointer is null once the learner is destroyed, so that case counts as having no
    // profile.
    m_hasProfile = m_learner && m_learner->profile().has_value();
    // A missing course store counts as 0 words instead of blocking the other figures. Without a
    // profile the defaults return, which empties the days and badges and sets the level to 1.
    if (m_hasProfile)
        m_figures = LearningFigureRules::compute(
            *m_learner->profile(), m_courses ? m_courses->vocabCount() : 0, m_learner->srs().size(),
            QDateTime::currentDateTime(), lang());
    else
        m_figures = {};
    emit figuresChanged();
}

QString LearningStatsController::levelText() const
{
    return t(u"level"_s) + u' ' + QString::number(m_figures.level);
}

QString LearningStatsController::xpText() const
{
    return QString::number(m_figures.xp) + u' ' + t(u"xp"_s);
}

QVariantList LearningStatsController::figures() const
{
    // Without a profile the list is empty, so the view gets no tiles instead of six tiles showing
    // zeros.
    if (!m_hasProfile)
        return {};
    const QList<std::pair<QString, QString>> tiles{
        {u"dashboardStreak"_s, QString::number(m_figures.streak)},
        {u"longestStreak"_s, QString::number(m_figures.longestStreak)},
        {u"accuracy"_s, QString::number(m_figures.accuracyPercent) + u'%'},
        {u"answered"_s, QString::number(m_figures.answered)},
        {u"vocabulary"_s, QString::number(m_figures.vocabulary)},
        {u"cardsInBox"_s, QString::number(m_figures.cards)},
    };
    QVariantList out;
    // The key serves both as the tile's identifier and as the text key for its label, so renaming
    // one changes the other.
    for (const auto &[key, value] : tiles)
        out.append(QVariantMap{{u"key"_s, key}, {u"label"_s, t(key)}, {u"value"_s, value}});
    return out;
}

QVariantList LearningStatsController::days() const
{
    QVariantList out;
    for (const DayBar &bar : m_figures.days)
        out.append(QVariantMap{{u"weekday"_s, bar.weekday},
                               {u"xp"_s, bar.xp},
                               {u"height"_s, bar.height},
                               {u"reachedGoal"_s, bar.reachedGoal}});
    return out;
}

QVariantList LearningStatsController::badges() const
{
    QVariantList out;
    for (const BadgeTile &badge : m_figures.badges)
        out.append(QVariantMap{{u"id"_s, badge.id},
                               {u"icon"_s, u"qrc:/icons/%1.svg"_s.arg(badge.icon)},
                               {u"title"_s, badge.title},
                               {u"description"_s, badge.description},
                               {u"earned"_s, badge.earned}});
    return out;
}
