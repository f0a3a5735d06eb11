#include "assistant_sheet_controller.h"

#include "ai/system_prompt.h"

using namespace Qt::StringLiterals;

AssistantSheetController::AssistantSheetController(QObject *parent) : QObject(parent)
{
    connect(&m_steps, &GuideStepsModel::countChanged, this,
            &AssistantSheetController::hasStepsChanged);
}

void AssistantSheetController::setState(AppState *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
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

QString AssistantSheetController::instruction(const QString &context)
{
    QString text;
    if (!context.trimmed().isEmpty())
        text = u"Kontext: Der Nutzer arbeitet gerade mit "_s + context.trimmed() + u". "_s;
    text += u"Erstelle eine interaktive Schritt-für-Schritt-Anleitung. Format: ein JSON-Objekt "
            u"mit dem Schlüssel \"steps\" (eine Liste), jeder Eintrag {\"id\": string, "
            u"\"title\": string (kurz, höchstens 5 Wörter), \"description\": string (eine "
            u"präzise Anweisung, die genau sagt, was zu tun ist)}. 5 bis 8 Schritte. Sehr "
            u"konkret und umsetzbar."_s;
    return text;
}

void AssistantSheetController::generate()
{
    generateAsync();
}

QCoro::Task<void> AssistantSheetController::generateAsync()
{
    const QString text = m_input.trimmed();
    if (text.isEmpty() || m_busy || !m_state)
        co_return;
    const QPointer<AssistantSheetController> self(this);
    const QPointer<AppState> state = m_state;
    setBusy(true);
    setError({});
    m_steps.setSteps({});
    // Without a profile the call is refused for want of a session; the prompt needs one anyway.
    const UserProfile profile = m_state->profile().value_or(UserProfile());
    const QString system = buildSystemPrompt(profile, instruction(m_context));

    QList<GuideStep> steps;
    bool failed = false;
    try {
        const QJsonValue answer =
            co_await state->orchestra().completeJson(kMaxTokens, system, text);
        steps = GuideStep::listFromAnswer(answer);
    } catch (...) {
        failed = true;
    }
    if (!self) // the sheet was closed meanwhile
        co_return;
    if (failed)
        setError(m_state ? m_state->t(u"errorGeneric"_s) : QString());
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
