#pragma once

#include "assistant_ai.h"
#include "learner_state.h"
#include "page_controller.h"
#include "row_list_model.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The ask panel's state: a short side conversation with the AI. The history lives only as long
/// as the panel; only its last few entries reach the AI.
class AskPanelController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        AssistantAi *assistantAi READ assistantAi WRITE setAssistantAi NOTIFY assistantAiChanged)
    /// The learner the answers are written for.
    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    /// Entries with the roles `role` ("user" or "assistant") and `text`, oldest first.
    Q_PROPERTY(RowListModel *history READ historyModel CONSTANT)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY historyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    struct Entry
    {
        QString role;
        QString text;
    };

    /// How many of the latest entries are sent along with a question.
    static constexpr int kWindow = 6;

    explicit AskPanelController(QObject *parent = nullptr);

    AssistantAi *assistantAi() const { return m_assistantAi; }
    void setAssistantAi(AssistantAi *assistantAi);
    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    QString input() const { return m_input; }
    void setInput(const QString &input);
    const QList<Entry> &history() const { return m_history; }
    RowListModel *historyModel() { return &m_rows; }
    bool hasHistory() const { return !m_history.isEmpty(); }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    /// The messages ({"role", "content"}) of the last `kWindow` entries.
    static QJsonArray windowOf(const QList<Entry> &history);

    /// Sends the trimmed input; nothing when it is empty, while busy or without a profile.
    Q_INVOKABLE void send();
    /// `send` as a task that ends when the answer is in or the question failed.
    QCoro::Task<void> sendAsync();
    /// Empties the history and the error.
    Q_INVOKABLE void clear();

signals:
    void assistantAiChanged();
    void learnerChanged();
    void inputChanged();
    void historyChanged();
    void busyChanged();
    void errorChanged();
    /// The view should scroll to the newest entry.
    void scrollToEndRequested();

private:
    void append(const QString &role, const QString &text);
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<AssistantAi> m_assistantAi;
    QPointer<LearnerState> m_learner;
    QString m_input;
    QList<Entry> m_history;
    RowListModel m_rows{{QStringLiteral("role"), QStringLiteral("text")}};
    bool m_busy = false;
    QString m_error;
};
