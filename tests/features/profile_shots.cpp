// A developer's tool, not a test: the profile page (list, detail views, dialogs), the devices,
// support and legal pages and a legal document, for a learner with a week of practice and a
// second installation, saved as screenshots in both palettes in German and Arabic and once in
// English. The support page shows an answer from the scripted AI provider.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x1800x24" morvik-profile-shots.
#include "../support/scripted_provider.h"
#include "app_theme.h"
#include "learner_history.h"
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
Q_IMPORT_QML_PLUGIN(Morvik_DevicesPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_LegalPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_ProfilePlugin)

using namespace Qt::StringLiterals;

namespace {

struct Scene
{
    QString name;
    QString view;
    QSize size;
    std::function<void(QObject *controller)> prepare;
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

std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QString &view, QSize size)
{
    const QString source =
        u"import QtQuick\nimport Morvik.Ui\nimport Morvik.State\nimport Morvik.Devices\n"
        u"import Morvik.Support\nimport Morvik.Legal\nimport Morvik.Profile\n"
        u"Window {\n width: %2; height: %3; visible: true\n color: AppColors.bgDarkest\n"
        u" LayoutMirroring.enabled: AppState.rightToLeft\n"
        u" LayoutMirroring.childrenInherit: true\n"
        u" LegalController { id: legal }\n"
        u" %1\n}\n"_s.arg(view)
            .arg(size.width())
            .arg(size.height());
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl(u"qrc:/shots/ProfileScene.qml"_s));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning().noquote() << component.errorString();
    return window;
}

QString page(const QString &type, const QString &extra = {})
{
    return u"%1 { objectName: \"view\"; anchors.fill: parent; focus: true; %2 }"_s.arg(type, extra);
}

void invoke(QObject *c, const char *method, const QString &argument)
{
    QMetaObject::invokeMethod(c, method, Q_ARG(QString, argument));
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
    const QString only = qEnvironmentVariable("MORVIK_SHOTS_ONLY");

    QQuickStyle::setStyle(u"Basic"_s);
    AppTheme::use(false);
    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    QVariantMap settings = roomyBackendSettings();
    settings.insert(u"ai/base_url"_s, provider.baseUrl());
    settings.insert(u"ai/api_key"_s, u"k"_s);
    Backend backend(settings);
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    StateOverBackend session(backend);
    if (!session.signUp(u"ada.lovelace@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    AppState::ProfileUpdate naming;
    naming.name = u"Ada Lovelace"_s;
    run(session.state->updateProfile(naming));
    bookLearningWeek(*session.state);
    // A second installation, so that the devices page has one to sign out.
    StateOverBackend laptop(backend);
    run(laptop.state->auth().login(u"ada.lovelace@example.org"_s, u"secret-1"_s));
    laptop.waitFor(AppState::Screen::Onboarding);

    AppState::setInstance(session.state.get());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);

    const QSize wide(1280, 900);
    const QString answer =
        u"{\"category\":\"question\",\"answer\":\"Dein Tagesziel änderst du unter Profil → "
        u"Tagesziel. Wähle dort zwischen Locker (20 XP), Normal (30 XP), Ernst (60 XP) und "
        u"Intensiv (100 XP).\"}"_s;
    const QList<Scene> scenes = {
        {u"profile-list"_s, page(u"ProfilePage"_s), QSize(1280, 1800), {}},
        {u"profile-on-top-narrow"_s,
         page(u"ProfilePage"_s, u"showBack: true"_s),
         QSize(420, 900),
         {}},
        {u"profile-account"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) { invoke(c, "open", u"account"_s); }},
        {u"profile-goal"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) { invoke(c, "open", u"goal"_s); }},
        {u"profile-design"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) { invoke(c, "open", u"design"_s); }},
        {u"profile-security"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) { invoke(c, "open", u"security"_s); }},
        {u"dialog-name"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) {
             invoke(c, "open", u"account"_s);
             invoke(c, "openDialog", u"name"_s);
         }},
        {u"dialog-password-error"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) {
             invoke(c, "open", u"security"_s);
             invoke(c, "openDialog", u"password"_s);
             QMetaObject::invokeMethod(c, "changePassword", Q_ARG(QString, u"falsch"_s),
                                       Q_ARG(QString, u"neu-123456"_s));
             (void)QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 10000);
         }},
        {u"dialog-delete"_s, page(u"ProfilePage"_s), wide,
         [](QObject *c) {
             invoke(c, "open", u"security"_s);
             invoke(c, "openDialog", u"delete"_s);
         }},
        {u"devices"_s, page(u"DevicesPage"_s), wide,
         [](QObject *c) {
             (void)QTest::qWaitFor([c] { return !c->property("loading").toBool(); }, 10000);
         }},
        {u"support-answer"_s, page(u"SupportPage"_s), wide,
         [&provider, &answer](QObject *c) {
             provider.enqueue(ScriptedProvider::chat(answer));
             c->setProperty("message", u"Wie ändere ich mein Tagesziel?"_s);
             QMetaObject::invokeMethod(c, "send");
             (void)QTest::qWaitFor([c] { return c->property("hasResult").toBool(); }, 10000);
         }},
        {u"support-error"_s, page(u"SupportPage"_s), wide,
         [](QObject *c) {
             c->setProperty("message", u"Hallo!"_s);
             c->setProperty("email", u"keine-adresse"_s);
             QMetaObject::invokeMethod(c, "send");
             (void)QTest::qWaitFor([c] { return !c->property("error").toString().isEmpty(); },
                                   10000);
         }},
        {u"legal"_s, page(u"LegalPage"_s), wide, {}},
        {u"legal-document"_s,
         u"LegalDocumentPage { objectName: \"view\"; anchors.fill: parent; "
         u"docTitle: legal.documents[1].title; docHtml: legal.documents[1].html }"_s,
         wide,
         {}},
    };

    int saved = 0;
    const QList<std::pair<QString, QList<bool>>> runs{
        {u"de"_s, {false, true}}, {u"ar"_s, {false, true}}, {u"en"_s, {false}}};
    for (const auto &[lang, palettes] : runs) {
        AppState::ProfileUpdate update;
        update.language = lang;
        run(session.state->updateProfile(update));
        for (const bool light : palettes) {
            AppTheme::use(light);
            for (const Scene &scene : scenes) {
                if (!scene.name.contains(only))
                    continue;
                auto window = show(engine, scene.view, scene.size);
                if (!window || !QTest::qWaitForWindowExposed(window.get()))
                    return 1;
                QQuickItem *view = findItem(window->contentItem(), u"view"_s);
                QObject *controller =
                    view ? view->property("controller").value<QObject *>() : nullptr;
                if (scene.prepare) {
                    if (!controller) {
                        qWarning("No controller on %s.", qPrintable(scene.name));
                        return 1;
                    }
                    scene.prepare(controller);
                }
                QTest::qWait(900); // fades, bars and colour changes settle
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
