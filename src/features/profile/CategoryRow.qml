import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui

// A settings row: a tinted icon tile, a title, an optional subtitle on one line and a chevron.
AppButton {
    id: root

    property url iconSource
    property color tint: AppColors.accent
    property color titleColor: AppColors.textPrimary
    property string subtitle
    property bool chevron: true

    implicitHeight: Math.max(74, contentItem.implicitHeight + topPadding + bottomPadding)
    padding: AppTheme.spacingL
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Item {
        GlassCard {
            anchors.fill: parent
            glow: root.visualFocus
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusL
            visible: root.hovered || root.pressed
            color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b,
                           root.pressed ? 0.10 : 0.05)
        }
    }

    contentItem: RowLayout {
        spacing: AppTheme.spacingMl

        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: AppTheme.radiusM
            color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.16)

            AppIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                sourceSize: Qt.size(22, 22)
                source: root.iconSource
                color: root.tint
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXxxs

            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.text
                elide: Text.ElideRight
                color: root.titleColor
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
            }
            AppText {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                horizontalAlignment: Text.AlignLeft
                text: root.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
        }

        AppIcon {
            visible: root.chevron
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            sourceSize: Qt.size(20, 20)
            source: "qrc:/icons/chevron-right.svg"
            color: AppColors.textMuted
            mirror: root.LayoutMirroring.enabled
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
