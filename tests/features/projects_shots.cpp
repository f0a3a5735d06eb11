// A developer's tool, not a test: the course pages (projects page empty, with courses and
// busy; a grouped course with done, current and locked blocks and waiting areas; a build
// project; the vocabulary list; the block task pages) saved as screenshots in both palettes
// and in German, English and Arabic.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-projects-shots.
#include "../support/scripted_provider.h"
#include "app_theme.h"
#include "course_samples.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "routes.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The block task page shows the block itself: this tool links the course pages alone.
    Routes::leaveOut(Routes::LessonTask);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Projects"_s};
    shots.url = QUrl(u"qrc:/shots/ProjectsScene.qml"_s);

    ScriptedProvider provider;
    provider.listen();
    ScriptedProvider::Reply hang;
    hang.hang = true;
    provider.setResponder([hang](const ProviderRequest &) { return hang; });
    QVariantMap settings = providerBackendSettings(provider.baseUrl());
    Backend backend(settings);
    if (!backend.start())
        return 1;
    StateOverBackend empty(backend);
    StateOverBackend session(backend);
    if (!empty.signUp(u"projects-empty@example.org"_s) ||
        !session.signUp(u"projects-shots@example.org"_s))
        return 1;
    for (StateOverBackend *s : {&empty, &session}) {
        run(s->state->learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        run(s->state->courses()->load());
    }
    const CourseSamples samples = CourseSamples::store(*session.state);

    AppState::setInstance(empty.state.get());
    const int first = shots.shoot(*empty.state, inBothPalettes({u"de"_s, u"ar"_s}),
                                  {{u"projects-empty"_s, viewItem(u"ProjectsPage"_s), {}, {}}});
    if (first != 0)
        return first;

    AppState::setInstance(session.state.get());
    const auto page = [](const QString &type, const QString &id, const QString &more = {}) {
        return viewItem(type, u"projectId: \"%1\"%2"_s.arg(id, more));
    };
    const QList<Shot> scenes = {
        {u"projects"_s, viewItem(u"ProjectsPage"_s), {}, {}},
        {u"projects-busy"_s,
         viewItem(u"ProjectsPage"_s),
         {},
         [](QQuickWindow *, QQuickItem *view) {
             QObject *controller = objectProperty(view, "controller");
             controller->setProperty("requestText", u"Ich will Fotografie lernen"_s);
             QMetaObject::invokeMethod(controller, "send");
             return true;
         }},
        {u"project-grouped"_s, page(u"ProjectPage"_s, samples.grouped), {}, {}},
        {u"project-grouped-600"_s, page(u"ProjectPage"_s, samples.grouped), {600, 900}, {}},
        {u"project-build"_s, page(u"ProjectPage"_s, samples.build), {}, {}},
        {u"vocab-list"_s, page(u"VocabListPage"_s, samples.language), {}, {}},
        {u"vocab-empty"_s, page(u"VocabListPage"_s, samples.grouped), {}, {}},
        {u"task-build"_s, page(u"NodeTaskPage"_s, samples.build, u"; nodeId: \"n1\""_s), {}, {}},
        {u"task-block"_s, page(u"NodeTaskPage"_s, samples.grouped, u"; nodeId: \"n3\""_s), {}, {}},
    };
    return shots.shoot(*session.state, inBothPalettes({u"de"_s, u"en"_s, u"ar"_s}), scenes);
}
