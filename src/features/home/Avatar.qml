import QtQuick
import Morvik.Ui

// The learner's initial in an accent circle; a tap opens the profile.
Item {
    id: root

    property string letter: "M"
    signal tapped

    implicitWidth: 46
    implicitHeight: 46
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: letter

    BoxShadow {
        anchors.fill: parent
        anchors.margins: -margin
        radius: width / 2
        shadows: AppColors.raisedShadows
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        gradient: Gradient {
            GradientStop { position: 0; color: AppColors.accentGradientStart }
            GradientStop { position: 1; color: Qt.darker(AppColors.accentGradientEnd, 1.25) }
        }
        border.width: 2
        border.color: root.activeFocus ? AppColors.textPrimary : AppColors.accent

        AppText {
            anchors.centerIn: parent
            text: root.letter
            color: "white"
            font.pixelSize: AppTheme.titleSize
            font.weight: Font.ExtraBold
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    Keys.onReturnPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()
}
