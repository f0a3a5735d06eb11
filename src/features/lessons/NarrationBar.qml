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
    radius: 16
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
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 8
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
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
                font.pixelSize: 14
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
                font.pixelSize: 15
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
                font.pixelSize: 15
                lineHeight: 1.3
                Accessible.ignored: true
            }
        }
    }
}
