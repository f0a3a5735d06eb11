import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State

// The top of a detail view: a text button back to the settings list, then the view's title.
Column {
    id: root

    property string title
    property alias backButton: back

    signal backRequested

    spacing: AppTheme.spacingXxs

    AppButton {
        id: back
        objectName: "sectionBack"
        Accessible.name: Texts.t("settings")
        anchors.left: parent.left // at the start of the line, also right to left
        leftPadding: AppTheme.spacingXs
        rightPadding: AppTheme.spacingM
        topPadding: AppTheme.spacingS
        bottomPadding: AppTheme.spacingS
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        onClicked: root.backRequested()
        Keys.onReturnPressed: root.backRequested()
        Keys.onEnterPressed: root.backRequested()

        background: Rectangle {
            radius: AppTheme.radiusSm
            color: back.hovered ? AppColors.surfaceHigh : "transparent"
            border.width: back.visualFocus ? 1.4 : 0
            border.color: AppColors.accent
        }
        contentItem: Row {
            spacing: AppTheme.spacingXs
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                source: "qrc:/icons/arrow-back.svg"
                color: AppColors.accentLight
                mirror: back.LayoutMirroring.enabled
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.t("settings")
                color: AppColors.accentLight
                font.pixelSize: AppTheme.bodySize
                font.weight: Font.DemiBold
            }
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    GradientText {
        width: root.width
        horizontalAlignment: Text.AlignLeft
        text: root.title
        font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.titleLargeSize, weight: Font.ExtraBold,
                        letterSpacing: -0.4 })
    }
}
