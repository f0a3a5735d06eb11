import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// A list with nothing in it yet: an icon and a line saying so, in a quiet frame.
Rectangle {
    id: root

    property url iconSource: "qrc:/icons/list.svg"
    property string text
    property color textColor: AppColors.textSecondary
    property color frameColor: AppColors.glassBorder

    implicitHeight: row.implicitHeight + 40
    radius: AppTheme.radiusL
    color: "transparent"
    border.width: 1
    border.color: root.frameColor

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: AppTheme.spacingXxl
        spacing: AppTheme.spacingMl

        AppIcon {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            size: 26
            source: root.iconSource
            color: AppColors.textMuted
        }
        AppText {
            objectName: "emptyText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.text
            color: root.textColor
            font.pixelSize: AppTheme.bodySize
        }
    }
}
