import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// A block of a program, coding or build course: done at the learner's own screen, with the
// live guide watching when the app has it, or marked done by hand.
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
                    source: root.task.isBuild ? "qrc:/icons/construction.svg"
                                              : "qrc:/icons/screen-share.svg"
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
                Layout.fillWidth: true
                visible: root.task.goal.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: root.task.goal
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.subtitleSize
            }

            Rectangle {
                objectName: "doneWhen"
                Layout.fillWidth: true
                visible: root.task.isBuild && root.task.check.length > 0
                implicitHeight: checkRow.implicitHeight + 28
                radius: AppTheme.radiusMl
                color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
                border.width: 1
                border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.4)
                RowLayout {
                    id: checkRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: AppTheme.spacingMl
                    spacing: AppTheme.spacingM
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        size: 20
                        source: "qrc:/icons/flag.svg"
                        color: AppColors.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingXxxs
                        AppText {
                            Layout.fillWidth: true
                            text: Texts.t("doneWhenLabel")
                            color: AppColors.accent
                            font.pixelSize: AppTheme.labelSize
                            font.bold: true
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: root.task.check
                            wrapMode: Text.Wrap
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }
            }

            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Texts.t(root.task.isBuild ? "liveGuideBuildIntro" : "liveGuideLearnIntro")
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
            }

            GlowButton {
                objectName: "begin"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                // The live guide joins the app later; until then the block is done by hand.
                visible: root.task.guidePage.length > 0
                text: Texts.t("begin")
                iconSource: "qrc:/icons/play.svg"
                mirrorIcon: true
                tapAction: () => {
                    const guide = Nav.push(root.task.guidePage, {
                        programName: root.task.topic, goal: root.task.guideGoal,
                        learned: root.task.learned })
                    if (guide && guide.succeeded)
                        guide.succeeded.connect(root.task.markDone)
                }
            }
            OutlinedButton {
                objectName: "markDone"
                Layout.fillWidth: true
                text: Texts.t("markAsDone")
                onClicked: root.task.markDone()
            }
        }
    }
}
