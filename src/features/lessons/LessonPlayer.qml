import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects
import Morvik.Practice
import Morvik.Lessons

// Walks the learner through a lesson like a teacher: the plan, then each screen with its
// visual and the typed narration, then the quiz in the runner. Closes after the quiz, at once
// without one, or when the learner leaves with ×.
FocusScope {
    id: root

    /// The lesson to play.
    property lessonValue lesson
    /// The block's title and goal, or the learner's topic.
    property string title
    /// What the narration types by; a test hands in a manual clock.
    property TypingClock narrationClock: null
    readonly property alias controller: controller
    property int shownIndex: 0
    readonly property int frameWidth: Math.min(root.width - 32, Responsive.contentMaxWidth(root.width))

    // Leaves the player, and whatever was opened on top of it, when it is still open.
    function close() {
        const view = root.StackView.view
        if (!view || root.StackView.index < 1)
            return
        view.pop(view.get(root.StackView.index - 1))
    }

    LessonPlayerController {
        id: controller
        texts: Texts
        lesson: root.lesson
        title: root.title
        onPracticeRequested: (exercises, source, title) => {
            Practice.start(exercises, source, title, outcome => root.close())
        }
        onCloseRequested: root.close()
        onPageChanged: {
            root.fillProgress()
            if (controller.index === root.shownIndex)
                return
            root.shownIndex = controller.index
            pages.replace(controller.onPlan ? planPage : screenPage, root.pageProperties())
        }
    }

    // The bar fills from nothing to the page's share whenever the page is built.
    function fillProgress() {
        progressAnimation.stop()
        progressAnimation.to = controller.progress
        progressAnimation.start()
    }

    function pageProperties() {
        return controller.onPlan ? {}
                                 : { screenTitle: controller.screenTitle, screen: controller.screen }
    }

    ParticleBackground {
        anchors.fill: parent
    }

    Item {
        id: frame
        width: root.frameWidth
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        RowLayout {
            id: topRow
            y: 16
            width: parent.width
            spacing: AppTheme.spacingSm

            IconButton {
                objectName: "close"
                name: Texts.t("close")
                showTip: false
                iconSource: "qrc:/icons/close.svg"
                onClicked: Nav.pop()
            }
            AppText {
                objectName: "title"
                Layout.fillWidth: true
                text: controller.lessonTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.titleSmallSize
                font.bold: true
                Accessible.role: Accessible.Heading
            }
            AppText {
                objectName: "counter"
                text: controller.counter
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                font.bold: true
            }
        }

        Rectangle {
            id: track
            objectName: "progress"
            anchors.top: topRow.bottom
            anchors.topMargin: AppTheme.spacingM
            width: parent.width
            height: 6
            radius: 3
            color: AppColors.surfaceHigh
            Accessible.role: Accessible.ProgressBar
            Accessible.name: controller.counter

            Rectangle {
                id: fill
                objectName: "progressFill"
                property real value: 0
                x: root.LayoutMirroring.enabled ? track.width - width : 0
                width: track.width * value
                height: track.height
                radius: 3
                color: AppColors.accent
            }

            NumberAnimation {
                id: progressAnimation
                target: fill
                property: "value"
                from: 0
                duration: 350
                easing.type: Easing.OutCubic
            }
            Component.onCompleted: root.fillProgress()
        }

        StackView {
            id: pages
            objectName: "pages"
            anchors.top: track.bottom
            anchors.topMargin: AppTheme.spacingXl
            anchors.bottom: narrationHolder.top
            anchors.bottomMargin: narrationHolder.height > 0 ? 12 : 0
            width: parent.width
            clip: true
            initialItem: planPage

            // The new page fades in while sliding in from the reading direction's far side; the
            // old one fades out.
            readonly property real slide: (root.LayoutMirroring.enabled ? -0.06 : 0.06) * width
            replaceEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 320 }
                    NumberAnimation {
                        property: "x"; from: pages.slide; to: 0; duration: 320
                        easing.type: Easing.OutCubic
                    }
                }
            }
            replaceExit: Transition {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 320 }
            }
        }

        // The narration of a screen, made anew for each page so that it types from the start.
        Column {
            id: narrationHolder
            anchors.bottom: bottomRow.top
            anchors.bottomMargin: height > 0 ? 12 : 0
            width: parent.width

            Repeater {
                model: controller.onPlan ? [] : [controller.index]

                NarrationBar {
                    objectName: "narration"
                    width: narrationHolder.width
                    text: controller.narration
                    speakText: controller.speakText
                    clock: root.narrationClock
                }
            }
        }

        RowLayout {
            id: bottomRow
            anchors.bottom: parent.bottom
            anchors.bottomMargin: AppTheme.spacingXxl
            width: parent.width
            spacing: AppTheme.spacingM

            OutlinedButton {
                objectName: "back"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 52
                visible: controller.canGoBack
                text: Texts.t("back")
                onClicked: controller.back()
            }
            GlowButton {
                objectName: "next"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                focus: true
                text: controller.nextLabel
                iconSource: controller.nextIcon
                mirrorIcon: controller.index < controller.screenCount
                tapAction: () => controller.next()
            }
        }
    }

    Component {
        id: planPage

        Flickable {
            objectName: "page"
            contentWidth: width
            contentHeight: planColumn.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: planColumn
                width: parent.width
                spacing: AppTheme.spacingS

                RowLayout {
                    spacing: AppTheme.spacingSm
                    AppIcon {
                        size: 24
                        source: "qrc:/Morvik/Lessons/icons/map.svg"
                        color: AppColors.accent
                    }
                    Heading {
                        objectName: "planHeading"
                        Layout.fillWidth: true
                        text: Texts.t("yourPlan")
                        font.pixelSize: AppTheme.titleLargeSize
                        font.weight: Font.ExtraBold
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.bottomMargin: AppTheme.spacingM
                    text: Texts.t("yourPlanSub")
                    wrapMode: Text.Wrap
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                }
                MindmapView {
                    objectName: "planMap"
                    Layout.fillWidth: true
                    center: controller.center
                    branches: controller.branches
                }
            }
        }
    }

    Component {
        id: screenPage

        Flickable {
            id: screenFlick
            property string screenTitle
            property var screen: ({})
            objectName: "page"
            contentWidth: width
            contentHeight: screenColumn.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: screenColumn
                width: parent.width
                spacing: AppTheme.spacingL

                Heading {
                    objectName: "screenTitle"
                    Layout.fillWidth: true
                    text: screenFlick.screenTitle
                    font.pixelSize: AppTheme.headlineSize
                    font.weight: Font.ExtraBold
                }
                ScreenVisual {
                    objectName: "visual"
                    Layout.fillWidth: true
                    screen: screenFlick.screen
                }
            }
        }
    }
}
