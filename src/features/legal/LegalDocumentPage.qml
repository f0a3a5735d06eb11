import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// One legal document: its title and its text, selectable for copying. The back arrow leaves it.
FocusScope {
    id: root

    property string docTitle
    /// The text as rich text, for the line height (see LegalController).
    property string docHtml

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(Responsive.contentMaxWidth(root.width), flick.width - 40)
            spacing: AppTheme.spacingL

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingS

                IconButton {
                    id: back
                    objectName: "back"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    focus: true
                    onClicked: Nav.pop()

                    name: Texts.t("back")
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    showTip: false
                }
                GradientText {
                    objectName: "title"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.docTitle
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.pageTitleSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.3 })
                }
            }

            TextEdit {
                objectName: "body"
                width: parent.width
                readOnly: true
                selectByMouse: true
                activeFocusOnTab: true
                wrapMode: Text.Wrap
                // The documents are German: their lines start on the left in every layout.
                text: root.docHtml
                textFormat: TextEdit.RichText
                color: AppColors.textSecondary
                selectionColor: AppColors.accent
                selectedTextColor: AppColors.onAccent
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySize
            }
        }
    }
}
