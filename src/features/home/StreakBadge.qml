import QtQuick
import Morvik.Ui

// Days in a row; glows and pulses while today's goal is reached.
GlassCard {
    id: root

    property int streak: 0
    property string label: ""
    property bool reached: false

    glow: reached
    glowColor: AppColors.warning
    padding: AppTheme.spacingM

    Column {
        spacing: AppTheme.spacingXxxs
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spacingXxs
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icons/flame.svg"
                sourceSize: Qt.size(26, 26)
                color: root.reached ? AppColors.warning : AppColors.textMuted
            }
            AppText {
                objectName: "streakNumber"
                anchors.verticalCenter: parent.verticalCenter
                text: root.streak
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.headlineSize
                font.weight: Font.ExtraBold
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.captionSmallSize
        }
    }

    SequentialAnimation on scale {
        id: pulse
        running: root.reached
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.06; duration: 1600; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1.06; to: 1.0; duration: 1600; easing.type: Easing.InOutSine }
        onRunningChanged: if (!running) root.scale = 1.0
    }
}
