import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// The request box: a text of one to five lines (Enter starts a new line), up to four pictures
// shown as thumbnails above it, and a row with the attach button, a status line and the send
// button. It sends only when not busy and there is text or a picture.
Rectangle {
    id: box

    property string text
    property ComposerImages images
    property bool busy: false
    property bool canSend: false
    property string hint
    property string status

    signal textEdited(string text)
    signal send

    function focusInput() { input.forceActiveFocus() }

    implicitHeight: column.implicitHeight + 20
    radius: AppTheme.radiusXl
    color: AppColors.glassFill
    border.width: input.activeFocus ? AppTheme.fieldFocusBorder : 1
    border.color: input.activeFocus ? AppColors.accent : AppColors.glassBorder

    FileDialog {
        id: picker
        objectName: "picker"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Bilder (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"]
        onAccepted: if (box.images) box.images.add(picker.selectedFiles)
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spacingSm
        spacing: AppTheme.spacingXs

        ListView {
            id: thumbs
            objectName: "thumbnails"
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            visible: box.images && box.images.count > 0
            orientation: ListView.Horizontal
            spacing: AppTheme.spacingS
            clip: true
            model: box.images ? box.images.model : null
            delegate: Item {
                required property int index
                required property string thumb
                width: 76
                height: 76

                Rectangle {
                    anchors.fill: parent
                    radius: AppTheme.radiusM
                    color: AppColors.surfaceHigh
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: thumb
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize: Qt.size(152, 152)
                        Accessible.ignored: true
                    }
                }
                IconButton {
                    objectName: "removeImage"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: AppTheme.spacingXxxs
                    width: 26
                    height: 26
                    iconSize: 14
                    name: Texts.t("close")
                    enabled: !box.busy
                    background: Rectangle {
                        radius: width / 2
                        color: AppColors.bgDark
                        opacity: 0.85
                    }
                    onClicked: box.images.remove(index)
                }
            }
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            // One to five lines, then the field scrolls.
            Layout.preferredHeight: Math.min(Math.max(input.implicitHeight, input.lineHeight + 16),
                                             5 * input.lineHeight + 16)

            TextArea {
                id: input
                objectName: "input"
                textFormat: TextEdit.PlainText
                readonly property real lineHeight: metrics.lineSpacing
                text: box.text
                enabled: !box.busy
                placeholderText: box.hint
                placeholderTextColor: AppColors.textMuted
                Accessible.name: box.hint
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                color: AppColors.textPrimary
                selectionColor: AppColors.accent
                selectedTextColor: AppColors.onAccent
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.subtitleSize
                leftPadding: AppTheme.spacingXs
                rightPadding: AppTheme.spacingXs
                topPadding: AppTheme.spacingS
                bottomPadding: AppTheme.spacingS
                background: null
                onTextChanged: if (text !== box.text) box.textEdited(text)

                FontMetrics {
                    id: metrics
                    font: input.font
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS

            Item {
                implicitWidth: 40
                implicitHeight: 40
                IconButton {
                    id: attach
                    objectName: "attach"
                    anchors.fill: parent
                    name: Texts.t("attachImage")
                    iconSource: "qrc:/icons/add-photo.svg"
                    iconColor: AppColors.textSecondary
                    visible: !(box.images && box.images.picking)
                    enabled: !box.busy && box.images !== null
                    onClicked: picker.open()
                }
                Spinner {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: box.images && box.images.picking
                    color: AppColors.accent
                    strokeWidth: 2
                }
            }
            AppText {
                objectName: "status"
                Layout.fillWidth: true
                text: box.status
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AppButton {
                id: sendButton
                objectName: "send"
                Accessible.name: Texts.t("send")
                implicitWidth: 44
                implicitHeight: 44
                enabled: box.canSend
                opacity: enabled || box.busy ? 1 : 0.45
                focusPolicy: Qt.StrongFocus
                onClicked: if (box.canSend) box.send()
                Keys.onReturnPressed: sendButton.clicked()
                Keys.onEnterPressed: sendButton.clicked()
                background: Rectangle {
                    radius: width / 2
                    color: AppColors.accent
                    border.width: sendButton.visualFocus ? 2 : 0
                    border.color: AppColors.textPrimary
                }
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !box.busy
                        size: 20
                        source: "qrc:/icons/send.svg"
                        color: AppColors.onAccent
                        mirror: sendButton.LayoutMirroring.enabled
                    }
                    Spinner {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: box.busy
                        color: AppColors.onAccent
                        strokeWidth: 2
                    }
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
