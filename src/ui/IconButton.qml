import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A round button showing only an icon. `name` is what a screen reader says and the tooltip
// shows, since there is no text to read; its press action does what a click does.
AppButton {
    id: button

    required property string name
    property url iconSource
    property int iconSize: 22
    property color iconColor: AppColors.textPrimary
    property bool mirrorIcon: false
    property bool showTip: true

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1.0 : 0.5
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Accessible.name: button.name
    ToolTip.visible: button.showTip && button.hovered && button.name.length > 0
    ToolTip.delay: 400
    ToolTip.text: button.name

    background: Rectangle {
        radius: width / 2
        color: button.hovered ? AppColors.surfaceHigh : "transparent"
        border.width: button.visualFocus ? 1.4 : 0
        border.color: AppColors.accent
    }
    contentItem: AppIcon {
        size: button.iconSize
        fillMode: Image.Pad
        source: button.iconSource
        color: button.iconColor
        mirror: button.mirrorIcon && button.LayoutMirroring.enabled
    }
    HoverHandler {
        cursorShape: AppTheme.handCursor
    }
}
