import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// Today's points against the goal, and the level with its bar.
GlassCard {
    id: root

    property var controller

    glow: controller.goalReached
    padding: AppTheme.spacingXl

    RowLayout {
        width: root.width - 2 * root.padding
        spacing: AppTheme.spacingXl

        ProgressRing {
            objectName: "goalRing"
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            strokeWidth: 7
            value: root.controller.goalProgress

            AppIcon {
                anchors.centerIn: parent
                source: root.controller.goalReached ? "qrc:/icons/check.svg" : "qrc:/icons/bolt.svg"
                sourceSize: Qt.size(24, 24)
                color: root.controller.goalReached ? AppColors.success : AppColors.accentLight
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXxs

            AppText {
                text: root.controller.goalTitle
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
            AppText {
                objectName: "goalFigure"
                text: root.controller.goalFigure
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.titleLargeSize
                font.weight: Font.ExtraBold
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingSm

                AppText {
                    text: root.controller.levelLabel
                    color: AppColors.accentLight
                    font.pixelSize: AppTheme.labelSize
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: track
                    Layout.fillWidth: true
                    height: 6
                    radius: 3
                    color: AppColors.surfaceHigh

                    Rectangle {
                        id: fill
                        height: parent.height
                        radius: 3
                        color: AppColors.accent
                        width: 0
                        // Grows from empty when shown, and to each new value after.
                        Component.onCompleted: width = Qt.binding(() => track.width * root.controller.levelProgress)
                        Behavior on width { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
                        anchors.left: parent.left
                    }
                }
                AppText {
                    text: root.controller.levelFigure
                    color: AppColors.textMuted
                    font.pixelSize: AppTheme.captionSmallSize
                }
            }
        }
    }
}
