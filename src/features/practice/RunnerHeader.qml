import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// The runner's top bar: the way out, the session's title, the progress and "N / M".
Item {
    id: root

    required property ExerciseRunnerController controller

    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: AppTheme.spacingM
        anchors.rightMargin: AppTheme.spacingXxl
        spacing: AppTheme.spacingM

        IconButton {
            objectName: "close"
            name: Texts.t("close")
            iconSource: "qrc:/icons/close.svg"
            iconColor: AppColors.textSecondary
            focusPolicy: Qt.TabFocus
            onClicked: root.controller.requestLeave()
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXs

            AppText {
                objectName: "title"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.controller.title
                elide: Text.ElideRight
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                font.bold: true
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingM

                Rectangle {
                    id: track
                    objectName: "progress"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 10
                    radius: 5
                    color: AppColors.surfaceHigh
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: root.controller.counter

                    Rectangle {
                        objectName: "progressFill"
                        // Anchored, so it grows from the reading start in either direction.
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        radius: parent.radius
                        width: parent.width * root.controller.progress
                        color: AppColors.accent
                        Behavior on width {
                            NumberAnimation { duration: 320; easing.type: Easing.OutCubic }
                        }
                    }
                }

                AppText {
                    objectName: "counter"
                    text: root.controller.counter
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                    font.bold: true
                }
            }
        }
    }
}
