// A developer's tool, not a test: shows the sign-in screens and both onboarding steps with a
// real application state over a started backend, and saves a screenshot of each in both
// palettes and in German, English and Arabic.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_SIZE=<w>x<h>     window size, 1280x900 unless given
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-feature-shots.
#include "app_theme.h"
#include "state_over_backend.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <functional>

Q_IMPORT_QML_PLUGIN(Morvik_UiPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_StatePlugin)
Q_IMPORT_QML_PLUGIN(Morvik_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_OnboardingPlugin)

using namespace Qt::StringLiterals;

namespace {

struct Scene
{
    QString name;
    QString view;
    std::function<void(QQuickWindow *, QObject *controller)> prepare;
};

QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    const QList<QQuickItem *> children = under->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// The controller the shown page made for itself.
QObject *controllerOf(QQuickWindow *window)
{
    QQuickItem *view = findItem(window->contentItem(), u"view"_s);
    if (view && view->inherits("QQuickStackView"))
        view = view->property("currentItem").value<QQuickItem *>();
    if (!view)
        return nullptr;
    const QList<QObject *> children = view->findChildren<QObject *>();
    for (QObject *child : children) {
        if (QByteArray(child->metaObject()->className()).endsWith("Controller"))
            return child;
    }
    return nullptr;
}

std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QString &view, QSize size)
{
    const QString source = uR"(
import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Auth
import Morvik.Onboarding
Window {
    width: %2; height: %3; visible: true
    color: AppColors.bgDarkest
    LayoutMirroring.enabled: AppState.rightToLeft
    LayoutMirroring.childrenInherit: true
    %1 { objectName: "view"; anchors.fill: parent; focus: true }
})"_s.arg(view)
                               .arg(size.width())
                               .arg(size.height());
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl(u"qrc:/shots/Scene.qml"_s));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning().noquote() << component.errorString();
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = qEnvironmentVariable("MORVIK_SHOTS_DIR");
    if (out.isEmpty()) {
        qWarning("Set MORVIK_SHOTS_DIR to the folder for the screenshots.");
        return 2;
    }
    QDir().mkpath(out);
    QSize size(1280, 900);
    const QStringList given = qEnvironmentVariable("MORVIK_SHOTS_SIZE").split(u'x');
    if (given.size() == 2)
        size = QSize(given.at(0).toInt(), given.at(1).toInt());

    const QString only = qEnvironmentVariable("MORVIK_SHOTS_ONLY");

    QQuickStyle::setStyle(u"Basic"_s);
    AppTheme::use(false);
    Backend backend(roomyBackendSettings());
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    backend.signUp(u"known@example.org"_s);
    StateOverBackend session(backend);
    if (!session.signUp(u"shots@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    AppState::setInstance(session.state.get());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);

    const QList<Scene> scenes = {
        {u"login"_s, u"LoginFlow"_s, {}},
        {u"login-error"_s, u"LoginFlow"_s,
         [](QQuickWindow *, QObject *c) {
             c->setProperty("email", u"known@example.org"_s);
             c->setProperty("password", u"wrong-password"_s);
             QMetaObject::invokeMethod(c, "submit");
             (void)QTest::qWaitFor([c] { return !c->property("error").toString().isEmpty(); },
                                   10000);
         }},
        {u"register"_s, u"RegisterPage"_s, {}},
        {u"register-checks"_s, u"RegisterPage"_s,
         [](QQuickWindow *, QObject *c) {
             c->setProperty("email", u"learner"_s);
             c->setProperty("password", u"12345"_s);
             QMetaObject::invokeMethod(c, "toggleObscure");
             QMetaObject::invokeMethod(c, "submit");
         }},
        {u"forgot"_s, u"ForgotPasswordPage"_s, {}},
        {u"forgot-sent"_s, u"ForgotPasswordPage"_s,
         [](QQuickWindow *, QObject *c) {
             c->setProperty("email", u"known@example.org"_s);
             QMetaObject::invokeMethod(c, "submit");
             (void)QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 10000);
         }},
        {u"onboarding-0"_s, u"OnboardingPage"_s,
         [](QQuickWindow *, QObject *c) { c->setProperty("name", u"Ada"_s); }},
        {u"onboarding-1"_s, u"OnboardingPage"_s,
         [](QQuickWindow *, QObject *c) {
             c->setProperty("name", u"Ada"_s);
             QMetaObject::invokeMethod(c, "next");
             c->setProperty("learningStyle", u"Geschichten und Vergleiche"_s);
         }},
    };

    int saved = 0;
    for (const QString &lang : {u"de"_s, u"en"_s, u"ar"_s}) {
        AppState::ProfileUpdate update;
        update.language = lang;
        run(session.state->updateProfile(update));
        for (const bool light : {false, true}) {
            AppTheme::use(light);
            for (const Scene &scene : scenes) {
                if (!scene.name.contains(only))
                    continue;
                auto window = show(engine, scene.view, size);
                if (!window || !QTest::qWaitForWindowExposed(window.get()))
                    return 1;
                QObject *controller = controllerOf(window.get());
                if (!controller) {
                    qWarning("No controller on %s.", qPrintable(scene.name));
                    return 1;
                }
                if (scene.prepare)
                    scene.prepare(window.get(), controller);
                QTest::qWait(800); // slides and colour changes settle
                const QString file =
                    u"%1/%2-%3-%4.png"_s.arg(out, scene.name, light ? u"light"_s : u"dark"_s, lang);
                if (!window->grabWindow().save(file))
                    return 1;
                ++saved;
            }
        }
    }
    AppState::setInstance(nullptr);
    qInfo("%d screenshots in %s", saved, qPrintable(out));
    return 0;
}
