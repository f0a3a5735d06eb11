import QtQuick
import Morvik.Ui

// A recently learned topic; a play icon when its course still exists.
Rectangle {
    id: root

    property string text
    property bool hasCourse: false

    signal opened

    // Only a topic whose course still exists opens it.
    activeFocusOnTab: root.hasCourse
    Keys.onReturnPressed: if (root.hasCourse) root.opened()
    Keys.onEnterPressed: if (root.hasCourse) root.opened()
    Keys.onSpacePressed: if (root.hasCourse) root.opened()
    Accessible.role: root.hasCourse ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.text
    Accessible.onPressAction: if (root.hasCourse) root.opened()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: 17
    color: AppColors.glassFill
    border.width: root.activeFocus ? 2 : 1
    border.color: root.activeFocus ? AppColors.accent : AppColors.glassBorder

    TapHandler {
        enabled: root.hasCourse
        onTapped: root.opened()
    }
    HoverHandler {
        enabled: root.hasCourse
        cursorShape: Qt.PointingHandCursor
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.spacingXs
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            source: root.hasCourse ? "qrc:/icons/play.svg" : "qrc:/icons/history.svg"
            sourceSize: Qt.size(16, 16)
            color: root.hasCourse ? AppColors.accentLight : AppColors.textMuted
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.labelSize
        }
    }
}
