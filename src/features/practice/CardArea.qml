import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// A flashcard: the button that turns it, then its back with the two self-ratings. A teaching
// card (one character to learn) shows its content at once, with one button that goes on.
Column {
    id: root

    required property CardAnswer answer
    /// The interface's script spaces out its small labels.
    property bool casedLabels: true
    readonly property bool takesFocus: false
    readonly property bool teaching: root.answer.teaching
    readonly property bool backShown: teaching || root.answer.revealed

    spacing: AppTheme.spacingMl

    GlassCard {
        objectName: "card"
        width: root.width
        visible: root.backShown
        height: back.implicitHeight + 2 * padding
        padding: AppTheme.spacingXxl
        glow: root.teaching

        Column {
            id: back
            width: parent.width
            spacing: AppTheme.spacingS

            AppText {
                width: parent.width
                visible: root.teaching
                text: Texts.t("youMustKnowThis")
                color: AppColors.accentLight
                font.pixelSize: AppTheme.captionSize
                font.bold: true
                font.letterSpacing: root.casedLabels ? 1.2 : 0
            }
            AppText {
                objectName: "cardAnswer"
                width: parent.width
                text: root.answer.back
                wrapMode: Text.Wrap
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
            }
            AppText {
                objectName: "cardHint"
                width: parent.width
                visible: text.length > 0
                text: root.answer.backHint
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
            }
        }
    }

    GlowButton {
        objectName: "understood"
        visible: root.teaching
        expand: true
        text: Texts.t("understoodNext")
        tapAction: () => root.answer.understood()
    }

    GlowButton {
        objectName: "showAnswer"
        visible: !root.teaching && !root.answer.revealed
        expand: true
        text: Texts.t("showAnswer")
        tapAction: () => root.answer.reveal()
    }

    RowLayout {
        objectName: "selfRating"
        width: root.width
        visible: !root.teaching && root.answer.revealed && !root.answer.answered
        spacing: AppTheme.spacingSm
        OutlinedButton {
            objectName: "didntKnow"
            focusPolicy: Qt.TabFocus
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Texts.t("didntKnow")
            onClicked: root.answer.selfRate(false)
        }
        OutlinedButton {
            objectName: "knewIt"
            focusPolicy: Qt.TabFocus
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Texts.t("knewIt")
            onClicked: root.answer.selfRate(true)
        }
    }
}
