// For looking at the exercise runner: every exercise type before and after the answer, right
// and wrong, the retry round's counter, the leave dialog, and the dashboard's review card;
// not run by CTest.
//   MORVIK_SHOTS_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x900x24" morvik-practice-shots
#include "../support/scripted_provider.h"
#include "image_scenes.h"
#include "morvik_qml_plugins.h"
#include "practice_scenes.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ShotRunner runner;
    if (!runner.readEnvironment())
        return 2;
    runner.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Home"_s,
                      u"Morvik.Practice"_s};
    runner.url = QUrl(u"qrc:/shots/PracticeScene.qml"_s);
    runner.size = QSize(1024, 900);

    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    // The judge refuses what the local check refused.
    provider.setResponder(
        [](const ProviderRequest &) { return ScriptedProvider::chat(u"{\"correct\":false}"_s); });
    Backend backend(providerBackendSettings(provider.baseUrl()));
    if (!backend.start())
        return 1;
    StateOverBackend session(backend);
    if (!session.signUp(u"practice-shots@example.org"_s))
        return 1;
    run(session.state->learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
    // Three mistakes of an earlier session, due today, for the review card.
    SessionResult earlier;
    earlier.completed = true;
    for (const Exercise &e : PracticeSamples::list(u"mc gap sentence"_s))
        earlier.results.append({e, false});
    run(session.state->learner()->finishSession(earlier));
    AppState::setInstance(session.state.get());

    // Pictures for search terms from a stand-in of the picture service.
    ImageScenes::World commons;
    if (!commons.start())
        return 1;
    session.state->images()->setBaseUrl(QUrl(commons.commons.baseUrl()));
    QTemporaryDir pictures;
    QList<Shot> scenes =
        PracticeScenes::all(PracticeSamples::pictureFiles(pictures.path()), ImageScenes::kDiagram);
    // A picture that cannot be loaded shows the no-picture sign.
    QStringList broken = PracticeSamples::pictureFiles(pictures.path());
    broken[3] = QUrl::fromLocalFile(pictures.filePath(u"missing.png"_s)).toString();
    scenes.append(PracticeScenes::scene(u"picture-missing"_s,
                                        PracticeSamples::pictureExercise(broken),
                                        PracticeScenes::Step::fresh));
    ExerciseRunnerController::seedRandom(3);
    scenes.append({u"review-card"_s, viewItem(u"DashboardPage"_s), QSize(1024, 700), {}});
    return runner.shoot(*session.state, inBothPalettes({u"de"_s, u"ar"_s}), scenes);
}
