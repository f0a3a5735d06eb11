import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.CourseSetup

// A build project: what to build, with which program, how well the learner knows it and how
// big it should be. The AI's blueprint becomes a course of milestones, which then takes this
// page's place on the stack.
FocusScope {
    id: root

    property string topic
    property string context

    readonly property alias controller: controller
    readonly property int contentWidth: Math.min(Responsive.contentMaxWidth(root.width),
                                                 root.width - 40)

    BuildSetupController {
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

    ParticleBackground {
        anchors.fill: parent
    }

    Column {
        objectName: "busyView"
        anchors.centerIn: parent
        width: Math.min(root.contentWidth, 460)
        visible: controller.busy
        spacing: AppTheme.spacingXl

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
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodyLargeSize
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StatusBar
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.t("buildBusyFooter")
            color: AppColors.textMuted
            font.pixelSize: AppTheme.labelSize
        }
    }

    Flickable {
        id: flick
        objectName: "form"
        anchors.fill: parent
        visible: !controller.busy
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 20
            width: root.contentWidth
            spacing: AppTheme.spacingMl

            SetupHeader {
                Layout.fillWidth: true
                title: Texts.t("projectStartTitle")
            }
            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("buildSetupIntro")
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                lineHeight: 1.3
            }

            Heading {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                text: Texts.t("whatToBuild")
                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.subtitleSize, weight: Font.Bold })
            }
            AppTextField {
                objectName: "idea"
                Layout.fillWidth: true
                focus: true
                placeholderText: Texts.t("buildIdeaHint")
                Accessible.name: Texts.t("whatToBuild")
                text: controller.idea
                onTextEdited: controller.idea = text
            }

            Heading {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                text: Texts.t("withWhat")
                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.subtitleSize, weight: Font.Bold })
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS

                Repeater {
                    model: controller.programs

                    ChoiceChip {
                        id: programChip
                        required property string modelData
                        objectName: "program-" + modelData
                        text: modelData
                        selected: controller.program === modelData
                        onClicked: controller.program = programChip.modelData
                    }
                }
                ChoiceChip {
                    objectName: "program-custom"
                    text: Texts.t("dontKnowYet")
                    selected: controller.program === "__custom__"
                    onClicked: controller.program = "__custom__"
                }
            }
            AppTextField {
                objectName: "ownProgram"
                Layout.fillWidth: true
                visible: controller.program === "__custom__"
                placeholderText: Texts.t("ownProgramHint")
                text: controller.ownProgram
                onTextEdited: controller.ownProgram = text
            }

            Heading {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                text: Texts.t("howWellKnowProgram")
                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.subtitleSize, weight: Font.Bold })
            }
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
                        onClicked: controller.experience = experienceChip.modelData.value
                    }
                }
            }

            Heading {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                text: Texts.t("howBigShouldItBe")
                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.subtitleSize, weight: Font.Bold })
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS

                Repeater {
                    model: [
                        { value: SetupAnswer.Small, key: "sizeSmall", name: "klein" },
                        { value: SetupAnswer.Medium, key: "sizeMedium", name: "mittel" },
                        { value: SetupAnswer.Large, key: "sizeLarge", name: "gross" }
                    ]

                    ChoiceChip {
                        id: sizeChip
                        required property var modelData
                        objectName: "size-" + modelData.name
                        text: Texts.t(modelData.key)
                        selected: controller.size === modelData.value
                        onClicked: controller.size = sizeChip.modelData.value
                    }
                }
            }

            Rectangle {
                objectName: "errorBox"
                visible: controller.error.length > 0
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                implicitHeight: errorRow.implicitHeight + 28
                radius: AppTheme.radiusM
                color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.08)
                border.width: 1
                border.color: AppColors.danger

                RowLayout {
                    id: errorRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: AppTheme.spacingMl
                    spacing: AppTheme.spacingSm

                    AppIcon {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        size: 20
                        source: "qrc:/icons/warning.svg"
                        color: AppColors.danger
                    }
                    AppText {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: controller.error
                        color: AppColors.danger
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }

            GlowButton {
                objectName: "createBlueprint"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingM
                iconSource: "qrc:/Morvik/CourseSetup/icons/construction.svg"
                text: Texts.t("createBlueprintButton")
                tapAction: controller.canCreate ? () => controller.create() : null
            }
        }
    }
}
