import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A small action written as accent text ("Alle", "Keine", a separate course).
AppButton {
    id: root

    property color color: AppColors.accentLight
    property int pixelSize: AppTheme.labelSize

    leftPadding: AppTheme.spacingSm
    rightPadding: AppTheme.spacingSm
    topPadding: AppTheme.spacingXs
    bottomPadding: AppTheme.spacingXs
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    background: Rectangle {
        radius: AppTheme.radiusS
        color: root.hovered ? Qt.rgba(root.color.r, root.color.g, root.color.b, 0.12) : "transparent"
        border.width: root.visualFocus ? 1.4 : 0
        border.color: AppColors.accent
    }
    contentItem: AppText {
        text: root.text
        wrapMode: Text.Wrap
        color: root.color
        font.pixelSize: root.pixelSize
        font.weight: Font.Bold
        Accessible.ignored: true
    }
    HoverHandler {
        cursorShape: AppTheme.handCursor
    }
}
