import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Assistant

// The assistant's modal bottom sheet: the learner describes a task and gets a step chain. Every
// opening starts empty; the page below stays where it was.
Drawer {
    id: root

    property string context
    // The sheet's state while it is open (null while closed).
    readonly property AssistantSheetController controller: body.item ? body.item.controller : null

    edge: Qt.BottomEdge
    modal: true
    focus: true
    interactive: true
    dragMargin: 0
    width: parent ? parent.width : 0
    height: Math.min(body.implicitHeight + 8, (parent ? parent.height : 800) * 0.9)
    parent: Overlay.overlay

    background: Rectangle {
        color: AppColors.bgDark
        radius: 22
        border.width: 1
        border.color: AppColors.glassBorder

        // Square off the lower corners, which sit on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, AppColors.isLight ? 0.32 : 0.6)
    }

    Loader {
        id: body
        width: root.width
        focus: true
        active: root.visible
        sourceComponent: FocusScope {
            id: sheet
            readonly property alias controller: controller
            implicitHeight: column.implicitHeight + 48
            focus: true

            AssistantSheetController {
                id: controller
                texts: Texts
                assistantAi: AppState.assistantAi
                learner: AppState.learner
                context: root.context
            }

            Column {
                id: column
                width: Math.min(1040, sheet.width - 48)
                anchors.horizontalCenter: parent.horizontalCenter
                y: 14
                spacing: AppTheme.spacingMl

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 4
                    radius: 2
                    color: AppColors.glassBorder
                }

                Row {
                    spacing: AppTheme.spacingSm

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        sourceSize: Qt.size(22, 22)
                        source: "qrc:/icons/sparkle.svg"
                        color: AppColors.accent
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.t("aiAssistant")
                        color: AppColors.textPrimary
                        font: AppTheme.titleLarge
                    }
                }

                Rectangle {
                    width: parent.width
                    // Up to three lines, then the field scrolls.
                    height: Math.min(Math.max(input.implicitHeight, 48), 3 * metrics.lineSpacing + 24)
                    radius: AppTheme.fieldRadius
                    color: AppColors.glassFill
                    border.width: input.activeFocus ? AppTheme.fieldFocusBorder : 1
                    border.color: input.activeFocus ? AppColors.accent : AppColors.glassBorder

                    ScrollView {
                        anchors.fill: parent
                        focus: true

                        TextArea {
                            id: input
                            objectName: "input"
                            textFormat: TextEdit.PlainText
                            focus: true
                            text: controller.input
                            placeholderText: Texts.t("assistantHint")
                            Accessible.name: Texts.t("assistantHint")
                            placeholderTextColor: AppColors.textMuted
                            wrapMode: TextEdit.Wrap
                            horizontalAlignment: TextEdit.AlignLeft
                            color: AppColors.textPrimary
                            selectionColor: AppColors.accent
                            selectedTextColor: AppColors.onAccent
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.subtitleSize
                            padding: AppTheme.spacingM
                            background: null
                            onTextChanged: if (text !== controller.input) controller.input = text
                            // Enter generates; Shift+Enter starts a new line.
                            Keys.onReturnPressed: event => {
                                if (event.modifiers & Qt.ShiftModifier)
                                    event.accepted = false
                                else
                                    controller.generate()
                            }
                            Keys.onEnterPressed: event => {
                                if (event.modifiers & Qt.ShiftModifier)
                                    event.accepted = false
                                else
                                    controller.generate()
                            }

                            FontMetrics {
                                id: metrics
                                font: input.font
                            }
                        }
                    }
                }

                GlowButton {
                    objectName: "generate"
                    text: Texts.t("generateGuide")
                    iconSource: "qrc:/icons/sparkle.svg"
                    loading: controller.busy
                    tapAction: () => controller.generate()
                }

                AppText {
                    objectName: "error"
                    width: parent.width
                    visible: controller.error.length > 0
                    text: controller.error
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: AppColors.danger
                    font.pixelSize: AppTheme.labelSize
                }

                Row {
                    visible: controller.busy
                    spacing: AppTheme.spacingSm

                    MorphingLoader {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        running: controller.busy
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.t("thinking")
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.bodySize
                        font.italic: true
                    }
                }

                BlueprintGuide {
                    objectName: "guide"
                    width: parent.width
                    visible: controller.hasSteps
                    height: visible ? implicitHeight : 0
                    steps: controller.steps
                }
            }
        }
    }
}
