#include "learning_stats_controller.h"

using namespace Qt::StringLiterals;

LearningStatsController::LearningStatsController(QObject *parent) : QObject(parent) {}

void LearningStatsController::setState(AppState *state)
{
    if (!followState(m_state, state, this, &LearningStatsController::recompute))
        return;
    if (m_state && m_state->hasProfile() && !m_state->projectsLoaded())
        m_state->loadProjects();
    recompute();
    emit stateChanged();
}

void LearningStatsController::recompute()
{
    m_hasProfile = m_state && m_state->profile().has_value();
    if (m_hasProfile)
        m_figures = LearningFigureRules::compute(*m_state->profile(), m_state->vocabCount(),
                                                 m_state->srs().size(),
                                                 QDateTime::currentDateTime(), m_state->lang());
    else
        m_figures = {};
    emit figuresChanged();
}

QString LearningStatsController::levelText() const
{
    return (m_state ? m_state->t(u"level"_s) : u"Level"_s) + u' ' +
           QString::number(m_figures.level);
}

QString LearningStatsController::xpText() const
{
    return QString::number(m_figures.xp) + u' ' + (m_state ? m_state->t(u"xp"_s) : u"XP"_s);
}

QVariantList LearningStatsController::figures() const
{
    if (!m_state)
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
    for (const auto &[key, value] : tiles)
        out.append(
            QVariantMap{{u"key"_s, key}, {u"label"_s, m_state->t(key)}, {u"value"_s, value}});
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
