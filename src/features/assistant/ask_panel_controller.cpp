#include "ask_panel_controller.h"

#include <QJsonObject>
#include <QVariantMap>

using namespace Qt::StringLiterals;

AskPanelController::AskPanelController(QObject *parent) : QObject(parent) {}

void AskPanelController::setState(AppState *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void AskPanelController::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
}

QVariantList AskPanelController::historyList() const
{
    QVariantList list;
    for (const Entry &entry : m_history)
        list.append(QVariantMap{{u"role"_s, entry.role}, {u"text"_s, entry.text}});
    return list;
}

QJsonArray AskPanelController::windowOf(const QList<Entry> &history)
{
    QJsonArray messages;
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
    if (text.isEmpty() || m_busy || !m_state || !m_state->profile())
        co_return;
    const QPointer<AskPanelController> self(this);
    const QPointer<AppState> state = m_state;
    const UserProfile profile = *m_state->profile();
    append(u"user"_s, text);
    setInput({});
    setBusy(true);
    setError({});
    emit scrollToEndRequested();
    const QJsonArray messages = windowOf(m_history);

    QString answer;
    bool failed = false;
    try {
        answer = co_await state->orchestra().ask(messages, profile);
    } catch (...) {
        failed = true;
    }
    if (!self) // the panel was closed meanwhile
        co_return;
    if (failed)
        setError(m_state ? m_state->t(u"errorGeneric"_s) : QString());
    else
        append(u"assistant"_s, answer.trimmed());
    setBusy(false);
    emit scrollToEndRequested();
}

void AskPanelController::clear()
{
    if (!m_history.isEmpty()) {
        m_history.clear();
        emit historyChanged();
    }
    setError({});
}

void AskPanelController::append(const QString &role, const QString &text)
{
    m_history.append({role, text});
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
