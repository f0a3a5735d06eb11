import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Assistant
import Morvik.Attachments
import Morvik.Projects
import Morvik.LearnAnything

// Learn anything: any topic in, one lesson out, with its plan shown before the learner starts
// it. The lesson belongs to no course, so playing it completes nothing.
FocusScope {
    id: root

    readonly property alias controller: controller

    LearnAnythingController {
        id: controller
        texts: Texts
        learner: AppState.learner
        lessons: AppState.lessons
        db: AppState.db
        notices: AppState.notices
        onPlayerRequested: (lesson, title) => Nav.push(Routes.LessonPlayer,
                                                      { lesson: lesson, title: title })
    }

    ModuleScaffold {
        anchors.fill: parent
        title: Texts.t("module1")
        icon: "qrc:/icons/sparkle.svg"
        color: AppColors.accent
        context: controller.assistantContext

        Flickable {
            id: flick
            objectName: "page"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 96
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: flick.width
                spacing: AppTheme.spacingXl

                GlassCard {
                    Layout.fillWidth: true
                    implicitWidth: 0
                    implicitHeight: inputColumn.implicitHeight + 2 * padding
                    padding: AppTheme.spacingXxl

                    ColumnLayout {
                        id: inputColumn
                        width: parent.width
                        spacing: AppTheme.spacingM

                        Heading {
                            Layout.fillWidth: true
                            text: Texts.t("whatDoYouWantToLearn")
                            font.pixelSize: AppTheme.pageTitleSize
                            font.bold: true
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: Texts.t("learnAnythingHint")
                            wrapMode: Text.Wrap
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.bodySize
                        }
                        AppTextField {
                            id: field
                            objectName: "topic"
                            Layout.fillWidth: true
                            focus: true
                            // Room for the search icon at the start of the line.
                            leftPadding: field.LayoutMirroring.enabled ? AppTheme.fieldPadding
                                                                       : AppTheme.fieldPadding + 30
                            rightPadding: field.LayoutMirroring.enabled ? AppTheme.fieldPadding + 30
                                                                        : AppTheme.fieldPadding
                            placeholderText: Texts.t("topicHint")
                            text: controller.topic
                            onTextEdited: controller.topic = text
                            onAccepted: controller.generate()

                            AppIcon {
                                x: field.LayoutMirroring.enabled
                                   ? field.width - AppTheme.fieldPadding - width
                                   : AppTheme.fieldPadding
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                size: 20
                                source: "qrc:/Morvik/LearnAnything/icons/search.svg"
                                color: AppColors.textMuted
                            }
                        }
                        AttachmentBar {
                            objectName: "attachments"
                            Layout.fillWidth: true
                            attachments: controller.attachments
                        }
                        GlowButton {
                            objectName: "create"
                            Layout.alignment: Qt.AlignLeft
                            text: Texts.t("createLessonBtn")
                            iconSource: "qrc:/icons/sparkle.svg"
                            loading: controller.busy
                            tapAction: () => controller.generate()
                        }
                    }
                }

                LoadingView {
                    objectName: "building"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spacingM
                    visible: controller.busy
                    text: Texts.t("buildingLesson")
                }

                ColumnLayout {
                    objectName: "lesson"
                    Layout.fillWidth: true
                    visible: controller.hasLesson
                    spacing: AppTheme.spacingM

                    GradientText {
                        objectName: "lessonTitle"
                        Layout.fillWidth: true
                        text: controller.lessonTitle
                        font: AppTheme.displaySmall
                        Accessible.role: Accessible.Heading
                    }
                    RowLayout {
                        spacing: AppTheme.spacingS
                        AppIcon {
                            size: 18
                            source: "qrc:/Morvik/Lessons/icons/map.svg"
                            color: AppColors.accentLight
                        }
                        AppText {
                            objectName: "screensLabel"
                            text: controller.screensLabel
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                    MindmapView {
                        objectName: "planMap"
                        Layout.fillWidth: true
                        center: controller.center
                        branches: controller.branches
                    }
                    GlowButton {
                        objectName: "start"
                        Layout.fillWidth: true
                        Layout.topMargin: AppTheme.spacingXs
                        text: Texts.t("startLessonBtn")
                        iconSource: "qrc:/icons/play.svg"
                        mirrorIcon: true
                        tapAction: () => controller.startLesson()
                    }
                }
            }
        }
    }
}
