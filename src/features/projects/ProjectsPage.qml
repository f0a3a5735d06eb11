import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// The learner's home for courses: a greeting, the request box that turns a sentence (or a
// photo) into a course, and the courses with their progress.
FocusScope {
    id: root

    readonly property alias controller: controller
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool mobile: Responsive.isMobile(windowWidth)

    ProjectsController {
        id: controller
        texts: Texts
        learner: AppState.learner
        courses: AppState.courses
        courseAi: AppState.courseAi
        notices: AppState.notices
        onOpenPage: (url, properties) => Nav.push(url, properties)
        onPendingDeleteIdChanged: {
            if (controller.pendingDeleteId.length > 0)
                confirm.open()
            else
                confirm.close()
        }
    }

    // After the first frame: the page shows at once, the courses follow.
    Timer {
        interval: 0
        running: true
        onTriggered: controller.load()
    }

    function openProject(projectId) {
        const target = controller.openTarget(projectId)
        Nav.push(target.url, target.properties)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 18 + (root.mobile ? 110 : 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 18
            width: Math.min(flick.width - 40, Responsive.contentMaxWidth(root.windowWidth))
            spacing: AppTheme.spacingMl

            Heading {
                objectName: "greeting"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                text: controller.greeting
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.headlineMediumSize
                font.weight: Font.ExtraBold
            }
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: Texts.t("whatDoYouWantToLearn")
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodyLargeSize
            }

            PromptComposer {
                id: composer
                objectName: "composer"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXxs
                focus: true
                text: controller.requestText
                images: controller.images
                busy: controller.busy
                canSend: controller.canSend
                hint: Texts.t("whatsYourPlan")
                status: controller.statusLine
                onTextEdited: text => controller.requestText = text
                onSend: {
                    root.forceActiveFocus()
                    controller.send()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingM
                spacing: AppTheme.spacingS
                Heading {
                    text: Texts.t("continueLabel")
                    font.pixelSize: AppTheme.pageTitleSize
                    font.bold: true
                }
                Rectangle {
                    visible: controller.projectCount > 0
                    implicitWidth: countText.implicitWidth + 14
                    implicitHeight: 22
                    radius: 11
                    color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.14)
                    AppText {
                        id: countText
                        anchors.centerIn: parent
                        text: controller.projectCount
                        color: AppColors.accent
                        font.pixelSize: AppTheme.captionSize
                        font.bold: true
                    }
                }
                Item { Layout.fillWidth: true }
            }

            Spinner {
                objectName: "loading"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingM
                width: 28
                height: 28
                visible: !controller.loaded
                color: AppColors.accent
                strokeWidth: 2.4
            }

            ErrorView {
                objectName: "loadFailed"
                Layout.fillWidth: true
                visible: controller.loaded && controller.loadFailed
                text: Texts.t("projectsLoadFailed")
                retryText: Texts.t("retryButton")
                retryAction: () => controller.reload()
            }

            GlassCard {
                objectName: "emptyCard"
                Layout.fillWidth: true
                visible: controller.loaded && !controller.loadFailed && controller.projectCount === 0
                padding: AppTheme.spacingXxxl
                implicitHeight: emptyColumn.implicitHeight + 48
                ColumnLayout {
                    id: emptyColumn
                    width: parent.width
                    spacing: AppTheme.spacingS
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        size: 30
                        source: "qrc:/icons/sparkle.svg"
                        color: AppColors.accentLight
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: Texts.t("noProjects")
                        wrapMode: Text.Wrap
                        color: AppColors.textPrimary
                        font.pixelSize: AppTheme.bodyLargeSize
                        font.bold: true
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: Texts.t("noProjectsSub")
                        wrapMode: Text.Wrap
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }

            Repeater {
                model: controller.projects
                delegate: ProjectCard {
                    objectName: "project"
                    Layout.fillWidth: true
                    title: model.title
                    icon: model.icon
                    kindLabel: model.kindLabel
                    highlighted: model.highlighted
                    progress: model.progress
                    percent: model.percent
                    lastMock: model.lastMock
                    onOpened: root.openProject(model.projectId)
                    onDeleteAsked: controller.askDelete(model.projectId)
                }
            }
        }
    }

    AppDialog {
        id: confirm
        objectName: "confirmDelete"
        title: Texts.t("deleteProject")
        onOpened: deleteButton.forceActiveFocus()
        onClosed: controller.cancelDelete()

        AppText {
            width: confirm.width - confirm.leftPadding - confirm.rightPadding
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: controller.pendingDeleteText
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }

        footer: Item {
            implicitHeight: 78
            Row {
                anchors.right: parent.right
                anchors.rightMargin: AppTheme.spacingXxxl
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.spacingS

                DialogButton {
                    id: cancelButton
                    objectName: "cancel"
                    text: Texts.t("cancel")
                    onClicked: controller.cancelDelete()
                    KeyNavigation.tab: deleteButton
                }
                DialogButton {
                    id: deleteButton
                    objectName: "delete"
                    fill: AppColors.danger
                    textColor: "white"
                    text: Texts.t("delete")
                    onClicked: controller.confirmDelete()
                    KeyNavigation.tab: cancelButton
                }
            }
        }
    }
}
