import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Assistant

// The assistant button of the module pages: a gently pulsing round sparkle that opens the
// guide sheet, telling it what the page is about.
AppButton {
    id: root

    property string context
    readonly property alias sheet: sheet
    property real pulse: 1.0

    width: 62
    height: 62
    scale: pulse
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: sheet.open()
    Accessible.name: Texts.t("aiAssistant")
    Keys.onReturnPressed: sheet.open()
    Keys.onSpacePressed: sheet.open()
    ToolTip.visible: hovered
    ToolTip.text: Texts.t("aiAssistant")

    SequentialAnimation on pulse {
        loops: Animation.Infinite
        NumberAnimation { from: 0.94; to: 1.08; duration: 1800; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.08; to: 0.94; duration: 1800; easing.type: Easing.InOutQuad }
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            anchors.margins: -margin
            radius: root.width / 2
            shadows: AppColors.raisedShadows
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            border.width: root.visualFocus ? 2 : 0
            border.color: AppColors.textPrimary
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppColors.accentGradientStart }
                GradientStop { position: 1.0; color: AppColors.accentGradientEnd }
            }
        }
    }

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            sourceSize: Qt.size(28, 28)
            source: "qrc:/icons/sparkle.svg"
            color: AppColors.onAccent
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    AssistantSheet {
        id: sheet
        context: root.context
    }
}
