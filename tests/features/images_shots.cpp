// For looking at the picture view: a photograph, a diagram, the runner's lower box after two
// candidates failed, a wide panorama and the search still running; not run by CTest.
//   MORVIK_SHOTS_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x900x24" morvik-images-shots
#include "image_scenes.h"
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
    runner.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Images"_s};
    runner.url = QUrl(u"qrc:/shots/ImagesScene.qml"_s);

    ImageScenes::World world;
    if (!world.start())
        return 1;
    Backend backend(roomyBackendSettings());
    if (!backend.start())
        return 1;
    StateOverBackend session(backend);
    if (!session.signUp(u"image-shots@example.org"_s))
        return 1;
    session.state->images()->setBaseUrl(QUrl(world.commons.baseUrl()));
    AppState::setInstance(session.state.get());
    return runner.shoot(*session.state, inBothPalettes({u"de"_s, u"ar"_s}), ImageScenes::all());
}
