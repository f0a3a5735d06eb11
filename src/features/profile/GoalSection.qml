import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// The daily goal picker: four rows, the current goal marked.
Column {
    id: root

    required property ProfileController controller
    property alias firstItem: header.backButton

    spacing: AppTheme.spacingM

    SectionHeader {
        id: header
        width: root.width
        title: Texts.t("dailyGoal")
        onBackRequested: root.controller.back()
    }

    Repeater {
        model: root.controller.goals

        AppButton {
            id: row
            required property var modelData
            objectName: "goal-" + modelData.value
            Accessible.name: modelData.label + ", " + modelData.points
            Accessible.checkable: true
            Accessible.checked: modelData.selected
            width: root.width
            implicitHeight: 62
            leftPadding: AppTheme.spacingXl
            rightPadding: AppTheme.spacingXl
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            onClicked: root.controller.chooseGoal(modelData.value)
            Keys.onReturnPressed: row.clicked()
            Keys.onEnterPressed: row.clicked()

            readonly property bool selected: modelData.selected

            background: Rectangle {
                radius: AppTheme.radiusMl
                color: row.selected
                       ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.12)
                       : row.hovered ? AppColors.surfaceHigh : AppColors.glassFill
                border.width: row.visualFocus ? 2 : 1
                border.color: row.visualFocus ? AppColors.textPrimary
                            : row.selected
                              ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.45)
                              : AppColors.glassBorder
                Behavior on color { ColorAnimation { duration: 160 } }
                Behavior on border.color { ColorAnimation { duration: 160 } }
            }

            contentItem: RowLayout {
                spacing: AppTheme.spacingMl

                Rectangle {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    radius: 11
                    color: "transparent"
                    border.width: 2
                    border.color: row.selected ? AppColors.accent : AppColors.textMuted
                    Behavior on border.color { ColorAnimation { duration: 160 } }

                    Rectangle {
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        radius: AppTheme.radiusXs
                        color: AppColors.accent
                        scale: row.selected ? 1 : 0
                        Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: row.modelData.label
                    elide: Text.ElideRight
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.DemiBold
                }
                AppText {
                    text: row.modelData.points
                    color: row.selected ? AppColors.accentLight : AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                    font.weight: Font.DemiBold
                    Behavior on color { ColorAnimation { duration: 160 } }
                }
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
