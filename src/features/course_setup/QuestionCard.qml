import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// One question of the setup: the question as a heading and its answers below.
GlassCard {
    id: root

    property string question
    default property alias answers: column.data

    padding: 18
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        Heading {
            Layout.fillWidth: true
            text: root.question
            font: Qt.font({ family: AppTheme.fontFamily, pixelSize: 16, weight: Font.Bold })
        }
    }
}
