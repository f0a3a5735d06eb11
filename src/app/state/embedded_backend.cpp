/*
 * Runs the backend program as a child process, or joins one that already serves the data folder,
 * and keeps the connection to it alive. start obtains the key and calls launch, and adopt then
 * records the address, begins supervision and announces it. A loss is noticed by the process's
 * end, by the watch timer for a shared backend, or by reachAgain, and goes to onLost. That
 * schedules attempt, which launches again until m_failures reaches the limit. m_stopping keeps a
 * wanted end from being taken for a loss.
 */
#include "embedded_backend.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The backend's exit code when another one already serves the data folder.
constexpr int kExitInUse = 3;

// Must run before the process starts. The separate channels keep error text out of standard
// output, from which the key and the address are read.
void configure(QProcess &process)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
#if defined(Q_OS_LINUX)
    // The backend must not outlive an app that crashed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

// The time left, between 1 ms and the given cap: 5000 ms left with a cap of 100 ms gives 100 ms,
// and an expired deadline gives 1 ms. It is never 0, which as a network transfer timeout would
// mean no limit.
std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline,
                                      std::chrono::milliseconds most = 24h)
{
    return std::clamp(std::chrono::milliseconds(deadline.remainingTime()), 1ms, most);
}

// An invalid url means that no usable address was read; pid stays 0 when none was found.
struct Holder
{
    QUrl url;
    qint64 pid = 0;
};

// What the backend serving the data folder wrote about itself.
Holder readHolder(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"backend.address"_s));
    Holder holder;
    if (!file.open(QIODevice::ReadOnly))
        return holder;
    // Text that does not parse, such as a file cut off at 4096 bytes, gives an empty object and so
    // an empty holder. The pid is taken even when the url is refused.
    const QJsonObject object = QJsonDocument::fromJson(file.read(4096)).object();
    const QUrl url(object.value(u"url"_s).toString());
    if (url.isValid() && url.scheme() == u"http"_s && !url.host().isEmpty())
        holder.url = url;
    holder.pid = object.value(u"pid"_s).toInteger();
    return holder;
}

} // namespace

EmbeddedBackend::EmbeddedBackend(QString executable, QString dataDir, QObject *parent)
    : QObject(parent), m_executable(std::move(executable)), m_dataDir(std::move(dataDir)),
      m_net(std::make_unique<QNetworkAccessManager>())
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &EmbeddedBackend::attempt);
    connect(&m_watchTimer, &QTimer::timeout, this, [this]() -> QCoro::Task<void> {
        if (m_status != Status::Running || !m_shared)
            co_return;
        // The address may change during the wait; a failed answer from the old one must not bring
        // down its successor.
        const QUrl url = m_url;
        const bool fine = co_await answers(url, 1500);
        if (!fine && m_url == url)
            onLost();
    });
}

EmbeddedBackend::~EmbeddedBackend()
{
    stop();
}

QString EmbeddedBackend::bundledExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"morvik-backend"_s);
}

qint64 EmbeddedBackend::processId() const
{
    if (m_shared)
        return m_sharedPid;
    return m_process ? m_process->processId() : 0;
}

