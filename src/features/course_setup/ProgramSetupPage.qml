import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.CourseSetup

// Turns a topic into a course: plans its areas, asks a few questions, lets the learner tick the
// areas and builds the course, which then takes this page's place on the stack. The build runs
// on when the page is left.
FocusScope {
    id: root

    property string topic
    property string context

    readonly property alias controller: controller
    readonly property int contentWidth: Math.min(Responsive.contentMaxWidth(root.width),
                                                 root.width - 40)
    readonly property bool picking: controller.view === ProgramSetupController.Picking

    ProgramSetupController {
        id: controller
        texts: Texts
        learner: AppState.learner
        courseAi: AppState.courseAi
        builder: AppState.builder
        notices: AppState.notices
        topic: root.topic
        context: root.context
        onProjectReady: projectId => Nav.replace(Routes.ProjectPage,
                                                 { projectId: projectId })
    }

    // After the first frame, so the loading view shows at once.
    Component.onCompleted: Qt.callLater(controller.load)

    ParticleBackground {
        anchors.fill: parent
    }

    SetupHeader {
        id: header
        x: (root.width - width) / 2
        y: 20
        width: root.contentWidth
        title: Texts.tr("learnSubjectTitle", { subject: controller.subject })
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: AppTheme.spacingS
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: root.picking ? bottomBar.top : parent.bottom

        Column {
            objectName: "buildingView"
            anchors.centerIn: parent
            width: Math.min(root.contentWidth, 460)
            visible: controller.view === ProgramSetupController.Building
            spacing: 22

            MorphingLoader {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
            }
            AppText {
                objectName: "statusText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.status
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.subtitleSize
                lineHeight: 1.3
                Accessible.role: Accessible.StatusBar
            }
        }

        ErrorView {
            objectName: "errorView"
            anchors.centerIn: parent
            width: Math.min(root.contentWidth, 520)
            visible: controller.view === ProgramSetupController.Failed
            text: controller.error
            retryText: Texts.t("retryButton")
            retryAction: () => controller.load()
        }

        LoadingView {
            objectName: "loadingView"
            anchors.centerIn: parent
            width: Math.min(root.contentWidth, 420)
            visible: controller.view === ProgramSetupController.Loading
            text: Texts.t("collectingAreasStatus")
        }

        Flickable {
            id: flick
            objectName: "picker"
            anchors.fill: parent
            visible: root.picking
            contentWidth: width
            contentHeight: column.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: (flick.width - width) / 2
                y: 12
                width: root.contentWidth
                spacing: AppTheme.spacingL

                Heading {
                    Layout.fillWidth: true
                    text: Texts.t("setupTitle")
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.headlineSmallSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.4 })
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: -8
                    wrapMode: Text.Wrap
                    text: Texts.tr("setupIntro", { subject: controller.subject })
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                    lineHeight: 1.3
                }

                Rectangle {
                    objectName: "betaNotice"
                    visible: controller.isLanguage
                    Layout.fillWidth: true
                    implicitHeight: beta.implicitHeight + 28
                    radius: AppTheme.radiusMl
                    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.10)
                    border.width: 1
                    border.color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.5)

                    RowLayout {
                        id: beta
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: AppTheme.spacingMl
                        spacing: AppTheme.spacingM

                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            size: 22
                            source: "qrc:/icons/warning.svg"
                            color: AppColors.warning
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingXxs

                            Heading {
                                Layout.fillWidth: true
                                text: Texts.t("langBetaTitle")
                                color: AppColors.warning
                                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.bodySize,
                                                weight: Font.Bold })
                            }
                            AppText {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: Texts.t("langBetaBody")
                                color: AppColors.textSecondary
                                font.pixelSize: AppTheme.labelSize
                                lineHeight: 1.25
                            }
                        }
                    }
                }

                QuestionCard {
                    objectName: "installQuestion"
                    visible: controller.needsInstallQuestion
                    Layout.fillWidth: true
                    question: Texts.tr("installedQuestion", { subject: controller.subject })

                    Flow {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS

                        ChoiceChip {
                            objectName: "installedYes"
                            text: Texts.t("yes")
                            selected: controller.installed === true
                            onClicked: controller.answerInstalled(true)
                        }
                        ChoiceChip {
                            objectName: "installedNo"
                            text: Texts.t("no")
                            selected: controller.installed === false
                            onClicked: controller.answerInstalled(false)
                        }
                    }
                }

                QuestionCard {
                    objectName: "experienceQuestion"
                    Layout.fillWidth: true
                    question: Texts.t("experienceQuestion")

                    Flow {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS

                        Repeater {
                            model: [
                                { value: SetupAnswer.None, key: "expNone", name: "keine" },
                                { value: SetupAnswer.Some, key: "expSome", name: "etwas" },
                                { value: SetupAnswer.Lots, key: "expLots", name: "viel" }
                            ]

                            ChoiceChip {
                                id: experienceChip
                                required property var modelData
                                objectName: "experience-" + modelData.name
                                text: Texts.t(modelData.key)
                                selected: controller.experience === modelData.value
                                onClicked: controller.chooseExperience(experienceChip.modelData.value)
                            }
                        }
                    }
                    AppTextField {
                        objectName: "experienceDetail"
                        Layout.fillWidth: true
                        visible: controller.experience !== SetupAnswer.None
                        placeholderText: Texts.t("expDetailHint")
                        text: controller.experienceDetail
                        onTextEdited: controller.experienceDetail = text
                    }
                }

                QuestionCard {
                    objectName: "depthQuestion"
                    Layout.fillWidth: true
                    question: Texts.t("depthQuestion")

                    Flow {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS

                        ChoiceChip {
                            objectName: "depth-basic"
                            text: Texts.t("depthBasics")
                            selected: controller.depth === SetupAnswer.Basics
                            onClicked: controller.chooseDepth(SetupAnswer.Basics)
                        }
                        ChoiceChip {
                            objectName: "depth-komplett"
                            text: Texts.t("depthComplete")
                            selected: controller.depth === SetupAnswer.Complete
                            onClicked: controller.chooseDepth(SetupAnswer.Complete)
                        }
                    }
                    AppText {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: controller.depth === SetupAnswer.Basics ? Texts.t("depthBasicsHint")
                                                                      : Texts.t("depthCompleteHint")
                        color: AppColors.textMuted
                        font.pixelSize: AppTheme.labelSize
                    }
                }

                Heading {
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spacingS
                    text: Texts.tr("whatToLearnIn", { subject: controller.subject })
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.titleSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.2 })
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: -8
                    wrapMode: Text.Wrap
                    text: Texts.t("areaPickerHint")
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.labelSize
                    lineHeight: 1.25
                }
                Row {
                    Layout.topMargin: -6
                    spacing: AppTheme.spacingXxs

                    TextAction {
                        objectName: "selectAll"
                        text: Texts.t("selectAll")
                        onClicked: controller.selectAll()
                    }
                    TextAction {
                        objectName: "selectNone"
                        text: Texts.t("selectNone")
                        onClicked: controller.selectNone()
                    }
                }

                Repeater {
                    model: controller.areas

                    AreaTile {
                        id: tile
                        required property int index
                        required title
                        required description
                        required ownCourse
                        required ownCourseReason
                        required selected
                        objectName: "area-" + index
                        Layout.fillWidth: true
                        onClicked: controller.toggleArea(tile.index)
                        onSeparateCourse: Nav.push(Routes.ProgramSetupPage,
                                                   { topic: tile.title, context: "" })
                    }
                }
            }
        }
    }

    Item {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 92
        visible: root.picking

        Rectangle {
            // The list fades out under the button.
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(AppColors.bgDarkest.r, AppColors.bgDarkest.g, AppColors.bgDarkest.b, 0) }
                GradientStop { position: 0.35; color: AppColors.bgDarkest }
            }
        }

        GlowButton {
            objectName: "createPlan"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: AppTheme.spacingXxl
            width: root.contentWidth
            iconSource: "qrc:/icons/sparkle.svg"
            text: Texts.tr("createCompletePlanBtn", { n: controller.selectedCount })
            tapAction: controller.selectedCount > 0 ? () => controller.createPlan() : null
        }
    }

    // Made only while the question is asked, when the page has its size.
    Loader {
        id: choice
        active: controller.choosing

        sourceComponent: BuildChoiceDialog {
            parent: root
            count: controller.selectedCount
            onChosen: allNow => controller.chooseBuild(allNow)
            // Closed without an answer (Escape, a tap beside it): everything now.
            onClosed: {
                if (controller.choosing)
                    controller.chooseBuild(true)
            }
            Component.onCompleted: open()
        }
    }
}
