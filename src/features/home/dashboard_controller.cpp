/*
 * Works out the dashboard's texts and figures on demand from the learner's profile, the review
 * deck and the course store. The getters keep no results, so the page is only as fresh as the
 * change signals: whatever alters a source has to emit the signal of each value drawn from it. The
 * greeting, the goal and the due count share the clock in now(). Without a learner or profile the
 * getters return zeros, empty texts or fallbacks instead of failing.
 */
#include "dashboard_controller.h"

#include "follow.h"
#include "glyphs.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

DashboardController::DashboardController(QObject *parent) : PageController(parent) {}

QString DashboardController::greetingKey(const QTime &time)
{
    // Morning lasts until 10:59, day runs from 11:00 to 17:59 and evening starts at 18:00. An
    // invalid time has the hour -1 and counts as morning.
    if (time.hour() < 11)
        return u"greetingMorning"_s;
    if (time.hour() > 17)
        return u"greetingEvening"_s;
    return u"greetingDay"_s;
}

void DashboardController::setLearner(LearnerState *learner)
{
    if (!follow(m_learner, learner, this, &DashboardController::onProfileChanged,
                &LearnerState::profileChanged))
        return;
    // The deck has a signal of its own, apart from the profile's, and affects only the review
    // texts.
    connect(learner, &LearnerState::deckChanged, this, &DashboardController::reviewsChanged);
    emit learnerChanged();
    // The new learner may already have its profile, in which case no signal would announce it, so
    // the handler runs once by hand.
    onProfileChanged();
    emit reviewsChanged();
}

void DashboardController::setCourses(CourseStore *courses)
{
    if (!follow(m_courses, courses, this, &DashboardController::topicsChanged,
                &CourseStore::projectsChanged))
        return;
    emit coursesChanged();
    emit topicsChanged();
}

void DashboardController::onProfileChanged()
{
    // Most changes of the profile (points, language) leave the name as it was.
    const QString name = hasProfile() ? displayName() : QString();
    // A null m_shownName means nothing was announced yet, so the first run emits even without a
    // profile. Afterwards a missing profile is stored as an empty but not null string, or each
    // later run would look like the first and emit again.
    if (name != m_shownName || m_shownName.isNull()) {
        m_shownName = name.isNull() ? u""_s : name;
        emit nameChanged();
    }
    emit figuresChanged();
    // The recent topics are read from the profile too.
    emit topicsChanged();
}

void DashboardController::onLanguageChanged()
{
    // Only values that contain translated text are announced; the recent topics are shown in the
    // learner's own words.
    emit greetingChanged();
    emit figuresChanged();
    emit reviewsChanged();
    emit entriesChanged();
}

void DashboardController::setNow(const QDateTime &now)
{
    // A valid time stands in for the clock until the next call, and an invalid one brings the
    // system time back. The signals below cover the values computed from now().
    m_now = now;
    emit greetingChanged();
    emit figuresChanged();
    emit reviewsChanged();
}

QDateTime DashboardController::now() const
{
    return m_now.isValid() ? m_now : QDateTime::currentDateTime();
}

bool DashboardController::hasProfile() const
{
    // The learner and its profile can each be missing, so the getters test this before they
    // dereference profile().
    return m_learner && m_learner->profile();
}

QString DashboardController::greeting() const
{
    return t(greetingKey(now().time()));
}

QString DashboardController::displayName() const
{
    // A name made of blanks trims to nothing and gets the fallback as well.
    const QString name = hasProfile() ? m_learner->profile()->name().trimmed() : QString();
    return name.isEmpty() ? u"Morvik"_s : name;
}

QString DashboardController::avatarLetter() const
{
    const QString name = hasProfile() ? m_learner->profile()->name().trimmed() : QString();
    // Matches the first letter of the fallback in displayName, so the two have to change together.
    return name.isEmpty() ? u"M"_s : name.left(1).toUpper();
}

int DashboardController::streak() const
{
    return hasProfile() ? m_learner->profile()->streak() : 0;
}

bool DashboardController::goalReached() const
{
    return hasProfile() && m_learner->profile()->dailyGoalReached(now());
}

double DashboardController::goalProgress() const
{
    return hasProfile() ? m_learner->profile()->goalProgress(now()) : 0.0;
}

QString DashboardController::goalTitle() const
{
    return t(goalReached() ? u"goalReached"_s : u"dailyGoal"_s);
}

QString DashboardController::goalFigure() const
{
    if (!hasProfile())
        return {};
    const UserProfile &p = *m_learner->profile();
    // With 30 points today and a goal of 50 this reads "30 / 50" followed by the translated unit.
    return u"%1 / %2 %3"_s.arg(p.xpToday(now())).arg(p.dailyGoal()).arg(t(u"xp"_s));
}

QString DashboardController::levelLabel() const
{
    if (!hasProfile())
        return {};
    return t(u"level"_s) + u' ' + QString::number(m_learner->profile()->level());
}

double DashboardController::levelProgress() const
{
    return hasProfile() ? m_learner->profile()->levelProgress() : 0.0;
}

