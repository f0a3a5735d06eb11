import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// A block whose task page is not part of the app yet: its title and goal, and marking it
// done by hand. Never a made-up lesson.
Item {
    id: root

    required property NodeTaskController task

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 18
            width: Math.min(flick.width - 40, Responsive.contentMaxWidth(root.width))
            spacing: AppTheme.spacingL

            IconButton {
                objectName: "back"
                focus: true
                name: Texts.t("back")
                showTip: false
                iconSource: "qrc:/icons/arrow-back.svg"
                mirrorIcon: true
                onClicked: Nav.pop()
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingM
                implicitWidth: 88
                implicitHeight: 88
                radius: 26
                color: AppColors.iconTile
                border.width: 1
                border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.35)
                AppIcon {
                    anchors.centerIn: parent
                    size: 44
                    source: "qrc:/icons/book.svg"
                    color: AppColors.accentLight
                }
            }
            Heading {
                objectName: "title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.task.title
                font.pixelSize: AppTheme.headlineSmallSize
                font.weight: Font.ExtraBold
            }
            AppText {
                objectName: "goal"
                Layout.fillWidth: true
                visible: root.task.goal.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: root.task.goal
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.subtitleSize
            }
            OutlinedButton {
                objectName: "markDone"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingM
                text: Texts.t("markAsDone")
                onClicked: root.task.markDone()
            }
        }
    }
}
