import QtQuick
import Morvik.Ui

// One step of the chain: its number (a tick when done), the title and the instruction. The
// active step glows; tapping asks for the tick to be flipped.
GlassCard {
    id: root

    required property int number
    required property string title
    required property string description
    required property string nodeState

    readonly property bool done: nodeState === "done"
    readonly property bool active: nodeState === "active"

    signal toggled

    width: 220
    padding: AppTheme.spacingMl
    interactive: true
    glow: active
    glowColor: AppColors.accent
    implicitHeight: column.implicitHeight + 2 * padding
    onTapped: root.toggled()

    Column {
        id: column
        width: parent.width
        spacing: AppTheme.spacingS

        Rectangle {
            width: 28
            height: 28
            radius: AppTheme.radiusMl
            color: root.done ? AppColors.success : root.active ? AppColors.accent
                                                             : AppColors.surfaceHigh

            AppText {
                anchors.centerIn: parent
                visible: !root.done
                text: root.number
                color: root.active ? AppColors.onAccent : AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                font.bold: true
            }
            AppIcon {
                anchors.centerIn: parent
                visible: root.done
                sourceSize: Qt.size(16, 16)
                source: "qrc:/icons/check.svg"
                color: AppColors.isLight ? "white" : AppColors.bgDarkest
            }
        }

        AppText {
            width: parent.width
            text: root.title
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: root.done ? AppColors.textSecondary : AppColors.textPrimary
            font.pixelSize: AppTheme.subtitleSize
            font.bold: true
            font.strikeout: root.done
        }

        AppText {
            width: parent.width
            text: root.description
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.labelSize
            lineHeight: 1.25
        }
    }
}
