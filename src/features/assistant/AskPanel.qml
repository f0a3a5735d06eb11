import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Assistant

// The ask panel: a short side conversation with Morvik. Where it sits (a column beside the
// content or a drawer) is the shell's business; the close button only asks to be closed.
// Given the focus, the panel puts it into its input.
FocusScope {
    id: root

    signal closeRequested

    readonly property alias controller: controller

    implicitWidth: 360

    Rectangle {
        anchors.fill: parent
        color: AppColors.bgBlue
    }

    AskPanelController {
        id: controller
        texts: Texts
        assistantAi: AppState.assistantAi
        learner: AppState.learner
        onScrollToEndRequested: messages.requestEnd()
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60

        AppIcon {
            id: sparkle
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingXl
            anchors.verticalCenter: parent.verticalCenter
            sourceSize: Qt.size(20, 20)
            source: "qrc:/icons/sparkle.svg"
            color: AppColors.accent
        }
        AppText {
            anchors.left: sparkle.right
            anchors.leftMargin: AppTheme.spacingSm
            anchors.right: actions.left
            anchors.rightMargin: AppTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.t("askMorvik")
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: AppColors.textPrimary
            font: AppTheme.titleLarge
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingXxxs

            IconButton {
                objectName: "clear"
                visible: controller.hasHistory
                width: 36
                height: 36
                iconSize: 20
                iconColor: AppColors.textSecondary
                iconSource: "qrc:/icons/delete.svg"
                name: Texts.t("askClear")
                onClicked: controller.clear()
            }
            IconButton {
                objectName: "close"
                width: 36
                height: 36
                iconSize: 20
                iconColor: AppColors.textSecondary
                iconSource: "qrc:/icons/close.svg"
                name: Texts.t("close")
                showTip: false
                onClicked: root.closeRequested()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppColors.glassBorder
        }
    }

    Flickable {
        id: messages
        objectName: "messages"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        property bool endPending: false

        // After the layout has taken the new message in, glide to the end.
        function requestEnd() {
            endPending = true
            Qt.callLater(glideToEnd)
        }
        function glideToEnd() {
            glide.to = Math.max(0, contentHeight - height)
            glide.restart()
        }
        onContentHeightChanged: if (endPending) glideToEnd()

        NumberAnimation {
            id: glide
            target: messages
            property: "contentY"
            duration: 220
            easing.type: Easing.OutCubic
            onFinished: messages.endPending = false
        }

        Column {
            id: column
            x: 16
            width: messages.width - 32
            topPadding: AppTheme.spacingL
            bottomPadding: AppTheme.spacingL
            spacing: AppTheme.spacingSm

            AppText {
                objectName: "intro"
                width: parent.width
                visible: !controller.hasHistory
                text: Texts.t("askIntro")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                lineHeight: 1.3
            }

            Repeater {
                model: controller.history
                delegate: AskBubble {
                    width: column.width
                }
            }

            Row {
                objectName: "thinking"
                visible: controller.busy
                spacing: AppTheme.spacingS

                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    strokeWidth: 2
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.t("thinking")
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.labelSize
                    font.italic: true
                }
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
        }
    }

    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: inputBox.height + 24

        Rectangle {
            width: parent.width
            height: 1
            color: AppColors.glassBorder
        }

        Rectangle {
            id: inputBox
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.margins: AppTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            // One to four lines, then the field scrolls.
            height: Math.min(Math.max(input.implicitHeight, 44), 4 * input.lineHeight + 20)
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
                    readonly property real lineHeight: fontMetrics.lineSpacing
                    focus: true
                    text: controller.input
                    placeholderText: Texts.t("askHint")
                    Accessible.name: Texts.t("askHint")
                    placeholderTextColor: AppColors.textMuted
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: TextEdit.AlignLeft
                    color: AppColors.textPrimary
                    selectionColor: AppColors.accent
                    selectedTextColor: AppColors.onAccent
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySize
                    leftPadding: AppTheme.spacingM
                    rightPadding: AppTheme.spacingM
                    topPadding: AppTheme.spacingSm
                    bottomPadding: AppTheme.spacingSm
                    background: null
                    onTextChanged: if (text !== controller.input) controller.input = text
                    // Enter sends; Shift+Enter starts a new line.
                    Keys.onReturnPressed: event => {
                        if (event.modifiers & Qt.ShiftModifier)
                            event.accepted = false
                        else
                            controller.send()
                    }
                    Keys.onEnterPressed: event => {
                        if (event.modifiers & Qt.ShiftModifier)
                            event.accepted = false
                        else
                            controller.send()
                    }

                    FontMetrics {
                        id: fontMetrics
                        font: input.font
                    }
                }
            }
        }

        AppButton {
            id: sendButton
            objectName: "send"
            Accessible.name: Texts.t("send")
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            enabled: !controller.busy
            opacity: enabled ? 1 : 0.5
            focusPolicy: Qt.TabFocus
            onClicked: controller.send()
            Keys.onReturnPressed: controller.send()
            background: Rectangle {
                radius: AppTheme.radiusM
                color: AppColors.accent
                border.width: sendButton.visualFocus ? 2 : 0
                border.color: AppColors.textPrimary
            }
            contentItem: AppIcon {
                sourceSize: Qt.size(20, 20)
                fillMode: Image.Pad
                source: "qrc:/icons/send.svg"
                color: AppColors.onAccent
                mirror: sendButton.LayoutMirroring.enabled
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
