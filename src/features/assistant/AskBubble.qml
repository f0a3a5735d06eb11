import QtQuick
import Morvik.Ui

// One message of the ask panel: the learner's on the trailing side in the accent colour, the
// assistant's on the leading side on a card. The text can be selected and copied.
Item {
    id: root

    required property string role
    required property string text
    readonly property bool mine: role === "user"
    readonly property real padding: AppTheme.spacingM

    implicitHeight: bubble.height

    // The unwrapped width decides how wide a short message's bubble is.
    TextMetrics {
        id: natural
        font: body.font
        text: root.text
    }

    Rectangle {
        id: bubble
        anchors.right: root.mine ? parent.right : undefined
        anchors.left: root.mine ? undefined : parent.left
        width: Math.min(320, root.width, natural.advanceWidth + 2 * root.padding + 2)
        height: body.implicitHeight + 2 * root.padding
        radius: AppTheme.radiusMl
        color: root.mine ? AppColors.accent : AppColors.glassFill
        border.width: root.mine ? 0 : 1
        border.color: AppColors.glassBorder

        TextEdit {
            id: body
            textFormat: TextEdit.PlainText
            x: root.padding
            y: root.padding
            width: parent.width - 2 * root.padding
            text: root.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            color: root.mine ? AppColors.onAccent : AppColors.textPrimary
            selectionColor: root.mine ? AppColors.onAccent : AppColors.accent
            selectedTextColor: root.mine ? AppColors.accent : AppColors.onAccent
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySize
        }
    }
}
