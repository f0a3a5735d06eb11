/*
 * Turns a learner's request into navigation to a setup page and mirrors the course store into a
 * row model of cards. A request passes through sendAsync, which may await an image reading and an
 * intent lookup before it emits openPage; m_busy blocks a second run during the awaits. Store
 * signals reach the cards through rebuildRows or updateRow, while onCoursesChanged refreshes the
 * page-wide values and drops a pending deletion whose course has gone. Deleting takes two steps,
 * askDelete and then confirmDelete, linked by m_pendingDeleteId.
 */
#include "projects_controller.h"

#include "follow.h"
#include "routes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An unlisted kind gets the sparkle icon, the same one as "general".
QString iconFor(const QString &kind)
{
    static const QHash<QString, QString> icons{
        {u"language"_s, u"translate"_s}, {u"program"_s, u"grid"_s},
        {u"coding"_s, u"terminal"_s},    {u"general"_s, u"sparkle"_s},
        {u"exam"_s, u"calendar-note"_s}, {u"build"_s, u"construction"_s}};
    return u"qrc:/icons/%1.svg"_s.arg(icons.value(kind, u"sparkle"_s));
}

// Returns a translation key rather than text, so rowOf can look it up in the language current at
// that moment.
QString kindKey(const QString &kind)
{
    static const QHash<QString, QString> keys{
        {u"language"_s, u"kindLanguage"_s}, {u"program"_s, u"kindProgram"_s},
        {u"coding"_s, u"kindCoding"_s},     {u"general"_s, u"kindGeneral"_s},
        {u"exam"_s, u"kindExam"_s},         {u"build"_s, u"kindBuild"_s}};
    return keys.value(kind, u"kindGeneral"_s);
}

} // namespace

ProjectsController::ProjectsController(QObject *parent) : PageController(parent)
{
    // Attached pictures count towards both statusLine and canSend, so one change has to announce
    // both.
    connect(&m_images, &ComposerImages::changed, this, [this] {
        emit statusLineChanged();
        emit canSendChanged();
    });
}

void ProjectsController::setLearner(LearnerState *learner)
{
    if (follow(m_learner, learner, this, &ProjectsController::greetingChanged,
               &LearnerState::profileChanged))
        emit learnerChanged();
    emit greetingChanged();
}

void ProjectsController::setCourses(CourseStore *courses)
{
    // Leaving on a false result also keeps the connections below from being made twice, which
    // would run each slot twice per signal.
    if (!follow(m_courses, courses, this, &ProjectsController::onCoursesChanged,
                &CourseStore::projectsChanged))
        return;
    if (m_courses) {
        connect(m_courses, &CourseStore::projectsReset, this, &ProjectsController::rebuildRows);
        connect(m_courses, &CourseStore::projectAdded, this, &ProjectsController::updateRow);
        connect(m_courses, &CourseStore::projectChanged, this, &ProjectsController::updateRow);
        connect(m_courses, &CourseStore::projectRemoved, this, &ProjectsController::updateRow);
    }
    // Also right for a null store: the rows become empty, and a pending deletion is dropped
    // because projectById finds nothing.
    rebuildRows();
    onCoursesChanged();
    emit coursesChanged();
}

void ProjectsController::setCourseAi(CourseAi *courseAi)
{
    setPart(this, m_courseAi, courseAi, &ProjectsController::courseAiChanged);
}

void ProjectsController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &ProjectsController::noticesChanged);
}

// The cards hold finished translated labels, so signals alone would leave them in the old
// language; they have to be rebuilt.
void ProjectsController::onLanguageChanged()
{
    emit greetingChanged();
    emit statusLineChanged();
    emit pendingDeleteChanged();
    rebuildRows();
}

QString ProjectsController::greeting() const
{
    const QString name = m_learner ? m_learner->name() : QString();
    if (!name.isEmpty())
        return t(u"hey"_s, {{u"name"_s, name}});
    return t(u"yourProjects"_s);
}

void ProjectsController::setRequestText(const QString &text)
{
    if (m_requestText == text)
        return;
    // Sampled before the text changes so that canSendChanged fires only on a flip: going from ""
    // to "a" signals, going from "a" to "ab" or from "" to a blank does not.
    const bool could = canSend();
    m_requestText = text;
    emit requestTextChanged();
    if (could != canSend())
        emit canSendChanged();
}

QString ProjectsController::statusLine() const
{
    // Work in progress takes precedence over the picture count, and a busy state without its own
    // text falls back to a general one.
    if (m_busy)
        return m_status.isEmpty() ? t(u"lookingAtIt"_s) : m_status;
    if (m_images.count() > 0)
        return t(u"imagesAttached"_s, {{u"n"_s, QString::number(m_images.count())}});
    return {};
}

