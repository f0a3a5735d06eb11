import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Lessons

// What Morvik says about a screen, typed out from the first character whenever the strip is
// made. The text to read aloud is kept for the speak button, which comes with speech output.
Rectangle {
    id: root

    property string text
    property string speakText
    property alias clock: typer.clock
    readonly property alias typer: typer

    implicitHeight: column.implicitHeight + 24
    radius: AppTheme.radiusL
    color: AppColors.glassFill
    border.width: 1
    border.color: AppColors.glassBorder
    Accessible.role: Accessible.StaticText
    // A screen reader gets the whole narration at once, not the typing.
    Accessible.name: root.text

    NarrationTyper {
        id: typer
        text: root.text
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingS

        RowLayout {
            spacing: AppTheme.spacingS
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: AppTheme.radiusMl
                color: AppColors.accent
                AppIcon {
                    anchors.centerIn: parent
                    size: 16
                    source: "qrc:/icons/sparkle.svg"
                    color: AppColors.onAccent
                }
            }
            AppText {
                text: "Morvik"
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.bodySize
                font.bold: true
            }
        }
        // The whole text, unseen, holds the strip at its final height while the typing runs.
        Item {
            Layout.fillWidth: true
            implicitHeight: full.implicitHeight

            AppText {
                id: full
                width: parent.width
                text: root.text
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.subtitleSize
                lineHeight: 1.3
                opacity: 0
                Accessible.ignored: true
            }
            AppText {
                objectName: "narrationText"
                width: parent.width
                text: typer.shown
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.subtitleSize
                lineHeight: 1.3
                Accessible.ignored: true
            }
        }
    }
}
