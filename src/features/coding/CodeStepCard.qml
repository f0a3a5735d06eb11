import QtQuick
import Morvik.Ui
import Morvik.State

// One step of the project: its number in a round badge, the title, the code (or a spinner
// while it is being written) and the explanation.
GlassCard {
    id: root

    // From the steps' model.
    required property int number
    required property string title
    required property string code
    required property string explanation
    required property bool written
    property string language
    property var copyAction: null

    implicitHeight: column.implicitHeight + 2 * padding

    // Its width comes from the layout; its content only sets its height.

    implicitWidth: 0

    Column {
        id: column
        width: parent.width
        spacing: AppTheme.spacingM

        Row {

            anchors.left: parent.left
            width: parent.width
            spacing: AppTheme.spacingM

            Rectangle {
                width: 32
                height: 32
                radius: AppTheme.radiusL
                color: "#22C55E"

                AppText {
                    anchors.centerIn: parent
                    text: root.number
                    color: "white"
                    font.pixelSize: AppTheme.subtitleSize
                    font.bold: true
                    Accessible.ignored: true
                }
            }
            Heading {
                objectName: "stepTitle"
                width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.titleSmallSize, weight: Font.Bold })
                Accessible.name: root.number + ". " + root.title
            }
        }

        CodeBox {
            objectName: "codeBox"
            width: parent.width
            visible: root.written
            code: root.code
            language: root.language
            copyAction: root.copyAction
        }

        Row {

            anchors.left: parent.left
            objectName: "writing"
            visible: !root.written
            spacing: AppTheme.spacingSm

            Spinner {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                color: AppColors.accent
                strokeWidth: 2
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.t("codeBeingWritten")
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
        }

        AppText {
            objectName: "explanation"
            width: parent.width
            text: root.explanation
            wrapMode: Text.Wrap
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
            lineHeight: 1.3
        }
    }
}
