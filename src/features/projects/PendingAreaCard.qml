import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// The areas of a course still waiting to be built: the first one is built on request.
GlassCard {
    id: card

    property int count: 0
    property string moreText
    property string bodyText
    property string buttonText
    property bool building: false

    signal build

    padding: AppTheme.spacingXl
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: card.width - 2 * card.padding
        spacing: AppTheme.spacingSm

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingSm
            AppIcon {
                size: 22
                source: "qrc:/icons/hourglass.svg"
                color: AppColors.accent
            }
            Heading {
                Layout.fillWidth: true
                text: Texts.t("pendingAreaTitle")
                font.pixelSize: AppTheme.bodyLargeSize
                font.bold: true
            }
            Spinner {
                objectName: "pendingSpinner"
                visible: card.building
                width: 18
                height: 18
                color: AppColors.accent
                strokeWidth: 2
            }
            AppText {
                visible: card.moreText.length > 0
                text: card.moreText
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
        }
        AppText {
            objectName: "pendingBody"
            Layout.fillWidth: true
            text: card.bodyText
            wrapMode: Text.Wrap
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }
        GlowButton {
            objectName: "buildPending"
            Layout.fillWidth: true
            implicitHeight: 46
            text: card.buttonText
            tapAction: card.building ? null : () => card.build()
        }
    }
}