void EmbeddedBackend::stop()
{
    // Set before the process is ended, because its finished signal can arrive during the waits
    // below and would otherwise lead to a restart.
    m_stopping = true;
    m_retryTimer.stop();
    m_watchTimer.stop();
    // Assigned directly, so stopping emits no statusChanged.
    m_status = Status::Stopped;
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate(); // SIGTERM: the backend closes its database cleanly
    // Blocks the caller, for up to 5 seconds and then up to 2 more after the kill.
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void EmbeddedBackend::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

QCoro::Task<EmbeddedBackend::Started> EmbeddedBackend::start(int timeoutMs)
{
    Started result;
    if (!QFileInfo(m_executable).isExecutable()) {
        result.error = u"The program %1 is missing."_s.arg(m_executable);
        co_return result;
    }
    QDir().mkpath(m_dataDir);
    // One deadline covers both runs of the program: if the key takes 3 of 20 seconds, launch gets
    // the remaining 17.
    const QDeadlineTimer deadline(timeoutMs);

    // The key first: this also creates the data folder's settings and secrets, so the server
    // started next finds them.
    QProcess keyProcess;
    configure(keyProcess);
    keyProcess.start(m_executable, {u"--data-dir"_s, m_dataDir, u"--show-publishable-key"_s});
    const bool keyDone = co_await qCoro(keyProcess).waitForFinished(remainingOf(deadline));
    result.publishableKey = QString::fromUtf8(keyProcess.readAllStandardOutput()).trimmed();
    if (!keyDone || keyProcess.exitCode() != 0 || result.publishableKey.isEmpty()) {
        result.error = QString::fromUtf8(keyProcess.readAllStandardError()).trimmed();
        if (result.error.isEmpty())
            result.error = u"morvik-backend did not start."_s;
        co_return result;
    }
    m_key = result.publishableKey;
    // An earlier stop left this set; the finished handler connected in launch would then ignore
    // the new process's end.
    m_stopping = false;
    const Started launched = co_await launch(int(remainingOf(deadline).count()));
    if (!launched.error.isEmpty()) {
        m_lastError = launched.error;
        co_return launched;
    }
    adopt(launched);
    co_return launched;
}

// Success is an empty error with the url set. An own process is stored in m_process only once it
// has printed its address; for a shared one only m_sharedPid is set.
QCoro::Task<EmbeddedBackend::Started> EmbeddedBackend::launch(int timeoutMs)
{
    Started result;
    result.publishableKey = m_key;
    const QDeadlineTimer deadline(timeoutMs);
    auto process = std::make_unique<QProcess>();
    configure(*process);
    // Port 0 lets the system choose a free port, so the real address has to be read from the
    // output.
    process->start(m_executable, {u"--data-dir"_s, m_dataDir, u"--listen"_s, u"127.0.0.1:0"_s});
    QByteArray line;
    // Output may arrive in pieces, so it is collected until a whole line is there, the process
    // ends or the time is up.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (process->state() == QProcess::NotRunning)
            break;
        // In slices: a process that ends says nothing more.
        co_await qCoro(process.get()).waitForReadyRead(remainingOf(deadline, 100ms));
        line += process->readAllStandardOutput();
    }
    const qsizetype at = line.indexOf("http://");
    if (at >= 0) {
        result.url = QUrl(QString::fromLatin1(line.mid(at, line.indexOf('\n', at) - at).trimmed()));
        // Its log is read and dropped: the app keeps no log (closing the pipe would kill it).
        QProcess *raw = process.get();
        connect(raw, &QProcess::readyReadStandardError, this,
                [raw] { raw->readAllStandardError(); });
        connect(raw, &QProcess::readyReadStandardOutput, this,
                [raw] { raw->readAllStandardOutput(); });
        raw->readAllStandardError();
        // Comparing with raw ignores the end of a process that m_process no longer holds.
        connect(raw, &QProcess::finished, this, [this, raw] {
            if (m_process.get() == raw && !m_stopping)
                onLost();
        });
        if (m_process)
            m_process.release()->deleteLater();
        m_process = std::move(process);
        co_return result;
    }
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    const QString err = QString::fromUtf8(process->readAllStandardError()).trimmed();
    result.error = err.isEmpty() ? u"morvik-backend did not answer."_s : err;
    // A process killed above for its silence counts as crashed, so it returns its error here and
    // never goes on to sharing.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != kExitInUse)
        co_return result;

    // Another app of this user serves the data folder: share it while it answers.
    Holder holder;
    while (!deadline.hasExpired()) {
        // Read anew in each round, since the file may still hold an old address or none. One try
        // takes at most 2 seconds, which leaves time for more.
        holder = readHolder(m_dataDir);
        if (holder.url.isValid()) {
            const bool fine = co_await answers(holder.url, int(remainingOf(deadline, 2s).count()));
            if (fine) {
                // It held the message of the process that just gave up; callers take an empty
                // error as success.
                result.error.clear();
                result.url = holder.url;
                result.shared = true;
                m_sharedPid = holder.pid;
                co_return result;
            }
        }
        // It may be starting and not have written its address yet.
        QTimer pause;
        pause.start(remainingOf(deadline, 200ms));
        co_await pause;
    }
    result.busyPid = holder.pid;
    co_return result;
}

