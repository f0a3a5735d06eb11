#pragma once

#include "app_state.h"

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
class AskPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    /// Entries as {role: "user" | "assistant", text}, oldest first.
    Q_PROPERTY(QVariantList history READ historyList NOTIFY historyChanged)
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

    AppState *state() const { return m_state; }
    void setState(AppState *state);
    QString input() const { return m_input; }
    void setInput(const QString &input);
    const QList<Entry> &history() const { return m_history; }
    QVariantList historyList() const;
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
    void stateChanged();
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

    QPointer<AppState> m_state;
    QString m_input;
    QList<Entry> m_history;
    bool m_busy = false;
    QString m_error;
};
