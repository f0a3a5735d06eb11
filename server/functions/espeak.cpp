/*
 * Turns text into WAV data by running espeak-ng as a child process without blocking the event
 * loop. speak takes one of a fixed number of slots, fetches the voice list if it isn't cached,
 * then runs the program again with the text on standard input. Both runs go through run, which
 * waits on ProcessEnd or a time limit.
 */
#include "espeak.h"

#include "speech.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Speech runs in parallel for several learners, but a flood must not fork without bound.
constexpr int kMaxRunning = 8;

} // namespace

/// One signal for the end of a process, whether it ran and exited or never started.
class ProcessEnd : public QObject
{
    Q_OBJECT

public:
    explicit ProcessEnd(QProcess *process)
    {
        connect(process, &QProcess::finished, this, &ProcessEnd::ended);
        // A crash is followed by finished, so only a failed start, which has no finished signal,
        // is passed on. Other errors would end the wait early or twice.
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                emit ended();
        });
    }

signals:
    void ended();
};

Espeak::Espeak(const BackendConfig &config) : m_config(config) {}

QString Espeak::program() const
{
    const QString configured = m_config.espeakPath;
    // A value with a slash is a path and must be an executable file; a bare name is looked up in
    // PATH. Both give an empty string when nothing usable is found.
    if (configured.contains(u'/')) {
        const QFileInfo file(configured);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(configured);
}

QCoro::Task<Espeak::Run> Espeak::run(QStringList arguments, QByteArray input, int timeoutMs)
{
    Run result;
    const QString path = program();
    if (path.isEmpty())
        co_return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Connected before start so that an immediate failure isn't missed.
    ProcessEnd end(&process);
    process.start(path, arguments);
    process.write(input);
    // Takes effect once the buffered input is written; without it the program would keep waiting
    // for more text.
    process.closeWriteChannel();

    // If the start has already failed, the signal is past and waiting would last the whole time
    // limit.
    if (process.state() != QProcess::NotRunning) {
        const auto ended =
            co_await qCoro(&end, &ProcessEnd::ended, std::chrono::milliseconds(timeoutMs));
        if (!ended) {
            result.started = true;
            result.timedOut = true;
            // Waits up to two seconds for the killed process, because destroying a QProcess that
            // still runs blocks the event loop.
            process.kill();
            const auto killed =
                co_await qCoro(&end, &ProcessEnd::ended, std::chrono::milliseconds(2000));
            Q_UNUSED(killed);
            co_return result;
        }
    }
    result.started = process.error() != QProcess::FailedToStart;
    // A crash becomes -1, so speak treats it like any other non-zero exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    co_return result;
}

QCoro::Task<Espeak::Result> Espeak::speak(QString text, QString language)
{
    Result result;
    if (program().isEmpty()) {
        result.error = FunctionErrors::speechUnavailable();
        co_return result;
    }
    if (m_running >= kMaxRunning) {
        result.error = FunctionError{503,
                                     u"speech_busy"_s,
                                     u"Die Sprachausgabe ist gerade ausgelastet. Bitte versuche "
                                     u"es gleich noch einmal."_s,
                                     {}};
        co_return result;
    }
    // One slot covers both runs below, which follow each other, so a call has one process at a
    // time. A ninth call is refused, not queued.
    ++m_running;
    const int timeoutMs = m_config.speechTimeoutSeconds * 1000;
    if (!m_voices) {
        const QStringList listArgs{u"--voices"_s};
        const QByteArray noInput;
        const Run listed = co_await run(listArgs, noInput, timeoutMs);
        // Only a successful list is cached; after a failure the next call tries again and this one
        // goes on without -v.
        if (listed.started && listed.exitCode == 0)
            m_voices = parseEspeakVoices(listed.output);
    }
    const QString voice = m_voices ? espeakVoiceFor(language, *m_voices) : QString();
    QStringList arguments;
    if (!voice.isEmpty())
        arguments << u"-v"_s << voice;
    // -b 1: the text is UTF-8; --stdin: all of it at once, so it can never be an option.
    arguments << u"-b"_s << u"1"_s << u"--stdout"_s << u"--stdin"_s;
    const QByteArray input = text.toUtf8();
    const Run spoken = co_await run(arguments, input, timeoutMs);
    --m_running;
    if (!spoken.started) {
        result.error = FunctionErrors::speechUnavailable();
    } else if (spoken.timedOut || spoken.exitCode != 0 || !wavDataOffset(spoken.output)) {
        // Exit code 0 alone is not enough: the output must also have a WAV data section that
        // wavDataOffset can find.
        result.error = FunctionErrors::speechFailed();
    } else {
        result.wav = withWavSizes(spoken.output);
        result.voice = voice;
    }
    co_return result;
}

#include "espeak.moc"
