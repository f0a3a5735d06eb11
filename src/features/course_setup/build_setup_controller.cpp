/*
 * Collects the answers of the build page and turns one press of the button into a stored course of
 * milestones. The answer setters skip the signal for an unchanged value, and canCreate follows the
 * idea text and the busy flag. createAsync copies the answers, raises busy and hands over to
 * designAndStore, which asks the AI for a blueprint, checks it and stores it through the builder.
 * Back on the page, the outcome becomes either an error text or a notice followed by projectReady.
 */
#include "build_setup_controller.h"

#include "ai/course_answers.h"
#include "failure_text.h"
#include "l10n/app_strings.h"
#include "page_call.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

struct StoredBlueprint
{
    std::shared_ptr<Project> project;
    int milestones = 0;
};

// The blueprint asked for and stored as a build course. A blueprint without milestones, or no
// builder to store it, fails with its text for the learner.
QCoro::Task<StoredBlueprint> designAndStore(QPointer<CourseAi> ai, QPointer<CourseBuilder> builder,
                                            AppStrings texts, UserProfile learner,
                                            QString experience, QString idea, QString sent,
                                            QString program, QString size)
{
    const QJsonObject answer =
        co_await ai->buildProjectBlueprint(learner, experience, sent, program, size);
    const CourseAnswers::BuildBlueprint blueprint =
        CourseAnswers::BuildBlueprint::read(answer, idea, program);
    // Checked before anything is stored, so an unusable answer leaves no empty course behind. The
    // exception reaches createAsync as a failed outcome.
    if (blueprint.nodes.isEmpty())
        throw CourseBuildError(texts.t(u"emptyBlueprintExceptionMsg"_s));
    // The builder was there when the button was pressed, but it can be destroyed during the AI
    // call, which turns the guarded pointer null.
    if (!builder)
        throw CourseBuildError(texts.t(u"errorGeneric"_s));
    Project::Fresh parts;
    parts.kind = u"build"_s;
    parts.nodes = blueprint.nodes;
    parts.planCenter = blueprint.center;
    parts.title = blueprint.title;
    parts.topic = blueprint.topic;
    parts.buildDepth = u"komplett"_s;
    const int milestones = int(blueprint.nodes.size());
    const std::shared_ptr<Project> project = co_await builder->createProjectFromPlan(parts);
    co_return StoredBlueprint{project, milestones};
}

} // namespace

BuildSetupController::BuildSetupController(QObject *parent) : PageController(parent) {}

void BuildSetupController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &BuildSetupController::learnerChanged);
}

void BuildSetupController::setCourseAi(CourseAi *courseAi)
{
    setPart(this, m_courseAi, courseAi, &BuildSetupController::courseAiChanged);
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
        // Written directly, since setIdea would mark the text as the learner's own. A topic "Haus"
        // followed by "Turm" therefore moves an untouched idea along to "Turm".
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
    // Set before the comparison, so confirming the pre-filled text unchanged also counts as the
    // learner's choice and later topics leave it alone.
    m_ideaTouched = true;
    if (m_idea == idea)
        return;
    // canCreate looks at the trimmed idea, so while idle "" to "a" signals a change and "a" to
    // "ab" does not.
    const bool could = canCreate();
    m_idea = idea;
    emit ideaChanged();
    if (could != canCreate())
        emit canCreateChanged();
}

void BuildSetupController::setProgram(const QString &program)
{
    // Only kCustom or a name from programs() gets in; other text is dropped without a signal and
    // the former choice stays.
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
    // A blank context adds nothing. An idea " Haus " with the context "ein Turm" is sent as
    // "Haus", a space and the bracketed sentence ending in "ein Turm)".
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
    // QCoro starts the task at once and lets it run on after its handle is dropped, so nothing has
    // to keep it.
    createAsync();
}

QCoro::Task<void> BuildSetupController::createAsync()
{
    const QString idea = m_idea.trimmed();
    if (idea.isEmpty() || m_busy || !m_learner || !m_courseAi || !m_builder)
        co_return;
    const std::optional<UserProfile> profile = m_learner->profile();
    if (!profile)
        co_return;
    // What the work needs is taken now: the course is stored even when the page goes meanwhile.
    const QPointer<CourseAi> ai = m_courseAi;
    const QPointer<CourseBuilder> builder = m_builder;
    const QPointer<Notices> notices = m_notices;
    const AppStrings texts = strings();
    const UserProfile learner = *profile;
    const QString experience = SetupAnswer::storedWord(m_experience);
    const QString sent = ideaSent();
    const QString program = programName();
    const QString size = SetupAnswer::storedWord(m_size);

    // The old error goes first and the status text is set before busy rises, so a handler of
    // busyChanged already reads the new text. Busy is up before the wait, which makes a second
    // press return at the check above.
    setError({});
    m_status = texts.t(u"buildStatusDesigning"_s);
    emit statusChanged();
    setBusy(true);

    const auto stored = co_await awaitForPage(
        this, designAndStore(ai, builder, texts, learner, experience, idea, sent, program, size));
    // Members must not be touched past this point when the page is gone; the course may still have
    // been stored.
    if (stored.pageGone())
        co_return;
    if (stored.failed() || !stored->project) {
        setError(FailureText::ofCourseSetup(stored.failure(), texts));
        setBusy(false);
        co_return;
    }
    if (notices)
        notices->show(
            texts.t(u"buildPlanReady"_s, {{u"n"_s, QString::number(stored->milestones)}}));
    // Busy stays set after success, so the button cannot make a second course while the page gives
    // way.
    emit projectReady(stored->project->id);
}
