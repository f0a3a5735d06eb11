import QtQuick
import Morvik.Ui
import Morvik.Practice

// Choices and listening: one tile per option; after the answer the right one shows green and
// a wrong choice red, and nothing can be chosen any more.
Column {
    id: root

    required property ChoiceAnswer answer
    readonly property bool takesFocus: false

    spacing: AppTheme.spacingSm

    Repeater {
        model: root.answer.options
        OptionTile {
            required property int index
            required property string modelData
            objectName: "option" + index
            width: root.width
            number: index + 1
            text: modelData
            look: root.answer.optionStates[index] ?? ChoiceAnswer.Idle
            enabled: !root.answer.answered && !root.answer.judging
            onClicked: root.answer.choose(index)
        }
    }
}
