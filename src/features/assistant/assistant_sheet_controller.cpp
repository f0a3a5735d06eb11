/*
 * Turns a typed task into guide steps with one AI request per generate. The trimmed input, the
 * context and the learner's profile go out; the answer fills m_steps, or a failure fills the error
 * text. m_busy is held across the await and turns away a second request, while the input stays as
 * typed.
 */
#include "assistant_sheet_controller.h"

#include "failure_text.h"
#include "page_call.h"

using namespace Qt::StringLiterals;

AssistantSheetController::AssistantSheetController(QObject *parent) : PageController(parent)
{
    // hasSteps is computed from the model's count, so its change signal is relayed from the model
    // instead of being emitted here.
    connect(&m_steps, &GuideStepsModel::countChanged, this,
            &AssistantSheetController::hasStepsChanged);
}

void AssistantSheetController::setAssistantAi(AssistantAi *assistantAi)
{
    setPart(this, m_assistantAi, assistantAi, &AssistantSheetController::assistantAiChanged);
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
    if (text.isEmpty() || m_busy || !m_assistantAi)
        co_return;
    setBusy(true);
    setError({});
    // The old guide goes before the request starts, so it is not shown while waiting, and a
    // failure leaves the list empty.
    m_steps.setSteps({});
    // Without a profile the call is refused for want of a session; the prompt needs one anyway.
    const UserProfile profile =
        m_learner ? m_learner->profile().value_or(UserProfile()) : UserProfile();
    const auto steps =
        co_await awaitForPage(this, m_assistantAi->buildGuide(profile, m_context, text));
    // Must come before any member is used, as the page may have closed during the await.
    if (steps.pageGone())
        co_return;
    if (steps.failed())
        setError(FailureText::ofAiCall(steps.failure(), strings()));
    else
        m_steps.setSteps(*steps);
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
