import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// An open question: an answer of four to six lines; once checked, the model answer and the
// question how much of it the learner had, answered with two buttons.
Column {
    id: root

    required property OpenAnswer answer
    /// The interface's script spaces out its small labels.
    property bool casedLabels: true
    readonly property bool takesFocus: true

    /// Enter in the field: the page checks or goes on.
    signal enterPressed()

    spacing: AppTheme.spacingMl

    onActiveFocusChanged: if (activeFocus) area.forceActiveFocus()

    Rectangle {
        id: box
        width: root.width
        // Four lines at least, six at most; then the text scrolls.
        height: Math.min(Math.max(area.implicitHeight, 4 * metrics.lineSpacing + 24),
                         6 * metrics.lineSpacing + 24)
        radius: AppTheme.fieldRadius
        color: AppColors.glassFill
        border.width: root.answer.rated || area.activeFocus ? AppTheme.fieldFocusBorder + 0.6 : 1
        border.color: root.answer.rated ? AppColors.success
                    : area.activeFocus ? AppColors.accent : AppColors.glassBorder

        ScrollView {
            anchors.fill: parent

            TextArea {
                id: area
                objectName: "answerField"
                textFormat: TextEdit.PlainText
                text: root.answer.typed
                placeholderText: Texts.t("writeFullSentences")
                placeholderTextColor: AppColors.textMuted
                Accessible.name: Texts.t("writeFullSentences")
                readOnly: root.answer.answered
                wrapMode: TextEdit.Wrap
                color: AppColors.textPrimary
                selectionColor: AppColors.accent
                selectedTextColor: AppColors.onAccent
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLargeSize
                padding: AppTheme.spacingM
                background: null
                onTextChanged: if (text !== root.answer.typed) root.answer.typed = text
                Keys.onReturnPressed: event => {
                    if (readOnly || (event.modifiers & Qt.ControlModifier))
                        root.enterPressed()
                    else
                        event.accepted = false
                }
                Keys.onEnterPressed: event => {
                    if (readOnly || (event.modifiers & Qt.ControlModifier))
                        root.enterPressed()
                    else
                        event.accepted = false
                }

                FontMetrics {
                    id: metrics
                    font: area.font
                }
            }
        }
    }

    Rectangle {
        objectName: "modelAnswer"
        width: root.width
        visible: root.answer.answered
        height: modelColumn.implicitHeight + 28
        radius: AppTheme.radiusMl
        color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b,
                       AppColors.isLight ? 0.08 : 0.10)
        border.width: 1
        border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.4)

        Column {
            id: modelColumn
            x: 16
            y: 14
            width: parent.width - 32
            spacing: AppTheme.spacingXs

            AppText {
                width: parent.width
                text: Texts.t("modelAnswer")
                color: AppColors.accentLight
                font.pixelSize: AppTheme.captionSize
                font.bold: true
                font.letterSpacing: root.casedLabels ? 1.2 : 0
            }
            AppText {
                width: parent.width
                text: root.answer.modelAnswer
                wrapMode: Text.Wrap
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.subtitleSize
                lineHeight: 1.15
            }
        }
    }

    Column {
        objectName: "rating"
        width: root.width
        visible: root.answer.answered && !root.answer.rated
        spacing: AppTheme.spacingSm

        AppText {
            width: parent.width
            text: Texts.t("howMuchDidYouHave")
            wrapMode: Text.Wrap
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.subtitleSize
            font.bold: true
        }
        RowLayout {
            width: parent.width
            spacing: AppTheme.spacingSm
            OutlinedButton {
                objectName: "didNotHaveIt"
                focusPolicy: Qt.TabFocus
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: Texts.t("didNotHaveIt")
                onClicked: root.answer.rate(false)
            }
            OutlinedButton {
                objectName: "hadIt"
                focusPolicy: Qt.TabFocus
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: Texts.t("hadIt")
                onClicked: root.answer.rate(true)
            }
        }
    }
}
