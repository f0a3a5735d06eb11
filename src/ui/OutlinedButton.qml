import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A secondary button: a border, no fill.
AppButton {
    id: root

    implicitHeight: 54
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingL
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5
    scale: root.pressed ? 0.98 : 1.0
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Behavior on scale { NumberAnimation { duration: 90 } }

    background: Rectangle {
        radius: AppTheme.radiusM
        color: root.hovered ? AppColors.surfaceHigh : "transparent"
        border.width: root.visualFocus ? 2 : 1.4
        border.color: root.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
    }

    contentItem: AppText {
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: AppColors.textPrimary
        font.pixelSize: AppTheme.subtitleSize
        font.bold: true
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
