import QtQuick
import QtQuick.Controls
import Morvik.Ui

// The primary button. It acts only with a `tapAction` and while not `loading`.
AbstractButton {
    id: root

    property var tapAction: null
    property bool loading: false
    property bool expand: false
    property bool mirrorIcon: false
    property color color: AppColors.accent

    enabled: root.tapAction !== null && !root.loading
    opacity: root.tapAction !== null ? 1.0 : 0.5
    implicitHeight: 52
    implicitWidth: Math.max(52, contentItem.implicitWidth + leftPadding + rightPadding)
    width: root.expand && parent ? parent.width : implicitWidth
    leftPadding: 24
    rightPadding: 24
    focusPolicy: Qt.StrongFocus
    scale: root.pressed && root.enabled ? 0.98 : 1.0

    Behavior on scale { NumberAnimation { duration: 90 } }

    onClicked: {
        if (root.tapAction !== null && !root.loading)
            root.tapAction()
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: 12
        color: root.color
        border.width: root.visualFocus ? 2 : 0
        border.color: AppColors.textPrimary
    }

    contentItem: Item {
        implicitWidth: root.loading ? 20 : row.implicitWidth
        implicitHeight: 20

        Spinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.loading
            color: AppColors.onAccent
            strokeWidth: 2.2
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !root.loading

            Image {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.icon.source.toString() !== ""
                source: root.icon.source
                sourceSize: Qt.size(20, 20)
                width: 20
                height: 20
                // Directional icons (send, arrows) point the reading way.
                mirror: root.mirrorIcon && root.LayoutMirroring.enabled
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: AppColors.onAccent
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
}
