import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.Practice

// One choice: its number (the key that chooses it) and its text, framed by its state:
// a ChoiceAnswer.OptionState.
AppButton {
    id: root

    property int number: 1
    property int look: ChoiceAnswer.Idle
    readonly property color tone: look === ChoiceAnswer.Correct ? AppColors.success
                                : look === ChoiceAnswer.Wrong ? AppColors.danger
                                : AppColors.accent
    readonly property bool marked: look !== ChoiceAnswer.Idle

    implicitHeight: Math.max(58, label.implicitHeight + 28)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: look === ChoiceAnswer.Selected
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    background: Rectangle {
        radius: AppTheme.radiusMl
        color: root.marked ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, AppColors.isLight ? 0.10 : 0.14)
                           : root.hovered && root.enabled ? AppColors.surfaceHigh : AppColors.glassFill
        border.width: root.marked || root.visualFocus ? 2 : 1
        border.color: root.marked ? root.tone
                    : root.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    contentItem: Item {
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingMl
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: AppTheme.radiusS
            color: root.marked ? root.tone : AppColors.iconTile
            AppText {
                anchors.centerIn: parent
                text: root.number
                color: root.marked ? AppColors.onAccent : AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                font.bold: true
                Accessible.ignored: true
            }
        }
        AppText {
            id: label
            anchors.left: badge.right
            anchors.leftMargin: AppTheme.spacingMl
            anchors.right: mark.left
            anchors.rightMargin: AppTheme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            wrapMode: Text.Wrap
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodyLargeSize
            font.weight: root.marked ? Font.DemiBold : Font.Normal
            Accessible.ignored: true
        }
        AppIcon {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingMl
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            width: visible ? 20 : 0
            visible: root.look === ChoiceAnswer.Correct || root.look === ChoiceAnswer.Wrong
            // Loaded only once it shows: a session makes these tiles at every step.
            source: !visible ? "" : root.look === ChoiceAnswer.Correct ? "qrc:/icons/check.svg"
                                                               : "qrc:/icons/close.svg"
            color: root.tone
        }
    }

    HoverHandler {
        enabled: root.enabled
        cursorShape: AppTheme.handCursor
    }
}
