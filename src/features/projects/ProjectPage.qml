import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// One course: its progress, the mind map of folders and blocks, the areas still to build and
// the button to the next block. Opened on top of the shell with the course's `projectId`.
FocusScope {
    id: root

    property string projectId
    readonly property alias controller: controller
    readonly property real windowWidth: Window.width > 0 ? Window.width : width

    ProjectPageController {
        id: controller
        texts: Texts
        courses: AppState.courses
        builder: AppState.builder
        notices: AppState.notices
        projectId: root.projectId
        onOpenPage: (url, properties) => {
            const page = Nav.push(url, properties)
            // The map shows the finished block and the next one as soon as the task closes.
            if (page)
                page.StackView.removed.connect(controller.refresh)
        }
    }

    ParticleBackground {
        anchors.fill: parent
    }

    ListView {
        id: list
        objectName: "mindmap"
        anchors.fill: parent
        anchors.topMargin: 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        readonly property real contentColumn: Math.min(width - 40, Responsive.contentMaxWidth(root.windowWidth))
        readonly property real inset: (width - contentColumn) / 2
        spacing: 0
        model: controller.rows
        reuseItems: true

        header: ColumnLayout {
            x: list.inset
            width: list.contentColumn
            spacing: AppTheme.spacingMl

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXl
                spacing: AppTheme.spacingS
                IconButton {
                    objectName: "back"
                    focus: true
                    name: Texts.t("back")
                    showTip: false
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    onClicked: Nav.pop()
                }
                Heading {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: controller.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    font.pixelSize: AppTheme.pageTitleSize
                    font.weight: Font.ExtraBold
                }
                IconButton {
                    objectName: "vocabButton"
                    visible: controller.showVocabButton
                    name: Texts.t("vocabList")
                    iconSource: "qrc:/icons/cards.svg"
                    onClicked: Nav.push(Routes.VocabListPage,
                                        { projectId: root.projectId })
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: AppTheme.spacingSm
                spacing: AppTheme.spacingS
                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        objectName: "progressText"
                        Layout.fillWidth: true
                        text: controller.progressText
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                    }
                    AppText {
                        text: controller.percentText
                        color: AppColors.accent
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: AppColors.surfaceHigh
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: controller.progressText
                    Rectangle {
                        x: root.LayoutMirroring.enabled ? parent.width - width : 0
                        width: parent.width * controller.progress
                        height: parent.height
                        radius: 3
                        color: AppColors.accent
                    }
                }
            }
        }

        delegate: MindmapRow {
            x: list.inset
            width: list.contentColumn
            onOpened: index => controller.openNode(index)
        }

        footer: ColumnLayout {
            x: list.inset
            width: list.contentColumn
            spacing: AppTheme.spacingL

            Item { implicitHeight: 4 }

            PendingAreaCard {
                objectName: "pendingCard"
                Layout.fillWidth: true
                visible: controller.pendingCount > 0
                count: controller.pendingCount
                moreText: controller.pendingMoreText
                bodyText: controller.pendingBodyText
                buttonText: controller.pendingButtonText
                building: controller.pendingBuilding
                onBuild: controller.buildNextArea()
            }

            GlowButton {
                objectName: "bottomButton"
                Layout.fillWidth: true
                Layout.bottomMargin: AppTheme.spacingXxxl
                visible: controller.found
                text: controller.bottomText
                iconSource: controller.complete ? "qrc:/icons/trophy.svg" : "qrc:/icons/play.svg"
                mirrorIcon: !controller.complete
                tapAction: controller.complete ? () => Nav.pop()
                         : controller.hasNodes ? () => controller.openNext() : null
            }
        }
    }
}
