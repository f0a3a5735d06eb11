#include "dashboard_controller.h"

#include "glyphs.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

DashboardController::DashboardController(QObject *parent) : QObject(parent) {}

QString DashboardController::greetingKey(const QTime &time)
{
    if (time.hour() < 11)
        return u"greetingMorning"_s;
    if (time.hour() > 17)
        return u"greetingEvening"_s;
    return u"greetingDay"_s;
}

void DashboardController::setState(AppState *state)
{
    if (!followState(m_state, state, this, &DashboardController::changed))
        return;
    emit stateChanged();
    emit changed();
}

void DashboardController::setNow(const QDateTime &now)
{
    m_now = now;
    emit changed();
}

QDateTime DashboardController::now() const
{
    return m_now.isValid() ? m_now : QDateTime::currentDateTime();
}

bool DashboardController::hasProfile() const
{
    return m_state && m_state->profile();
}

QString DashboardController::greeting() const
{
    return m_state ? m_state->t(greetingKey(now().time())) : QString();
}

QString DashboardController::displayName() const
{
    const QString name = hasProfile() ? m_state->profile()->name().trimmed() : QString();
    return name.isEmpty() ? u"Morvik"_s : name;
}

QString DashboardController::avatarLetter() const
{
    const QString name = hasProfile() ? m_state->profile()->name().trimmed() : QString();
    return name.isEmpty() ? u"M"_s : name.left(1).toUpper();
}

int DashboardController::streak() const
{
    return hasProfile() ? m_state->profile()->streak() : 0;
}

bool DashboardController::goalReached() const
{
    return hasProfile() && m_state->profile()->dailyGoalReached(now());
}

double DashboardController::goalProgress() const
{
    return hasProfile() ? m_state->profile()->goalProgress(now()) : 0.0;
}

QString DashboardController::goalTitle() const
{
    if (!m_state)
        return {};
    return m_state->t(goalReached() ? u"goalReached"_s : u"dailyGoal"_s);
}

QString DashboardController::goalFigure() const
{
    if (!hasProfile())
        return {};
    const UserProfile &p = *m_state->profile();
    return u"%1 / %2 %3"_s.arg(p.xpToday(now())).arg(p.dailyGoal()).arg(m_state->t(u"xp"_s));
}

QString DashboardController::levelLabel() const
{
    if (!hasProfile())
        return {};
    return m_state->t(u"level"_s) + u' ' + QString::number(m_state->profile()->level());
}

double DashboardController::levelProgress() const
{
    return hasProfile() ? m_state->profile()->levelProgress() : 0.0;
}

QString DashboardController::levelFigure() const
{
    if (!hasProfile())
        return {};
    const UserProfile &p = *m_state->profile();
    return u"%1/%2"_s.arg(p.xpIntoLevel()).arg(p.xpPerLevel());
}

bool DashboardController::showReviewCard() const
{
    return m_state && m_state->srs().size() > 0;
}

int DashboardController::dueCount() const
{
    return m_state ? m_state->srs().dueCount(now()) : 0;
}

QString DashboardController::reviewTitle() const
{
    if (!m_state)
        return {};
    const int due = dueCount();
    return due == 0 ? m_state->t(u"reviewsNone"_s)
                    : QString::number(due) + u' ' + m_state->t(u"reviewsDue"_s);
}

QString DashboardController::reviewLine() const
{
    if (!m_state)
        return {};
    return dueCount() == 0
               ? QString::number(m_state->srs().size()) + u' ' + m_state->t(u"cardsInBox"_s)
               : m_state->t(u"reviewsSub"_s);
}

QVariantList DashboardController::recentTopics() const
{
    QVariantList out;
    if (!hasProfile())
        return out;
    for (const QString &topic : m_state->profile()->recentTopics()) {
        bool hasCourse = false;
        for (const auto &project : m_state->projects()) {
            if (project->title == topic) {
                hasCourse = true;
                break;
            }
        }
        // The course page is not part of this build yet, so no chip opens anything.
        out.append(
            QVariantMap{{u"text"_s, topic}, {u"hasCourse"_s, hasCourse}, {u"enabled"_s, false}});
    }
    return out;
}

QVariantList DashboardController::entries(const QList<std::pair<QString, int>> &defs) const
{
    QVariantList out;
    for (const auto &[key, glyph] : defs) {
        // None of the entry pages is part of this build yet; they show, but do not open.
        out.append(QVariantMap{{u"key"_s, key},
                               {u"title"_s, m_state ? m_state->t(key) : key},
                               {u"desc"_s, m_state ? m_state->t(key + u"Desc"_s) : QString()},
                               {u"glyph"_s, glyph},
                               {u"enabled"_s, false}});
    }
    return out;
}

QVariantList DashboardController::startModes() const
{
    return entries({{u"startLearn"_s, RGlyph::Learn},
                    {u"startPractice"_s, RGlyph::Modules},
                    {u"startBuild"_s, RGlyph::Projects}});
}

QVariantList DashboardController::modules() const
{
    return entries({{u"module1"_s, RGlyph::Learn},
                    {u"module2"_s, RGlyph::Programs},
                    {u"module3"_s, RGlyph::Coding},
                    {u"module4"_s, RGlyph::Languages},
                    {u"module5"_s, RGlyph::Writing}});
}
