import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// One question of the setup: the question as a heading and its answers below.
GlassCard {
    id: root

    property string question
    default property alias answers: column.data

    padding: AppTheme.spacingXl
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: AppTheme.spacingM

        Heading {
            Layout.fillWidth: true
            text: root.question
            font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.bodyLargeSize, weight: Font.Bold })
        }
    }
}
