import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Images

// The best picture found for a search term, with its caption and credit line; nothing at all
// when no picture could be found or loaded.
Item {
    id: root

    property string query
    // Height of the picture box.
    property int boxHeight: 260
    property bool diagram: false
    property string caption

    readonly property bool showing: controller.loading || controller.hasPicture
    // At full width and at most the box's height: a photograph fills that box, a diagram is
    // fitted whole into it.
    readonly property real fullHeight: controller.pictureReady ? width * controller.pictureAspect
                                                               : boxHeight
    readonly property real frameHeight: Math.min(boxHeight, fullHeight)

    implicitHeight: showing ? column.implicitHeight : 0
    visible: showing

    LessonImageController {
        id: controller
        images: AppState.images
        query: root.query
        diagram: root.diagram
        caption: root.caption
    }

    Column {
        id: column
        width: parent.width
        spacing: AppTheme.spacingS

        Item {
            id: frame
            objectName: "pictureFrame"
            width: parent.width
            height: root.frameHeight
            Accessible.role: Accessible.Graphic
            Accessible.name: controller.accessibleName

            // While the search runs and the picture loads.
            Rectangle {
                objectName: "picturePlaceholder"
                anchors.fill: parent
                radius: AppTheme.radiusMl
                color: AppColors.glassFill
                border.color: AppColors.glassBorder
                visible: !controller.pictureReady

                AppIcon {
                    anchors.centerIn: parent
                    size: 36
                    source: "qrc:/icons/image.svg"
                    color: AppColors.textMuted
                    opacity: 0.6
                }
            }

            RoundedPicture {
                objectName: "picture"
                anchors.fill: parent
                visible: controller.pictureReady
                image: controller.picture
                radius: AppTheme.radiusMl
                fillMode: root.diagram ? RoundedPicture.Fit : RoundedPicture.Crop
                // Diagrams are often drawn on nothing; a white sheet keeps their lines readable
                // on the dark palette.
                backdrop: root.diagram ? "white" : "transparent"
            }
        }

        AppText {
            objectName: "pictureCaption"
            width: parent.width
            visible: text !== ""
            text: controller.captionText
            font: AppTheme.bodyMedium
            color: AppColors.textSecondary
            wrapMode: Text.Wrap
        }

        Row {
            objectName: "pictureCredit"
            width: parent.width
            spacing: AppTheme.spacingXs
            visible: controller.hasPicture

            AppIcon {
                id: globe
                size: 14
                source: "qrc:/icons/globe.svg"
                color: AppColors.textMuted
                y: Math.max(0, (credit.font.pixelSize * 1.3 - height) / 2)
            }

            AppText {
                id: credit
                objectName: "pictureCreditText"
                width: parent.width - globe.width - parent.spacing
                text: controller.creditLine
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.captionSize
                color: AppColors.textMuted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
