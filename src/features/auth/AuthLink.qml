import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A text link in the light accent colour.
AbstractButton {
    id: root

    property int alignment: Text.AlignHCenter

    padding: 4
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Text {
        text: root.text
        wrapMode: Text.Wrap
        horizontalAlignment: root.alignment
        color: AppColors.accentLight
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.underline: root.hovered
    }

    background: Rectangle {
        radius: 6
        color: "transparent"
        border.width: root.visualFocus ? 1.4 : 0
        border.color: AppColors.accent
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
