#pragma once

#include "config.h"
#include "function_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

/// Speech output with espeak-ng as a child process: an argument list (never a shell), the text
/// on standard input, a time limit after which the process is killed.
class Espeak
{
public:
    explicit Espeak(const BackendConfig &config);

    struct Result
    {
        std::optional<FunctionError> error;
        QByteArray wav;
        QString voice;
    };

    /// Reads `text` with the voice for `language` (a short code; English when espeak-ng lacks
    /// it) and answers a WAV file.
    QCoro::Task<Result> speak(QString text, QString language);

private:
    struct Run
    {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        QByteArray output;
    };
    QCoro::Task<Run> run(QStringList arguments, QByteArray input, int timeoutMs);
    QString program() const;

    const BackendConfig &m_config;
    std::optional<QSet<QString>> m_voices;
    int m_running = 0;
};
