import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// Cards of the review deck: how many are due, or that nothing is. While reviews are due, a
// tap (or a screen reader's press, or Enter) starts them.
GlassCard {
    id: root

    property var controller
    readonly property bool due: controller.dueCount > 0

    signal started

    function start() {
        if (root.due)
            root.started()
    }

    glow: due || activeFocus
    padding: AppTheme.spacingL
    interactive: due
    activeFocusOnTab: due
    onTapped: root.start()
    Keys.onReturnPressed: root.start()
    Keys.onEnterPressed: root.start()
    Keys.onSpacePressed: root.start()
    Accessible.role: due ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.controller.reviewTitle
    Accessible.description: root.controller.reviewLine
    Accessible.focusable: due
    Accessible.onPressAction: root.start()

    Rectangle {
        // The card's border, stronger while reviews wait.
        parent: root
        anchors.fill: parent
        radius: AppTheme.radiusL
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, root.due ? 0.5 : 0.18)
    }

    RowLayout {
        width: root.width - 2 * root.padding
        spacing: AppTheme.spacingMl

        Rectangle {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            radius: 13
            color: AppColors.iconTile
            AppIcon {
                anchors.centerIn: parent
                source: root.due ? "qrc:/icons/replay.svg" : "qrc:/icons/done-all.svg"
                sourceSize: Qt.size(24, 24)
                color: root.due ? AppColors.accentLight : AppColors.textMuted
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXxxs
            AppText {
                objectName: "reviewTitle"
                Layout.fillWidth: true
                text: root.controller.reviewTitle
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.bodyLargeSize
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: root.controller.reviewLine
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        MorvikGlyph {
            visible: root.due
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            glyph: RGlyph.Arrow
            color: AppColors.accentLight
            mirrored: root.LayoutMirroring.enabled
        }
    }
}
