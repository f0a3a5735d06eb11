import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui

// One learning style to pick: icon, label and description. The selected card has an accent
// icon and border, a check mark and a shadow.
AppButton {
    id: root

    property url iconSource
    property string label
    property string description
    property bool selected: false

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: AppTheme.spacingXl
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.name: root.label
    Accessible.description: root.description
    Accessible.checkable: true
    Accessible.checked: root.selected

    background: Item {
        BoxShadow {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            radius: AppTheme.radiusL
            shadows: AppColors.raisedShadows
            opacity: root.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusL
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppColors.surfaceSheenTop }
                GradientStop { position: 0.5; color: AppColors.surfaceSheenBottom }
            }
            border.width: root.selected || root.visualFocus ? 1.6 : 1
            border.color: root.visualFocus && !root.selected ? AppColors.textPrimary
                        : root.selected ? AppColors.accent : AppColors.glassBorder
            Behavior on border.color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
            Behavior on border.width { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusL
            visible: root.hovered && !root.selected
            color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.05)
        }
    }

    contentItem: RowLayout {
        spacing: AppTheme.spacingL

        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            sourceSize: Qt.size(30, 30)
            source: root.iconSource
            color: root.selected ? AppColors.accent : AppColors.textSecondary
            Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            AppText {
                Layout.fillWidth: true
                text: root.label
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.bodyLargeSize
                font.bold: true
            }
            AppText {
                Layout.fillWidth: true
                text: root.description
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
        }

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            radius: AppTheme.radiusM
            color: AppColors.accent
            opacity: root.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

            AppIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                sourceSize: Qt.size(16, 16)
                source: "qrc:/icons/check.svg"
                color: AppColors.onAccent
            }
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
