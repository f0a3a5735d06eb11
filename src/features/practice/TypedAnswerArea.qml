import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// A typed answer: one line whose Enter checks (gaps, translations, short answers), or up to
// five lines for a free text (Ctrl+Enter checks). Read-only once answered, its frame then
// green or red; it keeps the keys so that Enter goes on.
Item {
    id: root

    required property TypedAnswer answer
    readonly property bool takesFocus: true
    readonly property bool multiLine: root.answer.multiLine
    readonly property bool toned: root.answer.fieldTone !== TypedAnswer.Plain
    // The field itself: the line, or the text area inside its frame.
    readonly property Item input: multiLine ? (areaLoader.item ? areaLoader.item.field : null)
                                            : lineLoader.item
    readonly property color frame: root.answer.fieldTone === TypedAnswer.Right ? AppColors.success
                                 : root.answer.fieldTone === TypedAnswer.Wrong ? AppColors.danger
                                 : AppColors.accent

    /// Enter in the field: the page checks or goes on.
    signal enterPressed()

    implicitHeight: multiLine ? areaLoader.implicitHeight : lineLoader.implicitHeight

    function forceFieldFocus() {
        if (root.input)
            root.input.forceActiveFocus()
    }
    onActiveFocusChanged: if (activeFocus) forceFieldFocus()

    component Frame: Rectangle {
        property Item field
        radius: AppTheme.fieldRadius
        color: AppColors.glassFill
        border.width: root.toned || (field && field.activeFocus)
                      ? AppTheme.fieldFocusBorder + 0.6 : 1
        border.color: root.toned || (field && field.activeFocus)
                      ? root.frame : AppColors.glassBorder
    }

    Loader {
        id: lineLoader
        width: root.width
        active: !root.multiLine
        sourceComponent: TextField {
            id: line
            objectName: "answerField"
            text: root.answer.typed
            placeholderText: Texts.t("typeAnswer")
            placeholderTextColor: AppColors.textMuted
            Accessible.name: Texts.t("typeAnswer")
            readOnly: root.answer.answered || root.answer.judging
            color: AppColors.textPrimary
            selectionColor: AppColors.accent
            selectedTextColor: AppColors.onAccent
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleSmallSize
            padding: AppTheme.fieldPadding
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: Frame { field: line }
            onTextEdited: root.answer.typed = text
            // Enter checks, and once answered goes on (a read-only field has no done action).
            onAccepted: root.enterPressed()
            Keys.onReturnPressed: root.enterPressed()
            Keys.onEnterPressed: root.enterPressed()
        }
    }

    Loader {
        id: areaLoader
        width: root.width
        active: root.multiLine
        sourceComponent: Frame {
            id: box
            field: area
            // Room for three lines at first, growing to five; then the text scrolls.
            implicitHeight: Math.min(Math.max(area.implicitHeight, 3 * metrics.lineSpacing + 24),
                                     5 * metrics.lineSpacing + 24)

            ScrollView {
                anchors.fill: parent

                TextArea {
                    id: area
                    objectName: "answerField"
                    textFormat: TextEdit.PlainText
                    text: root.answer.typed
                    placeholderText: Texts.t("typeAnswer")
                    placeholderTextColor: AppColors.textMuted
                    Accessible.name: Texts.t("typeAnswer")
                    readOnly: root.answer.answered || root.answer.judging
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
    }
}
