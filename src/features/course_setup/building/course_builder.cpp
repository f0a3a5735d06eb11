/*
 * Turns chosen areas into a stored course and later adds the areas that were deferred. start hands
 * out a CourseBuild and runs buildCourse behind it, which works through the areas in batches,
 * collects their blocks as nodes in plan order and stores them through createProjectFromPlan.
 * buildNextPendingArea uses the same areaChain for one deferred area and saves the extended
 * project. A failed area is skipped in a first build but stays pending in a later one. A
 * CourseBuild carries status, result and notice to whoever follows it, and is deleted after its
 * end is announced.
 */
#include "course_builder.h"

#include "ai/course_answers.h"
#include "backend/errors.h"
#include "l10n/app_strings.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Chains running side by side in one batch; seven areas run as 1 to 3, 4 to 6 and 7 alone.
constexpr int kAreasAtOnce = 3;

} // namespace

void CourseBuild::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// Called before finished or failed is emitted, so listeners to those signals already see the build
// as not running.
void CourseBuild::end()
{
    m_running = false;
    emit runningChanged();
}

CourseBuilder::CourseBuilder(CourseAi &ai, CourseStore &courses, LearnerState &learner,
                             QObject *parent)
    : QObject(parent), m_ai(ai), m_courses(courses), m_learner(learner)
{}

CourseBuild *CourseBuilder::start(CourseRequest request)
{
    auto *build = new CourseBuild(this);
    // The coroutine starts at once and may even end before this call returns, so a caller has to
    // look at running() after connecting. Deletion goes through deleteLater, which keeps the
    // returned pointer usable until control is back in the event loop.
    run(build, std::move(request));
    return build;
}

QCoro::Task<void> CourseBuilder::run(CourseBuild *build, CourseRequest request)
{
    const QPointer<CourseBuild> guard(build);
    // Captures the guarded pointer, so progress that arrives after the build object is gone is
    // dropped.
    const CourseAi::ProgressFn onStatus = [guard](const QString &text) {
        if (guard)
            guard->setStatus(text);
    };
    std::optional<CourseBuildResult> result;
    QString message;
    try {
        result = co_await buildCourse(request, onStatus);
    } catch (...) {
        message = FailureText::carriedMessage(std::current_exception());
    }
    // The builds are children of the builder, so a null guard can mean that the builder is gone
    // too. This check therefore comes before m_learner is used.
    if (!guard)
        co_return;
    if (result) {
        const AppStrings strings(m_learner.language());
        const StringParams counts{{u"blocks"_s, QString::number(result->blocks)},
                                  {u"groups"_s, QString::number(result->groups)},
                                  {u"rest"_s, QString::number(result->rest)}};
        // Result and notice are filled in before any signal, because listeners read them from the
        // build. With five areas chosen and four deferred, groups is 1 and rest is 4, which
        // selects the partial text.
        guard->m_result = result;
        guard->m_notice =
            strings.t(result->rest == 0 ? u"planComplete"_s : u"planPartial"_s, counts);
        guard->end();
        emit guard->finished();
    } else {
        guard->end();
        emit guard->failed(message);
    }
    // Checked again because a slot connected to the signals above may have deleted the build.
    if (guard)
        guard->deleteLater();
}

QCoro::Task<CourseBuildResult> CourseBuilder::buildCourse(CourseRequest request,
                                                          CourseAi::ProgressFn onStatus)
{
    const std::optional<UserProfile> profile = m_learner.profile();
    if (!profile)
        throw CourseBuildError(u"kein Profil"_s);
    const AppStrings strings(m_learner.language());
    const auto status = [&onStatus](const QString &text) {
        if (onStatus)
            onStatus(text);
    };

    QList<PendingArea> now = request.areas;
    QList<PendingArea> deferred;
    // With areas A, B and C and allNow false, A is built now while B and C wait. A single area is
    // built at once either way.
    if (!request.allNow && now.size() > 1) {
        deferred = now.mid(1);
        now = now.mid(0, 1);
    }

    status(strings.t(u"buildingCompletePlanStatus"_s));
    QList<ProjectNode> nodes;
    const int total = int(now.size());
    for (int start = 0; start < total; start += kAreasAtOnce) {
        // The last batch may be shorter: with seven areas and start at 6, end is 7 and the status
        // reads from 7 to 7.
        const int end = std::min(start + kAreasAtOnce, total);
        const StringParams range{{u"from"_s, QString::number(start + 1)},
                                 {u"to"_s, QString::number(end)},
                                 {u"total"_s, QString::number(total)}};
        status(strings.t(u"buildingAreas"_s, range));
        // The chains start at once and are collected in area order, so node ids follow the
        // plan whichever chain finishes first.
        std::vector<QCoro::Task<QList<QJsonObject>>> chains;
        for (int i = start; i < end; ++i) {
            const AreaJob job{request.subject, request.kind, request.depth, request.learnerContext,
                              now.at(i)};
            // areaOrNothing turns an exception into an empty list, so one failed area cannot break
            // off the collecting loop below.
            chains.push_back(areaOrNothing(*profile, job, onStatus));
        }
        for (int i = start; i < end; ++i) {
            // The vector starts anew with each batch, hence the offset: area 4 in the batch
            // starting at 3 is chain 1. The next batch begins only when all chains of this one are
            // collected.
            const QList<QJsonObject> blocks = co_await chains.at(std::size_t(i - start));
            CourseAnswers::appendBlockNodes(nodes, blocks, now.at(i).title);
        }
    }
    if (nodes.isEmpty())
        throw CourseBuildError(strings.t(u"emptyPlanExceptionMsg"_s));

    Project::Fresh parts;
    parts.kind = request.kind;
    parts.nodes = nodes;
    parts.planCenter = request.center.isEmpty() ? request.subject : request.center;
    const StringParams subject{{u"subject"_s, request.subject}};
    parts.title =
        request.title.isEmpty() ? strings.t(u"learnSubjectTitle"_s, subject) : request.title;
    parts.topic = request.subject;
    // Deferred areas are stored together with depth and learner context, so buildNextPendingArea
    // can work from the project alone.
    parts.pendingAreas = deferred;
    parts.buildDepth = request.depth;
    parts.setupContext = request.learnerContext;
    CourseBuildResult result;
    result.project = co_await createProjectFromPlan(parts);
    result.blocks = int(nodes.size());
    result.groups = int(now.size());
    result.rest = int(deferred.size());
    co_return result;
}

