import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Auth
import Morvik.Onboarding

// The two steps after sign-up. The page speaks the language being chosen and follows its
// direction; the steps slide only through the buttons.
FocusScope {
    id: root

    LayoutMirroring.enabled: controller.rightToLeft
    LayoutMirroring.childrenInherit: true

    OnboardingController {
        id: controller
        learner: AppState.learner
    }

    // Explicit start alignment, so that it follows the page's direction whatever the script.
    component StepTitle: GradientText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.headlineSize, weight: Font.ExtraBold,
                        letterSpacing: -0.5 })
    }

    component StepSubtitle: AppText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        color: AppColors.textSecondary
        font.pixelSize: AppTheme.subtitleSize
    }

    ParticleBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        id: layout
        width: Math.min(720, root.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 28
        anchors.bottomMargin: AppTheme.spacingXxxl
        spacing: AppTheme.spacingXxxl

        Row {
            id: indicator
            Layout.fillWidth: true
            spacing: AppTheme.spacingS

            Repeater {
                model: 2

                Rectangle {
                    required property int index
                    width: (indicator.width - indicator.spacing) / 2
                    height: 6
                    radius: AppTheme.radiusXxs
                    color: controller.step >= index ? AppColors.accent : AppColors.surfaceHigh
                    Behavior on color { ColorAnimation { duration: 300 } }
                }
            }
        }

        Item {
            id: viewport
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // Step 1 lies after step 0 in reading direction, a gap apart, so that no glyph
            // overhanging the hidden step's edge shows inside the clip.
            readonly property real ahead: (controller.rightToLeft ? -1 : 1) * (width + 48)

            Item {
                id: strip
                width: viewport.width
                height: viewport.height
                x: -controller.step * viewport.ahead

                Behavior on x {
                    NumberAnimation {
                        id: slide
                        duration: controller.step === 1 ? 400 : 350
                        easing.type: Easing.OutCubic
                    }
                }

                Flickable {
                    id: nameStep
                    objectName: "nameStep"
                    width: viewport.width
                    height: viewport.height
                    enabled: controller.step === 0
                    // Shown only while it is the step or sliding, so a screen reader reads one step.
                    visible: controller.step === 0 || slide.running
                    contentHeight: nameColumn.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: nameColumn
                        width: nameStep.width
                        spacing: AppTheme.spacingS

                        StepTitle { text: controller.strings.t("onbNameTitle") }
                        StepSubtitle { text: controller.strings.t("onbNameSub") }

                        IconTextField {
                            id: nameField
                            objectName: "name"
                            Layout.fillWidth: true
                            Layout.topMargin: 24 - nameColumn.spacing
                            focus: true
                            caption: controller.strings.t("name")
                            iconSource: "qrc:/icons/person.svg"
                            text: controller.name
                            inputMethodHints: Qt.ImhNoPredictiveText
                            onTextEdited: controller.name = text
                            onAccepted: controller.next()
                        }

                        AppText {
                            Layout.fillWidth: true
                            Layout.topMargin: AppTheme.spacingMl
                            horizontalAlignment: Text.AlignLeft
                            text: controller.strings.t("chooseLanguage")
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.bodySize
                            font.weight: Font.DemiBold
                        }

                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: AppTheme.spacingXxs
                            spacing: AppTheme.spacingSm

                            Repeater {
                                model: controller.languages

                                LanguageChip {
                                    required property var modelData
                                    objectName: "language-" + modelData.code
                                    text: modelData.label
                                    selected: controller.language === modelData.code
                                    onClicked: controller.language = modelData.code
                                }
                            }
                        }
                    }
                }

                Flickable {
                    id: styleStep
                    objectName: "styleStep"
                    x: viewport.ahead
                    width: viewport.width
                    height: viewport.height
                    enabled: controller.step === 1
                    visible: controller.step === 1 || slide.running
                    contentHeight: styleColumn.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: styleColumn
                        width: styleStep.width
                        spacing: AppTheme.spacingS

                        StepTitle { text: controller.strings.t("onbStyleTitle") }
                        StepSubtitle { text: controller.strings.t("onbStyleSub") }

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 24 - styleColumn.spacing
                            spacing: AppTheme.spacingM

                            Repeater {
                                model: controller.styles

                                LearningStyleCard {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    iconSource: modelData.icon
                                    label: modelData.label
                                    description: modelData.desc
                                    selected: controller.learningStyle === modelData.value
                                    onClicked: controller.learningStyle = modelData.value
                                }
                            }
                        }
                    }
                }
            }
        }

        AppText {
            objectName: "error"
            Layout.fillWidth: true
            visible: controller.error.length > 0
            text: controller.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: AppColors.danger
            font.pixelSize: AppTheme.labelSize
        }

        RowLayout {
            id: buttons
            Layout.fillWidth: true
            spacing: AppTheme.spacingM

            OutlinedButton {
                objectName: "back"
                visible: controller.step === 1
                enabled: !controller.finishing
                Layout.preferredWidth: (buttons.width - buttons.spacing) / 3
                text: controller.strings.t("back")
                onClicked: controller.back()
            }

            GlowButton {
                objectName: "next"
                Layout.fillWidth: true
                text: controller.step === 0 ? controller.strings.t("continue")
                                            : controller.strings.t("finish")
                loading: controller.finishing
                tapAction: controller.canContinue ? (() => controller.next()) : null
            }
        }
    }
}
