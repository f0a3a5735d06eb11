import QtQuick
import Morvik.Ui

// Shown while the learner's profile loads.
ParticleBackground {
    Spinner {
        anchors.centerIn: parent
        width: 40
        height: 40
        strokeWidth: 3.5
        color: AppColors.accent
    }
}
