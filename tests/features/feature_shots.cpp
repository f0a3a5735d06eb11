// A developer's tool, not a test: shows the sign-in screens and both onboarding steps with a
// real application state over a started backend, and saves a screenshot of each in both
// palettes and in German, English and Arabic.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_SIZE=<w>x<h>     window size, 1280x900 unless given
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-feature-shots.
#include "app_theme.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/// The controller the shown page made for itself.
QObject *controllerOf(QQuickItem *view)
{
    if (view->inherits("QQuickStackView"))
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

/// A scene of `type`, prepared through the controller of its page; every page has one.
Shot scene(const QString &name, const QString &type,
           const std::function<void(QObject *controller)> &prepare = {})
{
    return {name, viewItem(type, u"focus: true"_s), QSize(),
            [name, prepare](QQuickWindow *, QQuickItem *view) {
                QObject *controller = controllerOf(view);
                if (!controller) {
                    qWarning("No controller on %s.", qPrintable(name));
                    return false;
                }
                if (prepare)
                    prepare(controller);
                return true;
            }};
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.readSize();
    shots.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Auth"_s,
                     u"Morvik.Onboarding"_s};
    shots.url = QUrl(u"qrc:/shots/Scene.qml"_s);
    shots.settleMs = 800; // slides and colour changes settle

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

    const QList<Shot> scenes = {
        scene(u"login"_s, u"LoginFlow"_s),
        scene(u"login-error"_s, u"LoginFlow"_s,
              [](QObject *c) {
                  c->setProperty("email", u"known@example.org"_s);
                  c->setProperty("password", u"wrong-password"_s);
                  QMetaObject::invokeMethod(c, "submit");
                  (void)QTest::qWaitFor([c] { return !c->property("error").toString().isEmpty(); },
                                        10000);
              }),
        scene(u"register"_s, u"RegisterPage"_s),
        scene(u"register-checks"_s, u"RegisterPage"_s,
              [](QObject *c) {
                  c->setProperty("email", u"learner"_s);
                  c->setProperty("password", u"12345"_s);
                  QMetaObject::invokeMethod(c, "toggleObscure");
                  QMetaObject::invokeMethod(c, "submit");
              }),
        scene(u"forgot"_s, u"ForgotPasswordPage"_s),
        scene(u"forgot-sent"_s, u"ForgotPasswordPage"_s,
              [](QObject *c) {
                  c->setProperty("email", u"known@example.org"_s);
                  QMetaObject::invokeMethod(c, "submit");
                  (void)QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 10000);
              }),
        scene(u"onboarding-0"_s, u"OnboardingPage"_s,
              [](QObject *c) { c->setProperty("name", u"Ada"_s); }),
        scene(u"onboarding-1"_s, u"OnboardingPage"_s,
              [](QObject *c) {
                  c->setProperty("name", u"Ada"_s);
                  QMetaObject::invokeMethod(c, "next");
                  c->setProperty("learningStyle", u"Geschichten und Vergleiche"_s);
              }),
    };

    return shots.shoot(*session.state, inBothPalettes({u"de"_s, u"en"_s, u"ar"_s}), scenes);
}
