#include "assistant_sheet_controller.h"

#include "ai/prompts.h"
#include "ai/system_prompt.h"

using namespace Qt::StringLiterals;

AssistantSheetController::AssistantSheetController(QObject *parent) : PageController(parent)
{
    connect(&m_steps, &GuideStepsModel::countChanged, this,
            &AssistantSheetController::hasStepsChanged);
}

void AssistantSheetController::setOrchestra(OrchestraService *orchestra)
{
    setPart(this, m_orchestra, orchestra, &AssistantSheetController::orchestraChanged);
}

void AssistantSheetController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &AssistantSheetController::learnerChanged);
}

void AssistantSheetController::setContext(const QString &context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void AssistantSheetController::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
}

void AssistantSheetController::generate()
{
    generateAsync();
}

QCoro::Task<void> AssistantSheetController::generateAsync()
{
    const QString text = m_input.trimmed();
    if (text.isEmpty() || m_busy || !m_orchestra)
        co_return;
    const QPointer<AssistantSheetController> self(this);
    const QPointer<OrchestraService> orchestra = m_orchestra;
    setBusy(true);
    setError({});
    m_steps.setSteps({});
    // Without a profile the call is refused for want of a session; the prompt needs one anyway.
    const UserProfile profile =
        m_learner ? m_learner->profile().value_or(UserProfile()) : UserProfile();
    const QString system = buildSystemPrompt(profile, Prompts::guideInstruction(m_context));

    QList<GuideStep> steps;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await orchestra->completeJson(kMaxTokens, system, text);
        steps = GuideStep::listFromAnswer(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) // the sheet was closed meanwhile
        co_return;
    if (failure)
        setError(aiErrorText(failure, strings()));
    else
        m_steps.setSteps(steps);
    setBusy(false);
}

void AssistantSheetController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AssistantSheetController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}
