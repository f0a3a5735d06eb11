/*
 * Runs a side conversation held in memory: a question joins the history, the latest entries go to
 * the AI, and its answer or an error text comes back. The same entries sit in m_history, which
 * requests are built from, and in m_rows, which the view reads, so append and clear change both
 * together. m_busy spans the awaited call and turns away a second send.
 */
#include "ask_panel_controller.h"

#include "failure_text.h"
#include "page_call.h"

#include <QJsonObject>
#include <QVariantMap>

using namespace Qt::StringLiterals;

AskPanelController::AskPanelController(QObject *parent) : PageController(parent) {}

void AskPanelController::setAssistantAi(AssistantAi *assistantAi)
{
    setPart(this, m_assistantAi, assistantAi, &AskPanelController::assistantAiChanged);
}

void AskPanelController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &AskPanelController::learnerChanged);
}

void AskPanelController::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
}

QJsonArray AskPanelController::windowOf(const QList<Entry> &history)
{
    QJsonArray messages;
    // Starts kWindow entries before the end but never below 0: 8 entries send indexes 2 to 7, 3
    // entries send all.
    for (qsizetype i = std::max<qsizetype>(0, history.size() - kWindow); i < history.size(); ++i)
        messages.append(
            QJsonObject{{u"role"_s, history.at(i).role}, {u"content"_s, history.at(i).text}});
    return messages;
}

void AskPanelController::send()
{
    sendAsync();
}

QCoro::Task<void> AskPanelController::sendAsync()
{
    const QString text = m_input.trimmed();
    if (text.isEmpty() || m_busy || !m_assistantAi || !m_learner || !m_learner->profile())
        co_return;
    const UserProfile profile = *m_learner->profile();
    // The question stays in the history even when the call fails, so a later send can carry it
    // along.
    append(u"user"_s, text);
    setInput({});
    setBusy(true);
    setError({});
    emit scrollToEndRequested();
    // Built after append, so the new question is the last message and counts towards the window.
    const QJsonArray messages = windowOf(m_history);

    const auto answer = co_await awaitForPage(this, m_assistantAi->ask(messages, profile));
    // With the page gone no member may be touched any more, so this comes before every write
    // below.
    if (answer.pageGone())
        co_return;
    if (answer.failed())
        setError(FailureText::ofAiCall(answer.failure(), strings()));
    else
        append(u"assistant"_s, answer->trimmed());
    setBusy(false);
    emit scrollToEndRequested();
}

void AskPanelController::clear()
{
    if (!m_history.isEmpty()) {
        m_history.clear();
        m_rows.clear();
        emit historyChanged();
    }
    setError({});
}

void AskPanelController::append(const QString &role, const QString &text)
{
    m_history.append({role, text});
    m_rows.append({{u"role"_s, role}, {u"text"_s, text}});
    emit historyChanged();
}

void AskPanelController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AskPanelController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}
