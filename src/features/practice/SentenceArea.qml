import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// Building a sentence: the words picked so far in a strip (a tap takes one out again), and
// below them the words still to place, in their given order.
Column {
    id: root

    required property SentenceAnswer answer
    readonly property bool takesFocus: false
    readonly property color tone: root.answer.answered
                                  ? (root.answer.correct ? AppColors.success : AppColors.danger)
                                  : AppColors.accent

    spacing: AppTheme.spacingXl

    Rectangle {
        objectName: "sentence"
        width: root.width
        height: Math.max(68, strip.implicitHeight + 24)
        radius: AppTheme.radiusMl
        color: AppColors.glassFill
        border.width: root.answer.answered ? 2 : 1
        border.color: root.answer.answered ? root.tone : AppColors.glassBorder

        AppText {
            anchors.fill: parent
            anchors.margins: AppTheme.spacingL
            visible: root.answer.picked.count === 0
            text: Texts.t("tapWordsInOrder")
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: AppColors.textMuted
            font.pixelSize: AppTheme.bodySize
        }
        Flow {
            id: strip
            // The words run the way the sentence is written, not the way the interface is.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            layoutDirection: root.answer.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
            x: 12
            y: 12
            width: parent.width - 24
            spacing: AppTheme.spacingS
            Repeater {
                model: root.answer.picked
                WordChip {
                    objectName: "picked" + index
                    text: model.text
                    inSentence: true
                    tone: root.tone
                    enabled: !root.answer.answered
                    onClicked: root.answer.unpick(index)
                }
            }
        }
    }

    Flow {
        objectName: "wordBank"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        layoutDirection: root.answer.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
        width: root.width
        spacing: AppTheme.spacingSm
        Repeater {
            model: root.answer.chips
            WordChip {
                required property int index
                required property string modelData
                objectName: "chip" + index
                text: modelData
                visible: !(root.answer.chipsPicked[index] || false)
                enabled: !root.answer.answered
                onClicked: root.answer.pick(index)
            }
        }
    }
}
