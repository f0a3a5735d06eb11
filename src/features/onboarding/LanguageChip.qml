import QtQuick
import QtQuick.Controls
import Morvik.Ui

// One interface language to pick: its flag and native name. The selected chip is filled with
// the accent and raised.
AppButton {
    id: root

    property bool selected: false

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: 42
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingL
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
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
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusM
            color: root.selected ? AppColors.accent
                 : root.hovered ? AppColors.iconTile : AppColors.surfaceHigh
            border.width: root.visualFocus ? 2 : 1
            border.color: root.visualFocus ? AppColors.textPrimary
                        : root.selected ? AppColors.accent : AppColors.glassBorder
            Behavior on color { ColorAnimation { duration: 200 } }
            Behavior on border.color { ColorAnimation { duration: 200 } }
        }
    }

    contentItem: AppText {
        text: root.text
        verticalAlignment: Text.AlignVCenter
        color: root.selected ? AppColors.onAccent : AppColors.textPrimary
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
