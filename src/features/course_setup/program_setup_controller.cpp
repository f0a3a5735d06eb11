/*
 * Loads a topic plan from the AI, lets the learner tick areas and answer questions, and starts a
 * course build from the choice. loadAsync fills the plan members; createPlan then builds directly
 * for one area or first asks, through choosing, whether to build all now. startBuild packs the
 * answers into a CourseRequest and follows the CourseBuild it gets back. The visible view is not
 * stored but derived from the building, error and loading state, so the order in which those
 * setters are called decides which views appear in between.
 */
#include "program_setup_controller.h"

#include "ai/course_answers.h"
#include "ai/course_prompts.h"
#include "failure_text.h"
#include "page_call.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

ProgramSetupController::ProgramSetupController(QObject *parent) : PageController(parent)
{
    connect(&m_areas, &SetupAreaModel::selectionChanged, this,
            &ProgramSetupController::selectionChanged);
}

void ProgramSetupController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &ProgramSetupController::learnerChanged);
}

void ProgramSetupController::setCourseAi(CourseAi *courseAi)
{
    setPart(this, m_courseAi, courseAi, &ProgramSetupController::courseAiChanged);
}

void ProgramSetupController::setBuilder(CourseBuilder *builder)
{
    setPart(this, m_builder, builder, &ProgramSetupController::builderChanged);
}

void ProgramSetupController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &ProgramSetupController::noticesChanged);
}

void ProgramSetupController::setTopic(const QString &topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
    // While no plan has supplied a subject, a new topic is announced as a plan change too.
    if (m_subject.isEmpty())
        emit planChanged();
}

void ProgramSetupController::setContext(const QString &context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

bool ProgramSetupController::needsInstallQuestion() const
{
    return m_kind == u"program"_s || m_kind == u"coding"_s;
}

bool ProgramSetupController::isLanguage() const
{
    return m_kind == u"language"_s;
}

void ProgramSetupController::setExperienceDetail(const QString &detail)
{
    if (m_experienceDetail == detail)
        return;
    m_experienceDetail = detail;
    emit experienceDetailChanged();
}

QString ProgramSetupController::learnerContext() const
{
    // Put together from the current answers at each call; startBuild takes its copy when the build
    // starts.
    return CoursePrompts::learnerContext(m_kind, subject(), m_installed,
                                         SetupAnswer::storedWord(m_experience), m_experienceDetail,
                                         m_context);
}

// Building outranks an error, an error outranks loading, and picking is what remains. An error set
// during a build thus shows only once building ends.
ProgramSetupController::View ProgramSetupController::view() const
{
    if (m_building)
        return View::Building;
    if (!m_error.isEmpty())
        return View::Failed;
    return m_loading ? View::Loading : View::Picking;
}

// The caller must take the old view before it changes its member, otherwise both sides are equal
// and the signal is lost.
void ProgramSetupController::followView(View before)
{
    if (view() != before)
        emit viewChanged();
}

void ProgramSetupController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    const View before = view();
    m_loading = loading;
    emit loadingChanged();
    followView(before);
}

void ProgramSetupController::setError(const QString &error)
{
    if (m_error == error)
        return;
    const View before = view();
    m_error = error;
    emit errorChanged();
    followView(before);
}

void ProgramSetupController::setBuilding(bool building)
{
    if (m_building == building)
        return;
    const View before = view();
    m_building = building;
    emit buildingChanged();
    followView(before);
}

void ProgramSetupController::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ProgramSetupController::setChoosing(bool choosing)
{
    if (m_choosing == choosing)
        return;
    m_choosing = choosing;
    emit choosingChanged();
}

void ProgramSetupController::load()
{
    loadAsync();
}

QCoro::Task<void> ProgramSetupController::loadAsync()
{
    if (!m_learner || !m_courseAi || m_building)
        co_return;
    const std::optional<UserProfile> profile = m_learner->profile();
    if (!profile)
        co_return;
    // A newer load makes older ones stale: if the first took 1 and a second took 2, the first
    // answer finds 1 against 2 and returns. It leaves the loading flag alone, as that now belongs
    // to the second.
    const quint64 generation = ++m_generation;
    const QString topic = m_topic;
    const UserProfile learner = *profile;
    // Loading rises before the error is cleared, so a retry goes from Failed straight to Loading.
    // The other way round would show Picking for a moment.
    setLoading(true);
    setError({});
    const auto plan = co_await awaitForPage(this, m_courseAi->planLearningTopic(learner, topic));
    // The page is checked first because m_generation is a member and may be read only while the
    // page exists.
    if (plan.pageGone() || generation != m_generation) // closed, or a newer load runs
        co_return;
    if (plan.failed()) {
        // The error is set while loading is still up, which leads directly to Failed without
        // passing through Picking.
        setError(FailureText::ofCourseSetup(plan.failure(), strings()));
        setLoading(false);
        co_return;
    }
    // Read with the topic the request was made for, even if m_topic has changed during the wait.
    const CourseAnswers::TopicPlan read = CourseAnswers::TopicPlan::read(*plan, topic);
    if (read.areas.isEmpty()) {
        // Nothing to tick would leave only a button that never works.
        setError(t(u"planNoAreasError"_s));
        setLoading(false);
        co_return;
    }
    // Reached only with a usable plan, so a failed reload keeps the former plan members. They are
    // all set before loading falls, and the picking view opens on a complete plan.
    m_kind = read.kind;
    m_title = read.title;
    m_center = read.center;
    m_subject = read.subject;
    m_areas.setAreas(read.areas);
    emit planChanged();
    setLoading(false);
}

