// A developer's tool, not a test: shows the ask panel with a conversation, the guide sheet with
// steps, a module frame and the session-complete page with a real application state over a
// started backend (its AI provider scripted), and saves a screenshot of each in both palettes,
// in German and Arabic, and once in English.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-assistant-shots.
#include "../support/scripted_provider.h"
#include "app_theme.h"
#include "guide_steps_model.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "session_complete_controller.h"
#include "session_samples.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// A module page's stand-in content, so that the frame has something to hold.
const QString kModule =
    u"ModuleScaffold { objectName: \"view\"; anchors.fill: parent; title: "
    u"Texts.t(\"aiAssistant\"); "
    u"icon: \"qrc:/icons/book.svg\"; color: \"#3FA7D6\"; context: \"Blender\"\n"
    u"  Column { width: parent.width; spacing: 14\n"
    u"    Repeater { model: 3\n"
    u"      GlassCard { width: parent.width; height: 110\n"
    u"        Text { text: Texts.t(\"askIntro\"); width: parent.width; wrapMode: Text.Wrap;\n"
    u"               color: AppColors.textSecondary; font.family: AppTheme.fontFamily;\n"
    u"               font.pixelSize: 15 } } } } }"_s;

} // namespace

// Ends with 2 if the environment gives no usable settings, with 1 if the provider, the backend or
// the sign-up fails, and otherwise with what the shoot returns. The order of the locals matters:
// they are destroyed in reverse, so the session goes before the backend it uses, and the backend
// before the provider.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.imports = {u"QtQuick"_s,      u"QtQuick.Controls"_s, u"Morvik.Ui"_s,
                     u"Morvik.State"_s, u"Morvik.Assistant"_s, u"Morvik.Session"_s};
    shots.url = QUrl(u"qrc:/shots/Scene.qml"_s);
    shots.settleMs = 2000; // entrances and counters settle

    AppTheme::use(false);
    ScriptedProvider provider;
    // Has to come before the settings are built, as they carry the provider's base URL into the
    // backend.
    if (!provider.listen())
        return 1;
    // The two AI entries must be in the map before the backend is constructed from it; they point
    // its AI requests at the scripted provider instead of a real service.
    QVariantMap settings = roomyBackendSettings();
    settings.insert(u"ai/base_url"_s, provider.baseUrl());
    settings.insert(u"ai/api_key"_s, u"k"_s);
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
    // The instance is a plain pointer into `session`, which keeps the ownership, so `session` has
    // to live until the last scene has been shot.
    AppState::setInstance(session.state.get());

    // Queues three replies and then asks three questions, so the replies must stand in the order
    // of the questions. The last one is an error 500, which leaves the conversation with two
    // answers and one failed request. A run uses up what it queued, so the scene can be repeated
    // for the next palette or language.
    const auto askScene = [&provider](QQuickWindow *, QQuickItem *view) {
        QObject *c = objectProperty(view, "controller");
        provider.enqueue(ScriptedProvider::chat(
            u"Ein Gerundium ist ein Verb, das wie ein Nomen benutzt wird: \"Swimming is fun.\""_s));
        provider.enqueue(ScriptedProvider::chat(
            u"1. Nimm den Preis.\n2. Teile durch 100.\n3. Multipliziere mit 19."_s));
        provider.enqueue(ScriptedProvider::error(500, u"down"_s));
        for (const QString &q : {u"Was ist ein Gerundium?"_s, u"Wie rechne ich 19 % MwSt. aus?"_s,
                                 u"Und rückwärts?"_s}) {
            // Property and method are reached by name through the meta-object; a renamed one still
            // compiles here, so change both sides together.
            c->setProperty("input", q);
            QMetaObject::invokeMethod(c, "send");
            // Waits for the answer before the next question goes out, which keeps question and
            // queued reply paired. The condition is tested at once, so `send` has to raise `busy`
            // before it returns. Still being busy after ten seconds fails the scene.
            if (!QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 10000))
                return false;
        }
        return true;
    };
    // Writes the steps straight into the sheet's model, so this scene asks the AI provider for
    // nothing and needs no queued reply.
    const auto sheetScene = [](QQuickWindow *, QQuickItem *view) {
        QObject *sheet = objectProperty(findItem(view, u"assistant"_s), "sheet");
        QMetaObject::invokeMethod(sheet, "open");
        if (!QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }, 5000))
            return false;
        QObject *c = objectProperty(sheet, "controller");
        c->setProperty("input", u"Zeig mir, wie ich in Blender ein Licht platziere"_s);
        auto *steps = qobject_cast<GuideStepsModel *>(objectProperty(c, "steps"));
        // The flag is true for the first two of the five steps and false for the other three, so
        // one picture covers both states.
        steps->setSteps(
            {{u"Szene öffnen"_s, u"Öffne deine Szene und wechsle in den Layout-Tab."_s, true},
             {u"Licht hinzufügen"_s, u"Drück Umschalt+A und wähle Licht > Punkt."_s, true},
             {u"Licht platzieren"_s,
              u"Drück G und zieh das Licht über dein Objekt, dann Z für die Höhe."_s, false},
             {u"Stärke einstellen"_s, u"Stell im Eigenschaften-Panel die Leistung auf 1000 W."_s,
              false},
             {u"Probe rendern"_s, u"Drück F12 und sieh dir das Ergebnis an."_s, false}});
        return true;
    };
    // Hands the page a made-up result instead of playing a session: 9 right and 1 wrong make ten
    // answers, and level-up, goal, freeze and badges are all set so that one picture holds them
    // together.
    const auto sessionScene = [](QQuickWindow *, QQuickItem *view) {
        QObject *c = objectProperty(view, "controller");
        qobject_cast<SessionCompleteController *>(c)->setOutcome(sessionSample(
            (QVariantMap{{u"right"_s, 9},
                         {u"wrong"_s, 1},
                         {u"xpGained"_s, 92},
                         {u"level"_s, 3},
                         {u"levelUp"_s, true},
                         {u"streak"_s, 6},
                         {u"goalReached"_s, true},
                         {u"freezeUsed"_s, true},
                         {u"badges"_s, QStringList{u"first_session"_s, u"marathon"_s}}})));
        return true;
    };

    // The name `view` sits on the panel, not on the outer Item, because askScene reads
    // `controller` from the item it is given.
    const QString askPanel =
        u"Item { anchors.fill: parent; ParticleBackground { anchors.fill: parent }\n"
        u"  AskPanel { objectName: \"view\"; width: 360; anchors.right: parent.right;\n"
        u"             anchors.top: parent.top; anchors.bottom: parent.bottom } }"_s;
    // A shot is a name, its QML, a window size and a preparing step. The size is left empty
    // throughout, and scenes without a preparing step are shown as they load.
    const QList<Shot> scenes = {
        {u"ask"_s, askPanel, {}, askScene},
        {u"ask-empty"_s, askPanel, {}, {}},
        {u"scaffold"_s, kModule, {}, {}},
        {u"sheet"_s, kModule, {}, sheetScene},
        {u"session"_s, viewItem(u"SessionCompletePage"_s), {}, sessionScene},
        {u"session-end"_s,
         viewItem(u"SessionCompletePage"_s),
         {},
         [sessionScene](QQuickWindow *window, QQuickItem *view) {
             // The result can be dropped, since sessionScene returns true on every path.
             sessionScene(window, view);
             // Lets the event loop run so that the page can lay out the new outcome; contentHeight
             // read before that could still be the old one.
             QTest::qWait(100);
             QQuickItem *scroll = findItem(view, u"scroll"_s);
             // Scrolls to the very end: content 1500 high in a view of 900 gives a contentY of
             // 600.
             scroll->setProperty("contentY",
                                 scroll->property("contentHeight").toDouble() - scroll->height());
             return true;
         }},
    };

    // German and Arabic in two palettes and English in one make five variants, so the six scenes
    // give 30 pictures when no name filter is set.
    return shots.shoot(*session.state,
                       {{u"de"_s, {false, true}}, {u"ar"_s, {false, true}}, {u"en"_s, {false}}},
                       scenes);
}
