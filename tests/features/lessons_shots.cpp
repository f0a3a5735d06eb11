// For looking at the lesson player on its plan and each kind of screen, the block task while
// building and after a failure, and the learn-anything page; not run by CTest.
//   MORVIK_SHOTS_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x900x24" morvik-lessons-shots
#include "lesson_scenes.h"
#include "morvik_qml_plugins.h"
#include "state_over_backend.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ShotRunner runner;
    if (!runner.readEnvironment())
        return 2;
    runner.readSize();
    runner.imports = {u"QtQuick"_s,         u"Morvik.Ui"_s,      u"Morvik.State"_s,
                      u"Morvik.Projects"_s, u"Morvik.Lessons"_s, u"Morvik.LearnAnything"_s};
    runner.url = QUrl(u"qrc:/shots/LessonsScene.qml"_s);

    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    provider.setResponder(&LessonScenes::reply);
    Backend backend(providerBackendSettings(provider.baseUrl()));
    if (!backend.start())
        return 1;
    StateOverBackend session(backend);
    if (!session.signUp(u"lesson-shots@example.org"_s))
        return 1;
    run(session.state->learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
    const QString projectId = LessonScenes::storeCourse(*session.state);
    ImageScenes::World pictures;
    if (!LessonScenes::startPictures(pictures, *session.state))
        return 1;
    AppState::setInstance(session.state.get());
    return runner.shoot(*session.state, inBothPalettes({u"de"_s, u"ar"_s}),
                        LessonScenes::all(projectId));
}
