import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// One course on the projects page: its kind, title, progress and a button that asks before
// deleting it. A tap opens it.
GlassCard {
    id: card

    property string title
    property url icon
    property string kindLabel
    property bool highlighted: false
    property real progress: 0
    property string percent
    property string lastMock

    signal opened
    signal deleteAsked

    interactive: true
    padding: AppTheme.spacingL
    implicitHeight: content.implicitHeight + 2 * padding
    onTapped: card.opened()

    activeFocusOnTab: true
    Keys.onReturnPressed: card.opened()
    Keys.onEnterPressed: card.opened()
    Keys.onSpacePressed: card.opened()
    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.description: card.kindLabel + ", " + card.percent
    Accessible.onPressAction: card.opened()

    ColumnLayout {
        id: content
        width: card.width - 2 * card.padding
        spacing: AppTheme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingM

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 13
                color: AppColors.iconTile
                border.width: 1
                border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.3)
                AppIcon {
                    anchors.centerIn: parent
                    size: 22
                    source: card.icon
                    color: AppColors.accentLight
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXxxs
                AppText {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: card.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.bodyLargeSize
                    font.bold: true
                }
                AppText {
                    objectName: "kindLabel"
                    Layout.fillWidth: true
                    text: card.kindLabel
                    elide: Text.ElideRight
                    color: card.highlighted ? AppColors.accent : AppColors.textSecondary
                    font.pixelSize: AppTheme.labelSize
                    font.bold: card.highlighted
                }
            }
            IconButton {
                objectName: "more"
                name: Texts.t("deleteProject")
                iconSource: "qrc:/icons/more.svg"
                iconColor: AppColors.textSecondary
                onClicked: card.deleteAsked()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingSm
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: AppColors.surfaceHigh
                Accessible.role: Accessible.ProgressBar
                Accessible.name: card.percent
                Rectangle {
                    // Filled from the reading start: the bar mirrors with the layout.
                    x: card.LayoutMirroring.enabled ? parent.width - width : 0
                    width: parent.width * Math.max(0, Math.min(1, card.progress))
                    height: parent.height
                    radius: 3
                    color: AppColors.accent
                }
            }
            AppText {
                text: card.percent
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.captionSize
                font.bold: true
            }
        }

        AppText {
            Layout.fillWidth: true
            visible: card.lastMock.length > 0
            text: card.lastMock
            wrapMode: Text.Wrap
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.labelSize
        }
    }
}
