import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Assistant

// The common frame of the module pages: back arrow, the module's coloured icon tile and title,
// the page's body below, and the assistant button floating at the bottom corner.
FocusScope {
    id: root

    property string title
    property url icon
    property color color: AppColors.accent
    // What the assistant is told the learner works with; empty for nothing in particular.
    property string context
    default property alias body: bodyHolder.data

    ParticleBackground {
        anchors.fill: parent
    }

    Item {
        id: frame
        width: Math.min(root.width - 32, Responsive.contentMaxWidth(root.width))
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Row {
            id: header
            y: 20
            width: parent.width
            spacing: AppTheme.spacingM

            IconButton {
                id: backButton
                objectName: "back"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: Nav.pop()
                name: Texts.t("back")
                iconSource: "qrc:/icons/arrow-back.svg"
                mirrorIcon: true
                showTip: false
            }

            Rectangle {
                id: tile
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 11
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.lighter(root.color, 1.15) }
                    GradientStop { position: 1.0; color: Qt.darker(root.color, 1.2) }
                }

                AppIcon {
                    anchors.centerIn: parent
                    sourceSize: Qt.size(22, 22)
                    source: root.icon
                    color: "white"
                }
            }

            GradientText {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - backButton.width - tile.width - 2 * header.spacing
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.displaySmall
            }
        }

        Item {
            id: bodyHolder
            anchors.top: header.bottom
            anchors.topMargin: AppTheme.spacingXxl
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    AssistantFab {
        objectName: "assistant"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXxxl
        context: root.context
    }
}
