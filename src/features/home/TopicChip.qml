import QtQuick
import Morvik.Ui

// A recently learned topic; a play icon when its course still exists.
Rectangle {
    id: root

    property string text
    property bool hasCourse: false

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: 17
    color: AppColors.glassFill
    border.width: 1
    border.color: AppColors.glassBorder

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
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
            font.pixelSize: 13
        }
    }
}
