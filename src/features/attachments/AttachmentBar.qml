import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Attachments

// Two small buttons to attach a PDF or a photo, then one chip per attached file with its kind,
// its name and a mark to remove it.
Flow {
    id: root

    required property AttachmentList attachments
    property bool enabledPicking: true

    spacing: AppTheme.spacingS

    FileDialog {
        id: pdfPicker
        objectName: "pdfPicker"
        fileMode: FileDialog.OpenFile
        nameFilters: ["PDF (*.pdf)"]
        onAccepted: root.attachments.addPdf(pdfPicker.selectedFile)
    }
    FileDialog {
        id: photoPicker
        objectName: "photoPicker"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"]
        onAccepted: root.attachments.addPhoto(photoPicker.selectedFile)
    }

    Repeater {
        model: [{ name: "pdf", label: "PDF", icon: "qrc:/Morvik/Attachments/icons/pdf.svg",
                  picker: pdfPicker },
                { name: "photo", label: Texts.t("photo"), icon: "qrc:/icons/image.svg",
                  picker: photoPicker }]

        AppButton {
            id: pick
            required property var modelData
            objectName: modelData.name
            enabled: root.enabledPicking
            implicitHeight: 36
            implicitWidth: pickRow.implicitWidth + 24
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            opacity: enabled ? 1 : 0.5
            Accessible.name: modelData.label
            Keys.onReturnPressed: pick.clicked()
            Keys.onEnterPressed: pick.clicked()
            onClicked: modelData.picker.open()

            background: Rectangle {
                radius: AppTheme.radiusSm
                color: pick.hovered ? AppColors.surfaceHigh : AppColors.glassFill
                border.width: pick.visualFocus ? 2 : 1
                border.color: pick.visualFocus ? AppColors.accent : AppColors.glassBorder
            }
            contentItem: Item {
                Row {
                    id: pickRow
                    anchors.centerIn: parent
                    spacing: AppTheme.spacingXs
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 18
                        source: pick.modelData.icon
                        color: AppColors.accentLight
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: pick.modelData.label
                        font.pixelSize: AppTheme.labelSize
                        font.bold: true
                        Accessible.ignored: true
                    }
                }
            }
            HoverHandler {
                cursorShape: AppTheme.handCursor
            }
        }
    }

    Repeater {
        model: root.attachments.model

        Rectangle {
            id: chip
            required property int index
            required property string name
            required property bool isImage
            objectName: "chip" + index
            implicitHeight: 36
            implicitWidth: chipRow.implicitWidth + 18
            radius: AppTheme.radiusXl
            color: AppColors.iconTile
            border.width: 1
            border.color: AppColors.glassBorder

            RowLayout {
                id: chipRow
                anchors.centerIn: parent
                spacing: AppTheme.spacingXs
                AppIcon {
                    size: 16
                    source: chip.isImage ? "qrc:/icons/image.svg"
                                         : "qrc:/Morvik/Attachments/icons/pdf.svg"
                    color: AppColors.accentLight
                }
                AppText {
                    objectName: "chipName"
                    Layout.maximumWidth: 180
                    text: chip.name
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: AppTheme.labelSize
                }
                IconButton {
                    objectName: "removeAttachment"
                    implicitWidth: 26
                    implicitHeight: 26
                    iconSize: 14
                    name: Texts.t("delete")
                    Accessible.description: chip.name
                    showTip: false
                    iconSource: "qrc:/icons/close.svg"
                    onClicked: root.attachments.remove(chip.index)
                }
            }
        }
    }
}