QCoro::Task<std::shared_ptr<Project>> CourseBuilder::createProjectFromPlan(Project::Fresh parts)
{
    // Asked again although buildCourse has checked, since the profile may have gone during the AI
    // calls and other callers come here directly.
    if (!m_learner.profile())
        throw CourseBuildError(u"kein Profil"_s);
    const Project fresh = Project::fresh(parts, QDateTime::currentDateTime());
    std::shared_ptr<Project> stored = co_await m_courses.add(fresh);
    try {
        co_await m_learner.addRecentTopic(stored->title);
    } catch (...) {
        // The course is stored and listed; a lost recent-topic write must not turn that into
        // a failed build that the learner would repeat into a second copy.
    }
    co_return stored;
}

QCoro::Task<QList<QJsonObject>> CourseBuilder::areaChain(UserProfile profile, AreaJob job,
                                                         CourseAi::ProgressFn onProgress)
{
    // Any depth other than "basic" counts as deep, an empty one included.
    const bool deep = job.depth != u"basic"_s;
    const bool language = job.kind == u"language"_s;
    if (deep && (language || job.area.ownCourse)) {
        std::optional<QString> planning;
        // Only languages pass a planning text, such as "Spanisch A1" for subject "Spanisch" and
        // area "A1"; other own-course areas leave it unset.
        if (language)
            planning = job.subject + u' ' + job.area.title;
        co_return co_await m_ai.buildSubTopicBlocks(profile, job.subject, job.area.title,
                                                    job.context, planning, onProgress);
    }
    QList<QJsonObject> blocks =
        co_await m_ai.buildAreaBlocks(profile, job.subject, job.area.title, job.context,
                                      job.area.description, job.kind, job.depth);
    // The second call gets the titles found so far, and what it returns is appended after the
    // first list. An empty first list skips it.
    if (deep && !blocks.isEmpty()) {
        const QStringList titles = CourseAnswers::titles(blocks);
        blocks += co_await m_ai.verifyAreaBlocks(profile, job.subject, job.area.title, titles,
                                                 job.area.description);
    }
    co_return blocks;
}

QCoro::Task<QList<QJsonObject>> CourseBuilder::areaOrNothing(UserProfile profile, AreaJob job,
                                                             CourseAi::ProgressFn onProgress)
{
    try {
        co_return co_await areaChain(profile, job, onProgress);
    } catch (...) {
        // One failing area leaves its folder out; the course is made of the others.
        co_return QList<QJsonObject>();
    }
}

QCoro::Task<int> CourseBuilder::buildNextPendingArea(std::shared_ptr<Project> project)
{
    const std::optional<UserProfile> profile = m_learner.profile();
    if (!project || !profile || project->pendingAreas.isEmpty() ||
        m_pending.contains(project.get()))
        co_return 0;
    // The key is a plain address; the shared pointer held by this coroutine keeps it from being
    // reused while the entry exists.
    m_pending.insert(project.get());
    emit pendingBuildChanged();
    // Takes the entry out on every way out below, early returns included, so a failed area can be
    // tried again.
    const auto release = qScopeGuard([this, key = project.get()] {
        m_pending.remove(key);
        emit pendingBuildChanged();
    });

    // A copy, because the pending list can change during the wait; it is compared with the list
    // again afterwards.
    const PendingArea area = project->pendingAreas.first();
    const AreaJob job{project->topic, project->kind, project->buildDepth, project->setupContext,
                      area};
    const CourseAi::ProgressFn silent;
    QList<QJsonObject> blocks;
    try {
        blocks = co_await areaChain(*profile, job, silent);
    } catch (...) {
        // The area stays pending and the page invites a retry.
        co_return 0;
    }

    // Measured after the AI call, so the rollback removes just what is appended here: with 12
    // nodes and 4 added, a failed save cuts 16 back to 12.
    const qsizetype before = project->nodes.size();
    const int added = CourseAnswers::appendBlockNodes(project->nodes, blocks, area.title);
    // The area is removed only if it still heads the list, and took records that, so a failed save
    // puts back only what was taken. An empty block list removes it as well.
    const bool took = !project->pendingAreas.isEmpty() && project->pendingAreas.first() == area;
    if (took)
        project->pendingAreas.removeFirst();
    try {
        co_await m_courses.save(project);
    } catch (...) {
        // Not stored means not built: the course goes back to how it was, the area pending.
        project->nodes.resize(std::min(before, project->nodes.size()));
        if (took)
            project->pendingAreas.prepend(area);
        co_return 0;
    }
    co_return added;
}