bool ProjectsController::canSend() const
{
    return !m_busy && (!m_requestText.trimmed().isEmpty() || m_images.count() > 0);
}

// Both stages of sendAsync report through here. The status text may change while busy stays the
// same, so statusLineChanged is emitted each time, but busyChanged only on a real switch.
void ProjectsController::setBusy(bool busy, const QString &status)
{
    const bool could = canSend();
    const bool changed = m_busy != busy;
    m_busy = busy;
    m_status = status;
    if (changed)
        emit busyChanged();
    emit statusLineChanged();
    if (could != canSend())
        emit canSendChanged();
}

QString ProjectsController::setupPageFor(const QString &mode)
{
    if (mode == u"build"_s)
        return Routes::url(Routes::BuildSetupPage);
    // Until the exam module is part of the app, practising is learning the topic.
    if (mode == u"practice"_s && Routes::built(Routes::ExamSetupPage))
        return Routes::url(Routes::ExamSetupPage);
    // Any other mode, an empty one included, ends up here.
    return Routes::url(Routes::ProgramSetupPage);
}

// An id that matches no course still yields the plain project page, with the id passed on
// unchanged.
QVariantMap ProjectsController::openTarget(const QString &projectId) const
{
    const auto project = projectById(projectId);
    const Routes::Page page = project && project->exam && Routes::built(Routes::ExamPlanPage)
                                  ? Routes::ExamPlanPage
                                  : Routes::ProjectPage;
    return {{u"url"_s, Routes::url(page)},
            {u"properties"_s, QVariantMap{{u"projectId"_s, projectId}}}};
}

// Gives null without a store, for an empty id or for an unknown one. The shared pointer lets a
// caller keep the course alive after the store has dropped it.
std::shared_ptr<Project> ProjectsController::projectById(const QString &id) const
{
    if (!m_courses || id.isEmpty())
        return {};
    for (const auto &project : m_courses->projects()) {
        if (project->id == id)
            return project;
    }
    return {};
}

// The time is a parameter so that a full rebuild measures all exam countdowns against the same
// moment.
QVariantMap ProjectsController::rowOf(const Project &project, const QDateTime &now) const
{
    const double progress = project.progress();
    QString kindLabel = t(kindKey(project.kind));
    bool highlighted = false;
    QString lastMock;
    // An exam replaces the kind label with its countdown and stays highlighted until it is over;
    // lastMock remains empty until there is an attempt.
    if (project.exam) {
        kindLabel = project.exam->countdown(now);
        highlighted = !project.exam->isOver(now);
        if (const auto attempt = project.exam->lastAttempt())
            lastMock = t(u"lastMockExam"_s, {{u"grade"_s, QString::number(attempt->grade())},
                                             {u"percent"_s, QString::number(attempt->percent())}});
    }
    // The keys have to match the role names given to m_rows in the header. Progress stays an exact
    // fraction while percent is rounded, so 0.456 shows as "46%".
    return {{u"projectId"_s, project.id},
            {u"title"_s, project.title},
            {u"icon"_s, iconFor(project.kind)},
            {u"kindLabel"_s, kindLabel},
            {u"highlighted"_s, highlighted},
            {u"progress"_s, progress},
            {u"percent"_s, u"%1%"_s.arg(std::lround(progress * 100))},
            {u"lastMock"_s, lastMock}};
}

void ProjectsController::rebuildRows()
{
    QList<QVariantMap> rows;
    if (m_courses) {
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &project : m_courses->projects())
            rows.append(rowOf(*project, now));
    }
    m_rows.setRows(rows);
}

// Serves the added, changed and removed signals alike by comparing the store with the model, so it
// needs no hint about which of them fired.
void ProjectsController::updateRow(const QString &id)
{
    qsizetype at = -1;
    if (m_courses) {
        const auto &projects = m_courses->projects();
        for (qsizetype i = 0; i < projects.size() && at < 0; ++i) {
            if (projects.at(i)->id == id)
                at = i;
        }
    }
    const int row = m_rows.indexOfKey(id);
    if (at < 0) {
        m_rows.removeAt(row);
        return;
    }
    const QVariantMap values = rowOf(*m_courses->projects().at(at), QDateTime::currentDateTime());
    // A new card goes in at the course's index in the store, which keeps both in the same order: a
    // course at index 2 without a card is inserted at 2. An existing card is overwritten where it
    // stands.
    if (row < 0)
        m_rows.insert(int(at), values);
    else
        m_rows.setRow(row, values);
}

