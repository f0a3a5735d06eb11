// A developer's tool, not a test: shows the course setup page in each of its states (loading,
// error, the questions of a program with an own-course area, a language with the beta notice,
// the build question, building), the build setup page (form, error, busy) and the topic start
// page with a real application state over a started backend (its AI provider scripted), and
// saves a screenshot of each in both palettes, in German and Arabic.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
//   MORVIK_SHOTS_SIZE=<w>x<h>     the window size (1280x900 when not given)
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-setup-shots.
#include "app_theme.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "setup_answer.h"
#include "setup_world.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

QJsonObject area(const QString &title, const QString &description, bool ownCourse = false,
                 const QString &reason = {})
{
    return {{u"title"_s, title},
            {u"description"_s, description},
            {u"own_course"_s, ownCourse},
            {u"own_course_reason"_s, reason}};
}

SetupWorld shotWorld()
{
    SetupWorld world;
    world.plans[u"ue5"_s] = planAnswer(
        {{u"title"_s, u"Unreal Engine 5 meistern"_s},
         {u"kind"_s, u"program"_s},
         {u"subject"_s, u"Unreal Engine 5"_s},
         {u"areas"_s,
          QJsonArray{area(u"Oberfläche & Navigation"_s,
                          u"Viewport, Content Browser und Details-Panel sicher bedienen."_s),
                     area(u"Blueprints"_s, u"Spiellogik visuell programmieren."_s),
                     area(u"C++"_s, u"Gameplay-Klassen in C++ schreiben."_s, true,
                          u"C++ ist eine eigene Programmiersprache mit über 40 Blöcken."_s),
                     area(u"Materialien"_s, u"Oberflächen, Shader und Texturen."_s),
                     area(u"Beleuchtung"_s, QString())}}});
    world.plans[u"Koptisch"_s] = planAnswer(
        {{u"kind"_s, u"language"_s},
         {u"subject"_s, u"Koptisch"_s},
         {u"areas"_s,
          QJsonArray{
              area(u"A1 – Anfänger"_s, u"Du liest das koptische Alphabet und stellst dich vor."_s),
              area(u"A2 – Grundlagen"_s, u"Du verstehst einfache Alltagssätze."_s)}}});
    world.course.failing.insert(u"Kaputt"_s);
    // Long enough to take the picture, short enough not to hold every connection of the client.
    world.course.delayMs[u"Langsam"_s] = 6000;
    for (const QString &a : {u"Oberfläche & Navigation"_s, u"Blueprints"_s, u"C++"_s,
                             u"Materialien"_s, u"Beleuchtung"_s})
        world.course.delayMs[a] = 6000;
    world.blueprint = u"[]"_s;
    world.blueprintDelayMs = 6000;
    return world;
}

