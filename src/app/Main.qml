import QtQuick
import QtQuick.Controls
import Morvik.Ui

// The window; until the signed-in views exist it shows the start-up splash.
ApplicationWindow {
    id: root

    width: 1200
    height: 800
    visible: true
    title: "morvik_learning"
    color: AppColors.bgDarkest

    ParticleBackground {
        anchors.fill: parent

        MorphingLoader {
            anchors.centerIn: parent
            width: 72
            height: 72
        }
    }
}
