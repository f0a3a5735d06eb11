// A developer's tool, not a test: the home shell and the dashboard for a learner with points,
// a streak and due reviews, saved as screenshots in both palettes and in German, English and
// Arabic, at 1280 and 600 pixels wide.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-home-shots.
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

Q_IMPORT_QML_PLUGIN(Morvik_UiPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_StatePlugin)
Q_IMPORT_QML_PLUGIN(Morvik_HomePlugin)
Q_IMPORT_QML_PLUGIN(Morvik_DevicesPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_LegalPlugin)
Q_IMPORT_QML_PLUGIN(Morvik_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Morvik_AssistantPlugin)

using namespace Qt::StringLiterals;

namespace {

Exercise exercise(int n)
{
    return Exercise::build(u"lektion:zellen"_s, ExerciseType::shortAnswer, u"Frage %1"_s.arg(n),
                           u"x"_s);
}

// Three days in a row at the goal, two old mistakes now due, and a few topics.
void makeHistory(AppState &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int daysAgo = 3; daysAgo >= 1; --daysAgo) {
        SessionResult result;
        for (int i = 0; i < 4; ++i)
            result.results.append({exercise(daysAgo * 10 + i), true});
        if (daysAgo == 3)
            result.results.append({exercise(90), false});
        if (daysAgo == 2)
            result.results.append({exercise(91), false});
        run(state.finishSessionAt(result, now.addDays(-daysAgo)));
    }
    SessionResult today;
    today.results = {{exercise(1), true}, {exercise(2), true}};
    run(state.finishSessionAt(today, now));
    for (const QString &topic : {u"Photosynthese"_s, u"Bruchrechnen"_s, u"Spanisch A1"_s})
        run(state.addRecentTopic(topic));
}

std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QString &view, QSize size)
{
    const QString source = u"import QtQuick\nimport Morvik.Ui\nimport Morvik.State\n"
                           u"import Morvik.Home\nWindow {\n width: %2; height: %3; "
                           u"visible: true\n color: AppColors.bgDarkest\n"
                           u" LayoutMirroring.enabled: AppState.rightToLeft\n"
                           u" LayoutMirroring.childrenInherit: true\n"
                           u" %1 { objectName: \"view\"; anchors.fill: parent }\n}\n"_s.arg(view)
                               .arg(size.width())
                               .arg(size.height());
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl(u"qrc:/shots/HomeScene.qml"_s));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning().noquote() << component.errorString();
    return window;
}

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
    Backend backend(roomyBackendSettings());
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    StateOverBackend session(backend);
    if (!session.signUp(u"home-shots@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    AppState::ProfileUpdate named;
    named.name = u"Lena"_s;
    named.onboardingComplete = true;
    run(session.state->updateProfile(named));
    makeHistory(*session.state);
    AppState::setInstance(session.state.get());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);

    struct Scene
    {
        QString name;
        QString view;
        QSize size;
        std::function<void(QQuickWindow *)> prepare;
    };
    const QList<Scene> scenes = {
        {u"shell-1280"_s, u"HomeShell"_s, {1280, 900}, {}},
        {u"shell-600"_s, u"HomeShell"_s, {600, 900}, {}},
        {u"shell-ask-1280"_s,
         u"HomeShell"_s,
         {1280, 900},
         [](QQuickWindow *w) {
             findItem(w->contentItem(), u"view"_s)
                 ->property("shell")
                 .value<QObject *>()
                 ->setProperty("askOpen", true);
         }},
        {u"shell-profile-1280"_s,
         u"HomeShell"_s,
         {1280, 900},
         [](QQuickWindow *w) {
             findItem(w->contentItem(), u"view"_s)
                 ->property("shell")
                 .value<QObject *>()
                 ->setProperty("index", 2);
         }},
        {u"dashboard-lower-1280"_s,
         u"DashboardPage"_s,
         {1280, 900},
         [](QQuickWindow *w) {
             QQuickItem *view = findItem(w->contentItem(), u"view"_s);
             QQuickItem *flick = view->childItems().value(0);
             for (QQuickItem *child : view->childItems()) {
                 if (child->inherits("QQuickFlickable"))
                     flick = child;
             }
             flick->setProperty("contentY", 520);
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
                auto window = show(engine, scene.view, scene.size);
                if (!window || !QTest::qWaitForWindowExposed(window.get()))
                    return 1;
                if (scene.prepare)
                    scene.prepare(window.get());
                QTest::qWait(1200); // entrances, rings and bars settle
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