void ProgramSetupController::answerInstalled(bool installed)
{
    if (m_installed == installed)
        return;
    m_installed = installed;
    emit answersChanged();
}

void ProgramSetupController::chooseExperience(SetupAnswer::Experience experience)
{
    if (m_experience == experience || !SetupAnswer::isKnown(experience))
        return;
    m_experience = experience;
    emit answersChanged();
}

void ProgramSetupController::chooseDepth(SetupAnswer::Depth depth)
{
    if (!SetupAnswer::isKnown(depth))
        return;
    // Comes before the comparison, so choosing Complete again after unticking two areas ticks them
    // all once more. Other depths leave the ticks alone.
    if (depth == SetupAnswer::Depth::Complete)
        m_areas.setAllSelected(true);
    if (m_depth == depth)
        return;
    m_depth = depth;
    emit answersChanged();
}

void ProgramSetupController::toggleArea(int row)
{
    // Ticks are frozen while a build runs; selectAll and selectNone keep the same rule.
    if (!m_building)
        m_areas.toggle(row);
}

void ProgramSetupController::selectAll()
{
    if (!m_building)
        m_areas.setAllSelected(true);
}

void ProgramSetupController::selectNone()
{
    if (!m_building)
        m_areas.setAllSelected(false);
}

void ProgramSetupController::createPlan()
{
    const int chosen = m_areas.selectedCount();
    // m_choosing is part of the check, so pressing again while the question is open does nothing.
    if (chosen == 0 || m_building || m_choosing || !m_builder || !m_learner ||
        !m_learner->profile())
        return;
    // Every further area costs calls of its own; with more than one the learner may defer them.
    if (chosen >= 2) {
        setChoosing(true);
        return;
    }
    // With a single area there is nothing to defer, so the question is skipped.
    startBuild(true);
}

void ProgramSetupController::chooseBuild(bool allNow)
{
    if (!m_choosing)
        return;
    // Closed before the build starts, so a second answer to the same question is turned away
    // above.
    setChoosing(false);
    startBuild(allNow);
}

void ProgramSetupController::startBuild(bool allNow)
{
    // Checked again because learner, profile or builder may have gone while the question was open.
    if (m_building || !m_builder || !m_learner || !m_learner->profile())
        return;
    CourseRequest request;
    request.subject = subject();
    request.title = m_title;
    request.center = m_center;
    request.kind = m_kind;
    request.depth = SetupAnswer::storedWord(m_depth);
    request.learnerContext = learnerContext();
    request.areas = m_areas.selectedAreas();
    request.allNow = allNow;
    // The ticks are read now, not when the question opened, and may have been cleared in between.
    if (request.areas.isEmpty())
        return;

    setError({});
    setStatus(t(u"buildingCompletePlanStatus"_s));
    // Must be up before start, because the build can fail inside that call and buildFailed lowers
    // the flag; raised afterwards, it would stay up.
    setBuilding(true);
    // The build belongs to the builder: this page only follows it, and leaving the page leaves
    // it running until the course is stored.
    CourseBuild *build = m_builder->start(request);
    // With the page as context object, Qt drops these connections when the page is destroyed and
    // the build goes on without a listener.
    connect(build, &CourseBuild::statusChanged, this,
            [this, build] { setStatus(build->status()); });
    connect(build, &CourseBuild::finished, this, [this, build] { buildFinished(build); });
    connect(build, &CourseBuild::failed, this, &ProgramSetupController::buildFailed);
    // Status texts set during start were signalled before the connection existed, so the latest
    // one is fetched here.
    if (!build->status().isEmpty())
        setStatus(build->status());
    if (!build->running()) { // ended before we listened
        if (build->result())
            buildFinished(build);
        else
            buildFailed({});
    }
}

void ProgramSetupController::buildFinished(CourseBuild *build)
{
    const std::optional<CourseBuildResult> &result = build->result();
    // A finished build without a project cannot open a page and is shown as a failure.
    if (!result || !result->project) {
        buildFailed({});
        return;
    }
    // The building view stays until the project page takes the page's place.
    if (m_notices)
        m_notices->show(build->notice());
    emit projectReady(result->project->id);
}

void ProgramSetupController::buildFailed(const QString &message)
{
    // An empty or blank message becomes the general error text. The error is set before building
    // falls, so the view changes from Building to Failed without showing Picking.
    setError(message.trimmed().isEmpty() ? t(u"errorGeneric"_s) : message);
    setBuilding(false);
}
