import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Assistant
import Morvik.Coding

// The coding module: describe a project, pick the language the AI recommends (or another),
// then follow the steps the AI writes, and paste an error to get help with it. Everything of
// the page goes when it is left.
FocusScope {
    id: root

    readonly property alias controller: controller

    CodingController {
        id: controller
        texts: Texts
        learner: AppState.learner
        codingAi: AppState.codingAi
        notices: AppState.notices
    }

    ModuleScaffold {
        anchors.fill: parent
        title: Texts.t("module3")
        icon: "qrc:/icons/terminal.svg"
        color: "#22C55E"
        context: controller.language.length > 0 ? Texts.t("module3") + " · " + controller.language
                                                : Texts.t("module3")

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
                spacing: AppTheme.spacingL

                AppText {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    visible: controller.language.length > 0
                    text: controller.language
                    color: "#22C55E"
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.DemiBold
                }

                // The description.
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: describeColumn.implicitHeight + 2 * padding
                    // Its width comes from the layout; its content only sets its height.
                    implicitWidth: 0

                    Column {
                        id: describeColumn
                        width: parent.width
                        spacing: AppTheme.spacingM

                        Rectangle {
                            width: parent.width
                            height: Math.min(Math.max(description.implicitHeight, 48),
                                             3 * descriptionMetrics.lineSpacing + 24)
                            radius: AppTheme.fieldRadius
                            color: AppColors.glassFill
                            border.width: description.activeFocus ? AppTheme.fieldFocusBorder : 1
                            border.color: description.activeFocus ? AppColors.accent
                                                                  : AppColors.glassBorder

                            ScrollView {
                                anchors.fill: parent

                                TextArea {
                                    id: description
                                    objectName: "description"
                                    textFormat: TextEdit.PlainText
                                    focus: true
                                    text: controller.description
                                    readOnly: controller.phase !== CodingController.Describe
                                    placeholderText: Texts.t("describeProject")
                                    Accessible.name: Texts.t("describeProject")
                                    placeholderTextColor: AppColors.textMuted
                                    wrapMode: TextEdit.Wrap
                                    horizontalAlignment: TextEdit.AlignLeft
                                    color: readOnly ? AppColors.textSecondary : AppColors.textPrimary
                                    selectionColor: AppColors.accent
                                    selectedTextColor: AppColors.onAccent
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.subtitleSize
                                    padding: AppTheme.spacingM
                                    background: null
                                    onTextChanged: if (text !== controller.description)
                                                       controller.description = text

                                    FontMetrics {
                                        id: descriptionMetrics
                                        font: description.font
                                    }
                                }
                            }
                        }

                        GlowButton {

                            anchors.left: parent.left
                            objectName: "recommend"
                            visible: controller.phase === CodingController.Describe
                            text: Texts.t("recommendedLang")
                            iconSource: "qrc:/Morvik/Coding/icons/star.svg"
                            loading: controller.busy
                            tapAction: controller.canRecommend || controller.busy
                                       ? () => controller.recommend() : null
                        }
                    }
                }

                // The recommendation and the choice of language.
                GlassCard {
                    objectName: "recommendation"
                    Layout.fillWidth: true
                    visible: controller.phase === CodingController.Recommend
                    implicitHeight: recommendColumn.implicitHeight + 2 * padding
                    // Its width comes from the layout; its content only sets its height.
                    implicitWidth: 0

                    Column {
                        id: recommendColumn
                        width: parent.width
                        spacing: AppTheme.spacingM

                        Row {

                            anchors.left: parent.left
                            spacing: AppTheme.spacingS

                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 20
                                source: "qrc:/Morvik/Coding/icons/star.svg"
                                color: AppColors.warning
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Texts.t("recommendedLang")
                                color: AppColors.textSecondary
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                            }
                        }
                        Heading {
                            objectName: "recommended"
                            width: parent.width
                            text: controller.recommended
                            font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.headlineLargeSize,
                                            weight: Font.ExtraBold })
                        }
                        AppText {
                            width: parent.width
                            visible: controller.reason.length > 0
                            text: controller.reason
                            wrapMode: Text.Wrap
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.bodySize
                            lineHeight: 1.3
                        }
                        Heading {
                            width: parent.width
                            text: Texts.t("chooseLanguage")
                            font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.subtitleSize,
                                            weight: Font.Bold })
                        }
                        Flow {
                            objectName: "choices"
                            width: parent.width
                            spacing: AppTheme.spacingS

                            Repeater {
                                model: controller.choices

                                OutlinedButton {
                                    required property string modelData
                                    required property int index
                                    objectName: "choice-" + modelData
                                    implicitHeight: 40
                                    text: modelData
                                    enabled: !controller.busy
                                    onClicked: controller.buildSteps(modelData)
                                }
                            }
                        }
                        RowLayout {
                            width: parent.width
                            spacing: AppTheme.spacingSm

                            AppTextField {
                                objectName: "languageField"
                                Layout.fillWidth: true
                                placeholderText: Texts.t("chooseLanguage")
                                text: controller.languageField
                                onTextEdited: controller.languageField = text
                                onAccepted: controller.buildSteps("")
                            }
                            GlowButton {
                                objectName: "continue"
                                text: Texts.t("continue")
                                loading: controller.busy
                                tapAction: controller.canContinue ? () => controller.buildSteps("")
                                                                  : null
                            }
                        }
                    }
                }

                // The steps.
                AppText {
                    objectName: "projectLine"
                    Layout.fillWidth: true
                    visible: controller.phase === CodingController.Steps
                    text: controller.projectLine
                    wrapMode: Text.Wrap
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                }

                Repeater {
                    objectName: "steps"
                    model: controller.steps

                    CodeStepCard {
                        id: stepCard
                        required property int index
                        objectName: "step" + index
                        Layout.fillWidth: true
                        visible: index < controller.shownSteps
                        language: controller.language
                        copyAction: () => controller.copyCode(stepCard.index)
                    }
                }

                OutlinedButton {
                    objectName: "nextStep"
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.phase === CodingController.Steps && controller.moreSteps
                    text: Texts.t("confirmStep") + " · " + Texts.t("nextStep")
                    onClicked: controller.confirmStep()
                }

                // Help with an error.
                GlassCard {
                    objectName: "errorHelp"
                    Layout.fillWidth: true
                    visible: controller.phase === CodingController.Steps
                    implicitHeight: errorColumn.implicitHeight + 2 * padding
                    // Its width comes from the layout; its content only sets its height.
                    implicitWidth: 0

                    Column {
                        id: errorColumn
                        width: parent.width
                        spacing: AppTheme.spacingM

                        Row {

                            anchors.left: parent.left
                            spacing: AppTheme.spacingS

                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 20
                                source: "qrc:/Morvik/Coding/icons/bug.svg"
                                color: AppColors.danger
                            }
                            Heading {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Texts.t("pasteError")
                                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.bodyLargeSize,
                                                weight: Font.Bold })
                            }
                        }
                        Rectangle {
                            width: parent.width
                            height: 4 * errorMetrics.lineSpacing + 24
                            radius: AppTheme.fieldRadius
                            color: AppColors.glassFill
                            border.width: errorInput.activeFocus ? AppTheme.fieldFocusBorder : 1
                            border.color: errorInput.activeFocus ? AppColors.accent
                                                                 : AppColors.glassBorder
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true

                            ScrollView {
                                anchors.fill: parent

                                TextArea {
                                    id: errorInput
                                    objectName: "errorField"
                                    textFormat: TextEdit.PlainText
                                    text: controller.errorField
                                    placeholderText: "Traceback / Error ..."
                                    Accessible.name: Texts.t("pasteError")
                                    placeholderTextColor: AppColors.textMuted
                                    wrapMode: TextEdit.WrapAnywhere
                                    horizontalAlignment: TextEdit.AlignLeft
                                    color: AppColors.textPrimary
                                    selectionColor: AppColors.accent
                                    selectedTextColor: AppColors.onAccent
                                    font.family: "monospace"
                                    font.pixelSize: AppTheme.labelSize
                                    padding: AppTheme.spacingM
                                    background: null
                                    onTextChanged: if (text !== controller.errorField)
                                                       controller.errorField = text

                                    FontMetrics {
                                        id: errorMetrics
                                        font: errorInput.font
                                    }
                                }
                            }
                        }
                        GlowButton {
                            anchors.left: parent.left
                            objectName: "fixError"
                            text: Texts.t("fixError")
                            loading: controller.busy
                            tapAction: controller.canFix ? () => controller.fixError() : null
                        }
                        Rectangle {
                            objectName: "fixAnswerBox"
                            width: parent.width
                            visible: controller.fixAnswer.length > 0
                            height: answer.implicitHeight + 28
                            radius: AppTheme.radiusM
                            color: "transparent"
                            border.width: 1
                            border.color: AppColors.glassBorder

                            MarkdownText {
                                id: answer
                                objectName: "fixAnswer"
                                x: 14
                                y: 14
                                width: parent.width - 28
                                markdown: controller.fixAnswer
                            }
                        }
                    }
                }
            }
        }
    }
}