QString DashboardController::levelFigure() const
{
    if (!hasProfile())
        return {};
    const UserProfile &p = *m_learner->profile();
    return u"%1/%2"_s.arg(p.xpIntoLevel()).arg(p.xpPerLevel());
}

bool DashboardController::showReviewCard() const
{
    // Depends on the deck's size, not on what is due, so the card stays when all reviews are done.
    return m_learner && m_learner->srs().size() > 0;
}

int DashboardController::dueCount() const
{
    return m_learner ? m_learner->srs().dueCount(now()) : 0;
}

QString DashboardController::reviewTitle() const
{
    const int due = dueCount();
    // With 12 cards and 3 due, the title is "3" and the due text, and the line below is the
    // general hint. With none due, the title says so and the line gives the 12 cards instead.
    return due == 0 ? t(u"reviewsNone"_s) : QString::number(due) + u' ' + t(u"reviewsDue"_s);
}

QString DashboardController::reviewLine() const
{
    if (!m_learner)
        return {};
    return dueCount() == 0 ? QString::number(m_learner->srs().size()) + u' ' + t(u"cardsInBox"_s)
                           : t(u"reviewsSub"_s);
}

QVariantMap DashboardController::reviewSession() const
{
    // Each exercise goes through its JSON form into a plain map that QML can pass on. Without a
    // learner the list is empty, but source and title are still set.
    QVariantList exercises;
    if (m_learner) {
        for (const Exercise &e : m_learner->dueReviews())
            exercises.append(e.toJson().toVariantMap());
    }
    // The session's label only: the reviewed exercises keep their own source.
    return {{u"exercises"_s, exercises},
            {u"source"_s, u"wiederholung"_s},
            {u"title"_s, t(u"reviewsTitle"_s)}};
}

QVariantList DashboardController::recentTopics() const
{
    QVariantList out;
    if (!hasProfile())
        return out;
    // Without a course store the topics are still listed, each with hasCourse false.
    const auto projects = m_courses ? m_courses->projects() : QList<std::shared_ptr<Project>>();
    for (const QString &topic : m_learner->profile()->recentTopics()) {
        QString projectId;
        for (const auto &project : projects) {
            // Only an exactly equal title counts, and the first such project wins: the topic
            // "Algebra" does not find a course titled "Algebra basics".
            if (project->title == topic) {
                projectId = project->id;
                break;
            }
        }
        out.append(QVariantMap{{u"text"_s, topic},
                               {u"hasCourse"_s, !projectId.isEmpty()},
                               {u"projectId"_s, projectId}});
    }
    return out;
}

QString DashboardController::pageFor(const QString &key)
{
    // The page behind each entry; entries whose page is not part of the app yet do not open.
    static const QHash<QString, QString> pages{
        {u"startLearn"_s, u"qrc:/Morvik/CourseSetup/TopicStartPage.qml"_s},
        {u"startPractice"_s, u"qrc:/Morvik/Exam/ExamSetupPage.qml"_s},
        {u"startBuild"_s, u"qrc:/Morvik/CourseSetup/BuildSetupPage.qml"_s},
        {u"module1"_s, u"qrc:/Morvik/LearnAnything/LearnAnythingPage.qml"_s},
        {u"module2"_s, u"qrc:/Morvik/Programs/ProgramsPage.qml"_s},
        {u"module3"_s, u"qrc:/Morvik/Coding/CodingPage.qml"_s},
        {u"module4"_s, u"qrc:/Morvik/Languages/LanguagesPage.qml"_s},
        {u"module5"_s, u"qrc:/Morvik/WritingCoach/WritingCoachPage.qml"_s}};
    // A key missing from the table looks up an empty path. An empty result is what entries turns
    // into a disabled entry.
    return pageIfPresent(pages.value(key));
}

QVariantList DashboardController::entries(const QList<std::pair<QString, int>> &defs) const
{
    QVariantList out;
    // The key also selects the texts: "module1" takes its title from the string "module1" and its
    // description from "module1Desc".
    for (const auto &[key, glyph] : defs) {
        const QString page = pageFor(key);
        out.append(QVariantMap{{u"key"_s, key},
                               {u"title"_s, t(key)},
                               {u"desc"_s, t(key + u"Desc"_s)},
                               {u"glyph"_s, glyph},
                               {u"page"_s, page},
                               {u"enabled"_s, !page.isEmpty()}});
    }
    return out;
}

QVariantList DashboardController::startModes() const
{
    // The keys have to match the table in pageFor letter for letter, as it is what links an entry
    // to its page.
    return entries({{u"startLearn"_s, RGlyph::Learn},
                    {u"startPractice"_s, RGlyph::Modules},
                    {u"startBuild"_s, RGlyph::Projects}});
}

QVariantList DashboardController::modules() const
{
    // The page receives the modules in this order. A new one needs a row in pageFor and its two
    // texts besides the line here.
    return entries({{u"module1"_s, RGlyph::Learn},
                    {u"module2"_s, RGlyph::Programs},
                    {u"module3"_s, RGlyph::Coding},
                    {u"module4"_s, RGlyph::Languages},
                    {u"module5"_s, RGlyph::Writing}});
}
