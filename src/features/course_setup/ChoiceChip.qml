import QtQuick
import QtQuick.Controls
import Morvik.Ui

// One answer of a question: a rounded chip, filled with the accent while it is the chosen one.
// A screen reader hears it as a checkable button; its press chooses it like a click.
AppButton {
    id: root

    property bool selected: false

    implicitWidth: Math.max(64, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingL
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.selected

    background: Item {
        BoxShadow {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            radius: AppTheme.radiusM
            shadows: AppColors.raisedShadows
            opacity: root.selected ? 1 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusM
            color: root.selected ? AppColors.accent
                 : root.hovered ? AppColors.iconTile : AppColors.surfaceHigh
            border.width: root.visualFocus ? 2 : 1
            border.color: root.visualFocus ? AppColors.textPrimary
                        : root.selected ? AppColors.accent : AppColors.glassBorder
            Behavior on color { ColorAnimation { duration: 160 } }
        }
    }

    contentItem: AppText {
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.selected ? AppColors.onAccent : AppColors.textPrimary
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }

    HoverHandler {
        cursorShape: AppTheme.handCursor
    }
}
