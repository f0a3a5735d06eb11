import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A dialog's secondary button (plain text) or, with `danger`, its destructive one.
AppButton {
    id: root

    property bool danger: false
    property bool loading: false

    implicitHeight: 46
    implicitWidth: Math.max(88, contentItem.implicitWidth + leftPadding + rightPadding)
    leftPadding: 18
    rightPadding: 18
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    enabled: !root.loading
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: 12
        color: root.danger ? AppColors.danger
                           : root.hovered ? AppColors.surfaceHigh : "transparent"
        opacity: root.danger && root.hovered ? 0.9 : 1
        border.width: root.visualFocus ? 2 : 0
        border.color: AppColors.textPrimary
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        AppText {
            id: label
            anchors.centerIn: parent
            visible: !root.loading
            text: root.text
            color: root.danger ? "#ffffff" : AppColors.textSecondary
            font.pixelSize: 15
            font.bold: true
        }
        Spinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.loading
            color: root.danger ? "#ffffff" : AppColors.accent
            strokeWidth: 2.2
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