QCoro::Task<bool> EmbeddedBackend::answers(QUrl url, int timeoutMs)
{
    url.setPath(url.path() + u"/health"_s);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(m_net->get(request));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

void EmbeddedBackend::adopt(const Started &started)
{
    m_shared = started.shared;
    if (!m_shared)
        m_sharedPid = 0;
    // The address is set before either signal goes out, so a listener to statusChanged already
    // reads the new one. m_failures is not reset here; onLost decides that by how long the backend
    // stayed up.
    m_url = started.url;
    m_lastError.clear();
    m_upSince.start();
    if (m_shared)
        m_watchTimer.start(m_policy.watchMs);
    else
        m_watchTimer.stop();
    setStatus(Status::Running);
    emit addressChanged(m_url, m_key);
}

void EmbeddedBackend::onLost()
{
    // The first report of a loss leaves Running, so a second report of the same loss is not
    // counted.
    if (m_stopping || m_status != Status::Running)
        return;
    m_watchTimer.stop();
    // This runs inside the dead process's own signal.
    if (m_process)
        m_process.release()->deleteLater();
    // A backend that ends soon after it came up is a failed start too: no endless loop.
    if (m_upSince.isValid() && m_upSince.elapsed() >= m_policy.stableMs)
        m_failures = 0;
    else
        ++m_failures;
    if (m_failures >= m_policy.maxFailures) {
        m_lastError = u"morvik-backend stopped again soon after each start."_s;
        setStatus(Status::Failed);
        return;
    }
    setStatus(Status::Restarting);
    scheduleAttempt();
}

void EmbeddedBackend::scheduleAttempt()
{
    // With the defaults, 0 failures wait 250 ms, 1 waits 500 and 5 wait 8000; 6 would give 16000
    // and are held to 8000. The limit of 10 keeps the shift from overflowing when more failures
    // are allowed.
    const int step = std::min(m_failures, 10);
    m_retryTimer.start(std::min(m_policy.maxDelayMs, m_policy.firstDelayMs << step));
}

QCoro::Task<void> EmbeddedBackend::attempt()
{
    // m_attempting keeps a timer that fires during a running launch from starting a second
    // process.
    if (m_attempting || m_stopping || m_status != Status::Restarting)
        co_return;
    m_attempting = true;
    const Started launched = co_await launch(m_policy.startTimeoutMs);
    m_attempting = false;
    if (m_stopping)
        co_return;
    if (launched.error.isEmpty()) {
        adopt(launched);
        co_return;
    }
    m_lastError = launched.error;
    // Failed launches and short-lived runs share this counter, so a mix of both uses up the same
    // budget.
    if (++m_failures >= m_policy.maxFailures) {
        setStatus(Status::Failed);
        co_return;
    }
    scheduleAttempt();
}

void EmbeddedBackend::retry()
{
    if (m_status != Status::Failed || m_stopping)
        return;
    m_failures = 0;
    setStatus(Status::Restarting);
    // A zero delay still goes through the event loop, so attempt runs after this call has
    // returned.
    m_retryTimer.start(0);
}

QCoro::Task<bool> EmbeddedBackend::reachAgain(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (m_status == Status::Running) {
        if (m_shared) {
            const QUrl url = m_url;
            const bool fine = co_await answers(url, 1000);
            if (fine)
                co_return true;
            // This moves the status to Restarting or Failed, which the loop below then waits on or
            // ends with. If the address changed meanwhile, the status is judged as it stands.
            if (m_url == url)
                onLost();
        } else {
            // The process's end may not have been reported yet.
            QTimer pause;
            pause.start(150ms);
            co_await pause;
            if (m_status == Status::Running)
                co_return true;
        }
    }
    // Each status change wakes the loop to test again; Failed or Stopped ends it with false.
    while (m_status == Status::Restarting && !deadline.hasExpired())
        co_await qCoro(this, &EmbeddedBackend::statusChanged, remainingOf(deadline));
    co_return m_status == Status::Running;
}
