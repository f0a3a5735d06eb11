#include "app_colors.h"
#include "app_state.h"
#include "app_theme.h"
#include "backend/backend_client.h"
#include "config/app_settings.h"
#include "embedded_backend.h"
#include "morvik_qml_plugins.h"
#include "routes.h"
#include "window_placement.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <future>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Fires once the window has shown its first frame.
class FirstFrame : public QObject
{
    Q_OBJECT

public:
    bool shown = false;
    void markShown()
    {
        if (shown)
            return;
        shown = true;
        emit arrived();
    }

signals:
    void arrived();
};

// Finds the backend (starting the bundled one unless a hosted one is set), restores the
// session and lets the state choose the screen. Without a stored session the login shows at
// once while the backend comes up; with one, the splash shows until the profile is loaded.
// The bundled backend is started only after the first frame, so it takes nothing from it.
QCoro::Task<void> connectBackend(const AppSettings &settings, QString settingsPath,
                                 BackendClient &client, EmbeddedBackend *embedded, AppState &state,
                                 FirstFrame &firstFrame)
{
    const bool signedIn = co_await client.restore();
    if (!signedIn) {
        co_await client.initialize();
        state.start();
    }
    if (!firstFrame.shown)
        co_await qCoro(&firstFrame, &FirstFrame::arrived);
    // The defaults go into the settings file now, off the GUI thread, so that it can be
    // edited; writing it took time from the first frame.
    QThreadPool::globalInstance()->start([path = settingsPath] { AppSettings::load(path); });
    if (embedded) {
        const EmbeddedBackend::Started started = co_await embedded->start();
        if (started.busyPid > 0) {
            state.failStartup(state.texts()->t(u"backendInUse"_s).arg(started.busyPid));
            co_return;
        }
        if (!started.error.isEmpty()) {
            state.failStartup(started.error);
            co_return;
        }
        client.configure(started.url, started.publishableKey);
        state.supervise(embedded);
    } else {
        client.configure(QUrl(settings.backendUrl), settings.publishableKey);
    }
    if (signedIn) {
        co_await client.initialize();
        state.start();
    }
}

// Shows the window where the learner left it, or fitted to the screen the first time, and
// remembers its place when the app ends (the desktop's convention).
void placeWindow(QQuickWindow &window, QSettings &preferences)
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    const QRect saved = preferences.value(u"window/geometry"_s).toRect();
    window.setGeometry(
        WindowPlacement::initial(saved, areas, QSize(1200, 800), window.minimumSize()));
    if (preferences.value(u"window/maximized"_s).toBool())
        window.showMaximized();
    else
        window.show();
    QObject::connect(qApp, &QGuiApplication::aboutToQuit, &window, [&window, &preferences] {
        const bool maximized = window.windowStates() & Qt::WindowMaximized;
        preferences.setValue(u"window/maximized"_s, maximized);
        if (!maximized && !(window.windowStates() & Qt::WindowMinimized))
            preferences.setValue(u"window/geometry"_s, window.geometry());
        preferences.sync();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // The scene graph's default 2048 x 1024 atlas costs 8 MB of memory with software OpenGL for
    // a handful of small icons; a smaller one grows when it has to.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") &&
        !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(u"Morvik"_s);
    QGuiApplication::setApplicationName(u"morvik_learning"_s);
    // Reading the system's font list takes milliseconds; a second thread reads it while the
    // settings, the state and the QML engine are set up, and the theme waits for it in
    // `startup`, which the thread ends.
    QEventLoop startup;
    bool fontsListed = false;
    auto fontList = std::async(std::launch::async, [&startup, &fontsListed] {
        QFontDatabase::families();
        QMetaObject::invokeMethod(
            &startup,
            [&startup, &fontsListed] {
                fontsListed = true;
                startup.quit();
            },
            Qt::QueuedConnection);
    });
#if defined(Q_OS_LINUX)
    // The first accessible item laid out makes the accessibility bridge connect to the session
    // bus, and the GUI thread waits for that connection (without a bus, for the attempt to
    // fail). Connected here on a worker while the window is built, it is ready by then.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
#endif

    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(configDir);
    QDir().mkpath(dataDir);
    const QString settingsPath = configDir + u"/settings.ini"_s;
    const AppSettings settings = AppSettings::load(settingsPath, false);
    QSettings preferences(configDir + u"/preferences.ini"_s, QSettings::IniFormat);

    std::unique_ptr<EmbeddedBackend> embedded;
    if (settings.usesLocalBackend())
        embedded = std::make_unique<EmbeddedBackend>(EmbeddedBackend::bundledExecutable(),
                                                     dataDir + u"/backend"_s);
    BackendClient client(QUrl(), QString(), defaultSessionStore(dataDir));
    AppState state(client, preferences, settings.models);
    state.images()->setBaseUrl(QUrl(settings.imageSearchUrl));
    AppState::setInstance(&state);

    // The palette and the locale follow the learner's profile.
    QObject::connect(state.learner(), &LearnerState::lightModeChanged, &app, [&state] {
        if (AppColors::isLight() != state.learner()->lightMode())
            AppTheme::use(state.learner()->lightMode());
    });
    QObject::connect(state.texts(), &Texts::languageChanged, &app, [&state] {
        if (QLocale().name().left(2) != state.texts()->lang())
            QLocale::setDefault(QLocale(state.texts()->lang()));
    });

    // Before the window is built: without a stored session the state is on the login at once,
    // so the first page built is the one shown (the backend comes up meanwhile).
    FirstFrame firstFrame;
    connectBackend(settings, settingsPath, client, embedded.get(), state, firstFrame);

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    // While this thread waits for the font list, the QML type loader reads and compiles the
    // window's types, and the login's when it is due, on its own thread.
    const QUrl mainUrl(u"qrc:/Morvik/Root/Main.qml"_s);
    QQmlComponent mainTypes(&engine, mainUrl, QQmlComponent::Asynchronous);
    std::optional<QQmlComponent> loginTypes;
    if (state.screen() == AppState::Screen::Login)
        loginTypes.emplace(&engine, QUrl(Routes::url(Routes::LoginFlow)),
                           QQmlComponent::Asynchronous);
    // The type loader has this thread set up each QML plug-in it loads, and waits for that. So
    // this thread waits for the font list, and then loads the login's fonts, in an event loop
    // that answers each request as soon as it comes, or as soon as the font at hand is loaded.
    if (!fontsListed)
        startup.exec(QEventLoop::ExcludeUserInputEvents);
    AppTheme::use(state.learner()->lightMode());
    if (loginTypes) {
        const QString sample = state.texts()->t(u"appName"_s) + state.texts()->t(u"login"_s);
        const QList<QFont> fonts = AppTheme::signInFonts();
        qsizetype next = 0;
        std::function<void()> loadNext;
        loadNext = [&] {
            AppTheme::warmUp(fonts[next], sample);
            if (++next < fonts.size())
                QMetaObject::invokeMethod(&startup, loadNext, Qt::QueuedConnection);
            else
                startup.quit();
        };
        QMetaObject::invokeMethod(&startup, loadNext, Qt::QueuedConnection);
        startup.exec(QEventLoop::ExcludeUserInputEvents);
    }
    engine.load(mainUrl);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &firstFrame, &FirstFrame::markShown,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        placeWindow(*window, preferences);
    } else {
        firstFrame.markShown();
    }
    // A window that is not drawn (started minimised, on another workspace) must not hold the
    // backend back for good.
    QTimer::singleShot(2000, &firstFrame, &FirstFrame::markShown);
    const int code = app.exec();
    AppState::setInstance(nullptr);
    return code;
}

#include "main.moc"
