// morvik-backend: the local backend of Morvik Learning. Embedded by the app on a loopback port,
// or run stand-alone for several desktops.
#include "config.h"
#include "crypto.h"
#include "http/backend_server.h"
#include "instance_lock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the database is closed cleanly.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Every connection is a file; allow as many as the system lets this process have.
void raiseFileLimit()
{
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

} // namespace

int main(int argc, char *argv[])
{
    // Files of the data directory (database, its journal files, mails) are the owner's alone,
    // whatever umask the process was started with.
    ::umask(S_IRWXG | S_IRWXO);
    raiseFileLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvik-backend"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local backend of Morvik Learning."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for the database, secrets and settings."), QStringLiteral("DIR"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port, e.g. 127.0.0.1:54321 "
                                                   "(port 0 picks a free one)."),
                                    QStringLiteral("HOST:PORT"));
    const QCommandLineOption showKey(QStringLiteral("show-publishable-key"),
                                     QStringLiteral("Print the publishable key and exit."));
    parser.addOptions({dataDir, listen, showKey});
    parser.process(app);

    if (!parser.isSet(dataDir)) {
        err << "morvik-backend: --data-dir is required\n";
        return 2;
    }
    if (!Crypto::init()) {
        err << "morvik-backend: libsodium could not be initialised\n";
        return 1;
    }
    BackendConfig config;
    if (const QString error = BackendConfig::load(parser.value(dataDir), config);
        !error.isEmpty()) {
        err << "morvik-backend: " << error << '\n';
        return 1;
    }
    if (parser.isSet(showKey)) {
        out << config.publishableKey << '\n';
        return 0;
    }
    if (parser.isSet(listen) &&
        !BackendConfig::parseListen(parser.value(listen), config.listenAddress,
                                    config.listenPort)) {
        err << "morvik-backend: --listen is not HOST:PORT\n";
        return 2;
    }

    // Exit code 3 tells a parent that another server already serves this data directory.
    InstanceLock lock(config.dataDir);
    if (!lock.acquire()) {
        err << "morvik-backend: " << lock.error() << '\n';
        return 3;
    }
    BackendServer server(config);
    if (const QString error = server.start(); !error.isEmpty()) {
        err << "morvik-backend: " << error << '\n';
        return 1;
    }
    const quint16 port = server.listen(config.listenAddress, config.listenPort);
    if (port == 0) {
        err << "morvik-backend: cannot listen on " << config.listenAddress.toString() << ':'
            << config.listenPort << '\n';
        return 1;
    }
    const QString host = config.listenAddress.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(config.listenAddress.toString())
                             : config.listenAddress.toString();
    const QString base = QStringLiteral("http://%1:%2").arg(host).arg(port);
    server.setPublicUrl(config.publicUrl.isEmpty() ? base : config.publicUrl);
    quitOnSignals(app);
    if (!lock.publish(QUrl(base)))
        err << "morvik-backend: cannot write " << InstanceLock::addressFile(config.dataDir) << '\n';

    // The first line on stdout tells a parent process where to connect.
    out << "morvik-backend listening on " << base << '\n';
    out.flush();
    const int code = app.exec();
    err << "morvik-backend: stopped\n";
    return code;
}
