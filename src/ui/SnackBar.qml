import QtQuick
import Morvik.Ui

// A short floating notice at the bottom of its parent. Call show(text).
Item {
    id: root

    property int duration: 4000

    function show(message) {
        label.text = message
        hideTimer.restart()
        root.shown = true
    }

    property bool shown: false

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: AppTheme.spacingL
    height: card.height
    z: 1000

    Rectangle {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, label.implicitWidth + 40)
        height: label.implicitHeight + 28
        radius: AppTheme.snackRadius
        color: AppColors.snackBackground
        border.width: 1
        border.color: AppColors.glassBorder
        opacity: root.shown ? 1 : 0
        visible: opacity > 0
        transform: Translate { y: root.shown ? 0 : 16; Behavior on y { NumberAnimation { duration: 180 } } }

        Behavior on opacity { NumberAnimation { duration: 180 } }

        AppText {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 40)
            wrapMode: Text.Wrap
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodySize
        }
    }

    Timer {
        id: hideTimer
        interval: root.duration
        onTriggered: root.shown = false
    }
}
