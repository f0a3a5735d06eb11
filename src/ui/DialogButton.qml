import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A dialog's answer. With a `fill` colour it is the answer the dialog is about (confirm,
// delete); without one it is the quiet choice beside it, `outlined` when it is an equal
// alternative rather than a way out. While `loading` a spinner stands in for the text and the
// button takes no clicks.
AppButton {
    id: root

    property color fill: "transparent"
    property bool outlined: false
    property bool loading: false
    property real minimumWidth: 0
    property color textColor: root.fill.a > 0 ? AppColors.onAccent
                                              : root.outlined ? AppColors.textPrimary
                                                              : AppColors.textSecondary

    implicitHeight: 46
    implicitWidth: Math.max(root.minimumWidth,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    leftPadding: AppTheme.spacingXl
    rightPadding: AppTheme.spacingXl
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    enabled: !root.loading
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: AppTheme.radiusM
        color: root.fill.a > 0 ? root.fill : root.hovered ? AppColors.surfaceHigh : "transparent"
        opacity: root.fill.a > 0 && root.hovered ? 0.9 : 1
        border.width: root.visualFocus ? 2 : root.outlined ? 1 : 0
        border.color: root.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        AppText {
            id: label
            anchors.centerIn: parent
            visible: !root.loading
            text: root.text
            color: root.textColor
            font.pixelSize: AppTheme.subtitleSize
            font.bold: true
            Accessible.ignored: true
        }
        Spinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.loading
            color: root.fill.a > 0 ? root.textColor : AppColors.accent
            strokeWidth: 2.2
        }
    }

    HoverHandler {
        cursorShape: AppTheme.handCursor
    }
}
