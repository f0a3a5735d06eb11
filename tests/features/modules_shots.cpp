// For looking at the coding page and the writing coach in each phase, with real code in three
// languages; not run by CTest.
//   MORVIK_SHOTS_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x900x24" morvik-modules-shots
#include "module_scenes.h"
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
    runner.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Coding"_s,
                      u"Morvik.WritingCoach"_s};
    runner.url = QUrl(u"qrc:/shots/ModulesScene.qml"_s);

    ScriptedProvider provider;
    ModuleWorld world;
    if (!provider.listen())
        return 1;
    provider.setResponder([&world](const ProviderRequest &r) { return world.reply(r); });
    QVariantMap settings = providerBackendSettings(provider.baseUrl());
    Backend backend(settings);
    if (!backend.start())
        return 1;
    StateOverBackend session(backend);
    if (!session.signUp(u"module-shots@example.org"_s))
        return 1;
    run(session.state->learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
    AppState::setInstance(session.state.get());
    return runner.shoot(*session.state, inBothPalettes({u"de"_s, u"ar"_s}), ModuleScenes::all());
}
