import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects
import Morvik.Lessons

// The lesson of a course block: "building" while Morvik writes it, then the player; when the
// player is left the block is done and this page closes. A lesson that could not be built says
// so and offers the way back.
Item {
    id: root

    required property NodeTaskController task
    readonly property alias controller: controller

    LessonTaskController {
        id: controller
        texts: Texts
        task: root.task
        lessons: AppState.lessons
        learner: AppState.learner
        onPlayerRequested: (lesson, title) => {
            const player = Nav.push(Routes.LessonPlayer,
                                    { lesson: lesson, title: title })
            if (player)
                player.StackView.removed.connect(controller.playerClosed)
        }
    }

    Component.onCompleted: Qt.callLater(controller.start)

    Column {
        objectName: "building"
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        visible: !controller.failed
        spacing: AppTheme.spacingL

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            color: AppColors.accent
            strokeWidth: 2.6
        }
        AppText {
            objectName: "buildingText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.t("buildingLesson")
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.subtitleSize
        }
    }

    ColumnLayout {
        objectName: "failed"
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        visible: controller.failed
        spacing: AppTheme.spacingL

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 44
            source: "qrc:/icons/warning.svg"
            color: AppColors.danger
        }
        AppText {
            objectName: "failedText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.t("lessonBuildFailed")
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodyLargeSize
            font.bold: true
        }
        OutlinedButton {
            objectName: "back"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingXxs
            text: Texts.t("back")
            focus: visible
            onClicked: Nav.pop()
        }
    }
}