bool waitShown(QQuickItem *view, const QString &name)
{
    return QTest::qWaitFor(
        [view, name] {
            // The window's whole tree: dialogs live in its overlay.
            QQuickItem *item = findItem(view->window()->contentItem(), name);
            return item && item->isVisible();
        },
        15000);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.readSize();
    shots.imports = {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                     u"Morvik.CourseSetup"_s};
    shots.url = QUrl(u"qrc:/shots/Scene.qml"_s);
    shots.settleMs = 1200;

    AppTheme::use(false);
    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    const SetupWorld world = shotWorld();
    // The blueprint for Krita is no object, at once; any other takes its time.
    provider.setResponder([world](const ProviderRequest &r) {
        if (SetupWorld::isBlueprint(r) && r.user().contains(u"Krita"_s))
            return ScriptedProvider::chat(u"[]"_s);
        return world.reply(r);
    });
    QVariantMap settings = providerBackendSettings(provider.baseUrl());
    settings.insert(u"ai/timeout_seconds"_s, 60);
    Backend backend(settings);
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    StateOverBackend session(backend);
    if (!session.signUp(u"shots@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    AppState::setInstance(session.state.get());

    const auto setup = [](const QString &topic) {
        return viewItem(u"ProgramSetupPage"_s, u"focus: true; topic: \"%1\""_s.arg(topic));
    };
    const auto until = [](const QString &name) {
        return [name](QQuickWindow *, QQuickItem *view) { return waitShown(view, name); };
    };
    const auto answered = [](QQuickWindow *, QQuickItem *view) {
        if (!waitShown(view, u"picker"_s))
            return false;
        QObject *c = objectProperty(view, "controller");
        QMetaObject::invokeMethod(c, "answerInstalled", Q_ARG(bool, true));
        QMetaObject::invokeMethod(c, "chooseExperience",
                                  Q_ARG(SetupAnswer::Experience, SetupAnswer::Experience::Some));
        c->setProperty("experienceDetail", u"Blueprints für Türen und Lichter"_s);
        QMetaObject::invokeMethod(c, "toggleArea", Q_ARG(int, 3));
        return true;
    };
    const auto scrolled = [answered](QQuickWindow *window, QQuickItem *view) {
        if (!answered(window, view))
            return false;
        QTest::qWait(100);
        QQuickItem *picker = findItem(view, u"picker"_s);
        picker->setProperty("contentY",
                            picker->property("contentHeight").toDouble() - picker->height());
        return true;
    };
    const auto asked = [](QQuickWindow *, QQuickItem *view) {
        if (!waitShown(view, u"picker"_s))
            return false;
        QObject *c = objectProperty(view, "controller");
        QMetaObject::invokeMethod(c, "createPlan");
        return waitShown(view, u"buildChoiceBody"_s);
    };
    const auto building = [](QQuickWindow *, QQuickItem *view) {
        if (!waitShown(view, u"picker"_s))
            return false;
        QObject *c = objectProperty(view, "controller");
        QMetaObject::invokeMethod(c, "createPlan");
        QMetaObject::invokeMethod(c, "chooseBuild", Q_ARG(bool, true));
        return waitShown(view, u"buildingView"_s);
    };
    const auto buildError = [](QQuickWindow *, QQuickItem *view) {
        QObject *c = objectProperty(view, "controller");
        c->setProperty("program", u"__custom__"_s);
        c->setProperty("ownProgram", u"Krita"_s);
        c->setProperty("size", QVariant::fromValue(SetupAnswer::Size::Small));
        // A blueprint that is no object: the page says so in the learner's words.
        QMetaObject::invokeMethod(c, "create");
        return QTest::qWaitFor([c] { return !c->property("error").toString().isEmpty(); }, 30000);
    };
    const auto buildBusy = [](QQuickWindow *, QQuickItem *view) {
        QMetaObject::invokeMethod(objectProperty(view, "controller"), "create");
        return waitShown(view, u"busyView"_s);
    };

    const QString buildPage =
        viewItem(u"BuildSetupPage"_s, u"focus: true; topic: \"ein Horror-Spiel\""_s);
    const QList<Shot> scenes = {
        {u"setup-loading"_s, setup(u"Langsam"_s), {}, until(u"loadingView"_s)},
        {u"setup-error"_s, setup(u"Kaputt"_s), {}, until(u"errorView"_s)},
        {u"setup-program"_s, setup(u"ue5"_s), {}, answered},
        {u"setup-areas"_s, setup(u"ue5"_s), {}, scrolled},
        {u"setup-language"_s, setup(u"Koptisch"_s), {}, until(u"betaNotice"_s)},
        {u"setup-choice"_s, setup(u"ue5"_s), {}, asked},
        {u"setup-building"_s, setup(u"ue5"_s), {}, building},
        {u"build-setup"_s, buildPage, {}, {}},
        {u"build-error"_s, buildPage, {}, buildError},
        {u"build-busy"_s, buildPage, {}, buildBusy},
        {u"topic-start"_s, viewItem(u"TopicStartPage"_s, u"focus: true"_s), {}, {}},
    };
    return shots.shoot(*session.state, inBothPalettes({u"de"_s, u"ar"_s}), scenes);
}
