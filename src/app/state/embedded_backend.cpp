#include "embedded_backend.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

EmbeddedBackend::EmbeddedBackend(QString executable, QString dataDir, QObject *parent)
    : QObject(parent), m_executable(std::move(executable)), m_dataDir(std::move(dataDir))
{}

EmbeddedBackend::~EmbeddedBackend()
{
    stop();
}

QString EmbeddedBackend::bundledExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"morvik-backend"_s);
}

void EmbeddedBackend::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate(); // SIGTERM: the backend closes its database cleanly
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

namespace {

void configure(QProcess &process)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
#if defined(Q_OS_LINUX)
    // The backend must not outlive an app that crashed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

} // namespace

QCoro::Task<EmbeddedBackend::Started> EmbeddedBackend::start(int timeoutMs)
{
    Started result;
    if (!QFileInfo(m_executable).isExecutable()) {
        result.error = u"The program %1 is missing."_s.arg(m_executable);
        co_return result;
    }
    QDir().mkpath(m_dataDir);
    const QDeadlineTimer deadline(timeoutMs);

    // The key first: this also creates the data folder's settings and secrets, so the server
    // started next finds them.
    QProcess keyProcess;
    configure(keyProcess);
    keyProcess.start(m_executable, {u"--data-dir"_s, m_dataDir, u"--show-publishable-key"_s});
    const bool keyDone = co_await qCoro(keyProcess)
                             .waitForFinished(std::chrono::milliseconds(
                                 std::max<qint64>(1, deadline.remainingTime())));
    result.publishableKey = QString::fromUtf8(keyProcess.readAllStandardOutput()).trimmed();
    if (!keyDone || keyProcess.exitCode() != 0 || result.publishableKey.isEmpty()) {
        result.error = QString::fromUtf8(keyProcess.readAllStandardError()).trimmed();
        if (result.error.isEmpty())
            result.error = u"morvik-backend did not start."_s;
        co_return result;
    }

    m_process = std::make_unique<QProcess>();
    configure(*m_process);
    m_process->start(m_executable, {u"--data-dir"_s, m_dataDir, u"--listen"_s, u"127.0.0.1:0"_s});
    QByteArray line;
    while (!line.contains('\n')) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        const auto remaining =
            std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        const bool ready = co_await qCoro(m_process.get()).waitForReadyRead(remaining);
        if (!ready)
            break;
        line += m_process->readAllStandardOutput();
    }
    const qsizetype at = line.indexOf("http://");
    if (at < 0) {
        const QString err = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
        result.error = err.isEmpty() ? u"morvik-backend did not answer."_s : err;
        stop();
        co_return result;
    }
    result.url = QUrl(QString::fromLatin1(line.mid(at, line.indexOf('\n', at) - at).trimmed()));
    // Its log is read and dropped: the app keeps no log (closing the pipe would kill it).
    QProcess *process = m_process.get();
    connect(process, &QProcess::readyReadStandardError, this,
            [process] { process->readAllStandardError(); });
    connect(process, &QProcess::readyReadStandardOutput, this,
            [process] { process->readAllStandardOutput(); });
    process->readAllStandardError();
    co_return result;
}