void ProjectsController::onCoursesChanged()
{
    // The course may vanish while the confirmation is open, for instance after a reload; without
    // this the id would point at nothing and the question would have no text.
    if (!m_pendingDeleteId.isEmpty() && !projectById(m_pendingDeleteId)) {
        m_pendingDeleteId.clear();
        emit pendingDeleteChanged();
    }
    emit projectsChanged();
}

void ProjectsController::load()
{
    if (m_courses)
        m_courses->load();
}

void ProjectsController::reload()
{
    if (m_courses)
        m_courses->reload();
}

// Callable from QML, which has no use for the task; the coroutine runs on after the returned task
// is discarded.
void ProjectsController::send()
{
    sendAsync();
}

QCoro::Task<void> ProjectsController::sendAsync()
{
    QString text = m_requestText.trimmed();
    const QList<ComposerImages::Image> images = m_images.images();
    // Repeats the canSend condition because this can be called without asking canSend first.
    if (m_busy || (text.isEmpty() && images.isEmpty()))
        co_return;
    // The page may be destroyed during an await. Each co_await is therefore followed by a check of
    // this pointer before any member is touched.
    const QPointer<ProjectsController> self(this);
    // Tested again before the second request, since the service may disappear while the first one
    // runs.
    const QPointer<CourseAi> ai = m_courseAi;
    QString context;
    if (!images.isEmpty() && m_learner && m_learner->profile() && ai) {
        setBusy(true, t(u"lookingAtImage"_s));
        // A copy in the coroutine's frame stays valid even if the learner's profile changes during
        // the await.
        const UserProfile profile = *m_learner->profile();
        const CourseAnswers::ImageReading reading =
            co_await ai->readLearningImage(images.first().base64, text, profile);
        if (!self)
            co_return;
        context = reading.context;
        // Typed words win over the topic read from the picture, while the picture's context is
        // passed on in either case.
        if (text.isEmpty())
            text = reading.topic.trimmed();
        setBusy(false);
        // Stopping here leaves the picture attached and busy off, so the learner can add words and
        // send again.
        if (text.isEmpty()) {
            if (m_notices)
                m_notices->show(t(u"nothingOnImage"_s));
            co_return;
        }
    }
    // Without a profile or service this stays at its defaults, and the request still goes on to a
    // setup page.
    CourseAnswers::Intent intent;
    if (m_learner && m_learner->profile() && ai) {
        setBusy(true, t(u"sortingOut"_s));
        const UserProfile profile = *m_learner->profile();
        intent = co_await ai->detectIntent(profile, text);
        if (!self)
            co_return;
        setBusy(false);
    }
    const QString subject = intent.subject.trimmed();
    // A detected subject replaces the full sentence: "teach me Spanish verbs" with the subject
    // "Spanish verbs" opens the page with the latter. An empty subject keeps the sentence.
    const QString topic = subject.isEmpty() ? text : subject;
    setRequestText({});
    m_images.clear();
    emit openPage(setupPageFor(intent.mode), {{u"topic"_s, topic}, {u"context"_s, context}});
}

QString ProjectsController::pendingDeleteText() const
{
    const auto project = projectById(m_pendingDeleteId);
    return project ? t(u"deleteProjectBody"_s, {{u"name"_s, project->title}}) : QString();
}

// Asking about another course replaces the one pending; an unknown id or a repeated question
// changes nothing.
void ProjectsController::askDelete(const QString &projectId)
{
    if (!projectById(projectId) || projectId == m_pendingDeleteId)
        return;
    m_pendingDeleteId = projectId;
    emit pendingDeleteChanged();
}

void ProjectsController::cancelDelete()
{
    if (m_pendingDeleteId.isEmpty())
        return;
    m_pendingDeleteId.clear();
    emit pendingDeleteChanged();
}

void ProjectsController::confirmDelete()
{
    confirmDeleteAsync();
}

QCoro::Task<void> ProjectsController::confirmDeleteAsync()
{
    // Looked up before the id is cleared, and held through the await so the course outlives its
    // removal from the list.
    const auto project = projectById(m_pendingDeleteId);
    // Cleared before the removal starts, so the confirmation closes at once and a second confirm
    // finds no course.
    m_pendingDeleteId.clear();
    emit pendingDeleteChanged();
    if (!project || !m_courses)
        co_return;
    // The notices and the text are fetched ahead of the await so that the catch block needs no
    // member of a page that may be gone by then.
    const QPointer<Notices> notices = m_notices;
    const QString failed = t(u"somethingFailed"_s);
    try {
        co_await m_courses->remove(project);
    } catch (...) {
        // Gone from the list already; the record stays until the next try.
        if (notices)
            notices->show(failed);
    }
}
