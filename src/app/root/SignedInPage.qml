import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// The signed-in state until the home shell exists: who is signed in, and the way out.
ParticleBackground {
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 48)
        spacing: 18

        MorvikMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
        }
        GradientText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: AppState.tr("hey", { name: AppState.profileName })
            font: AppTheme.headlineMedium
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: AppState.profileEmail
            color: AppColors.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        GlowButton {
            Layout.alignment: Qt.AlignHCenter
            text: AppState.t("logout")
            tapAction: () => AppState.signOut()
        }
    }
}
