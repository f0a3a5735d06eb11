#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

/// The bundled morvik-backend as a child process on a free loopback port, with its data in
/// the learner's data folder, looked after for the life of the app: an exit the app did not
/// ask for starts it again (with a growing pause, a bounded number of times in a row). When
/// another app of the same user already runs one on the data folder, that one is shared and
/// watched instead; when it goes, this app starts its own. It stops when this object goes (or
/// the app dies).
class EmbeddedBackend : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        Stopped,
        Running,
        /// Gone without being asked; being started again.
        Restarting,
        /// Could not be started again within the budget; `retry()` tries anew.
        Failed
    };
    Q_ENUM(Status)

    struct Policy
    {
        /// Failed or short-lived starts in a row before giving up.
        int maxFailures = 5;
        int firstDelayMs = 250;
        int maxDelayMs = 8000;
        /// A backend that ran this long before it went counts as having worked.
        int stableMs = 30000;
        int startTimeoutMs = 20000;
        /// How often a shared backend (started by another app) is checked.
        int watchMs = 2000;
    };

    EmbeddedBackend(QString executable, QString dataDir, QObject *parent = nullptr);
    ~EmbeddedBackend() override;

    /// The program next to the app's own executable.
    static QString bundledExecutable();

    void setPolicy(Policy policy) { m_policy = policy; }

    struct Started
    {
        QUrl url;
        QString publishableKey;
        QString error; // empty on success
        /// Another process holds the data folder but does not answer: its process id.
        qint64 busyPid = 0;
        /// Started by another app on the same data folder; shared, not owned.
        bool shared = false;
    };
    /// Starts the process (or joins the one already serving the data folder) and waits until
    /// it answers (at most `timeoutMs`). Supervision begins once it has.
    QCoro::Task<Started> start(int timeoutMs = 20000);
    /// Stops the process this app started; a shared one is left to its owner.
    void stop();

    Status status() const { return m_status; }
    QUrl url() const { return m_url; }
    QString publishableKey() const { return m_key; }
    /// False while the backend in use was started by another app.
    bool owned() const { return m_shared == false; }
    /// Process id of the backend in use (0 when none).
    qint64 processId() const;
    /// Why the last start failed (empty when it did not).
    QString lastError() const { return m_lastError; }

    /// For a request that could not reach the backend: resolves true once it answers again,
    /// false when supervision gave up or `timeoutMs` passed.
    QCoro::Task<bool> reachAgain(int timeoutMs);
    /// After `Failed`: tries again with a fresh budget.
    void retry();

signals:
    void statusChanged();
    /// The backend answers at a new address (after a restart or a change of owner).
    void addressChanged(const QUrl &url, const QString &publishableKey);

private:
    QCoro::Task<Started> launch(int timeoutMs);
    QCoro::Task<bool> answers(QUrl url, int timeoutMs);
    void setStatus(Status status);
    void onLost();
    void scheduleAttempt();
    QCoro::Task<void> attempt();
    void adopt(const Started &started);

    QString m_executable;
    QString m_dataDir;
    Policy m_policy;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_net;
    Status m_status = Status::Stopped;
    QUrl m_url;
    QString m_key;
    bool m_shared = false;
    qint64 m_sharedPid = 0;
    bool m_stopping = false;
    bool m_attempting = false;
    int m_failures = 0;
    QString m_lastError;
    QElapsedTimer m_upSince;
    QTimer m_retryTimer;
    QTimer m_watchTimer;
};
