#include "build_setup_controller.h"

#include "ai/course_answers.h"
#include "l10n/app_strings.h"
#include "setup_errors.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

BuildSetupController::BuildSetupController(QObject *parent) : PageController(parent) {}

void BuildSetupController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &BuildSetupController::learnerChanged);
}

void BuildSetupController::setOrchestra(OrchestraService *orchestra)
{
    setPart(this, m_orchestra, orchestra, &BuildSetupController::orchestraChanged);
}

void BuildSetupController::setBuilder(CourseBuilder *builder)
{
    setPart(this, m_builder, builder, &BuildSetupController::builderChanged);
}

void BuildSetupController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &BuildSetupController::noticesChanged);
}

void BuildSetupController::setTopic(const QString &topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
    // The topic only pre-fills: what the learner typed stays.
    if (!m_ideaTouched && m_idea != topic) {
        m_idea = topic;
        emit ideaChanged();
        emit canCreateChanged();
    }
}

void BuildSetupController::setContext(const QString &context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void BuildSetupController::setIdea(const QString &idea)
{
    m_ideaTouched = true;
    if (m_idea == idea)
        return;
    const bool could = canCreate();
    m_idea = idea;
    emit ideaChanged();
    if (could != canCreate())
        emit canCreateChanged();
}

void BuildSetupController::setProgram(const QString &program)
{
    if (m_program == program || (program != kCustom && !programs().contains(program)))
        return;
    m_program = program;
    emit programChanged();
}

void BuildSetupController::setOwnProgram(const QString &program)
{
    if (m_ownProgram == program)
        return;
    m_ownProgram = program;
    emit programChanged();
}

QStringList BuildSetupController::programs() const
{
    return {u"Unreal Engine 5"_s, u"Blender"_s, u"Godot"_s, u"Unity"_s, u"Photoshop"_s};
}

void BuildSetupController::setExperience(SetupAnswer::Experience experience)
{
    if (m_experience == experience || !SetupAnswer::isKnown(experience))
        return;
    m_experience = experience;
    emit experienceChanged();
}

void BuildSetupController::setSize(SetupAnswer::Size size)
{
    if (m_size == size || !SetupAnswer::isKnown(size))
        return;
    m_size = size;
    emit sizeChanged();
}

QString BuildSetupController::programName() const
{
    return m_program == kCustom ? m_ownProgram.trimmed() : m_program;
}

QString BuildSetupController::ideaSent() const
{
    QString sent = m_idea.trimmed();
    const QString photo = m_context.trimmed();
    if (!photo.isEmpty())
        sent += u" (Der Nutzer hat ein Bild mitgeschickt; darauf ist zu sehen: "_s + photo + u')';
    return sent;
}

void BuildSetupController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canCreateChanged();
}

void BuildSetupController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void BuildSetupController::create()
{
    createAsync();
}

QCoro::Task<void> BuildSetupController::createAsync()
{
    const QString idea = m_idea.trimmed();
    if (idea.isEmpty() || m_busy || !m_learner || !m_orchestra || !m_builder)
        co_return;
    const std::optional<UserProfile> profile = m_learner->profile();
    if (!profile)
        co_return;
    // What the work needs is taken now: the course is stored even when the page goes meanwhile.
    const QPointer<BuildSetupController> self(this);
    const QPointer<OrchestraService> ai = m_orchestra;
    const QPointer<CourseBuilder> builder = m_builder;
    const QPointer<Notices> notices = m_notices;
    const AppStrings texts = strings();
    const UserProfile learner = *profile;
    const QString experience = SetupAnswer::storedWord(m_experience);
    const QString sent = ideaSent();
    const QString program = programName();
    const QString size = SetupAnswer::storedWord(m_size);

    setError({});
    m_status = texts.t(u"buildStatusDesigning"_s);
    emit statusChanged();
    setBusy(true);

    std::shared_ptr<Project> project;
    int milestones = 0;
    std::exception_ptr failure;
    try {
        const QJsonObject answer =
            co_await ai->buildProjectBlueprint(learner, experience, sent, program, size);
        const CourseAnswers::BuildBlueprint blueprint =
            CourseAnswers::BuildBlueprint::read(answer, idea, program);
        if (blueprint.nodes.isEmpty())
            throw CourseBuildError(texts.t(u"emptyBlueprintExceptionMsg"_s));
        if (!builder)
            throw CourseBuildError(texts.t(u"errorGeneric"_s));
        Project::Fresh parts;
        parts.kind = u"build"_s;
        parts.nodes = blueprint.nodes;
        parts.planCenter = blueprint.center;
        parts.title = blueprint.title;
        parts.topic = blueprint.topic;
        parts.buildDepth = u"komplett"_s;
        milestones = int(blueprint.nodes.size());
        project = co_await builder->createProjectFromPlan(parts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure || !project) {
        setError(setupFailureText(failure, texts));
        setBusy(false);
        co_return;
    }
    if (notices)
        notices->show(texts.t(u"buildPlanReady"_s, {{u"n"_s, QString::number(milestones)}}));
    emit projectReady(project->id);
}
