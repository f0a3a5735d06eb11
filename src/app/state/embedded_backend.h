#pragma once

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <memory>

/// The bundled morvik-backend as a child process on a free loopback port, with its data in
/// the learner's data folder. It stops when this object goes (or the app dies).
class EmbeddedBackend : public QObject
{
    Q_OBJECT

public:
    EmbeddedBackend(QString executable, QString dataDir, QObject *parent = nullptr);
    ~EmbeddedBackend() override;

    /// The program next to the app's own executable.
    static QString bundledExecutable();

    struct Started
    {
        QUrl url;
        QString publishableKey;
        QString error; // empty on success
    };
    /// Starts the process and waits until it answers (at most `timeoutMs`).
    QCoro::Task<Started> start(int timeoutMs = 20000);
    void stop();

private:
    QString m_executable;
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
};
