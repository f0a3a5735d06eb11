import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// One entry point: glyph tile, title and description, an arrow. Entries whose page is not
// there yet show, dimmed, and do not react.
Item {
    id: root

    property string title
    property string desc
    property int glyph: RGlyph.Learn
    property color tint: AppColors.accent
    property bool available: true

    signal opened

    readonly property bool hot: available && card.hovered
    enabled: available // a screen reader says it cannot be used yet
    activeFocusOnTab: available
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: desc
    Accessible.focusable: available
    Accessible.onPressAction: if (root.available) root.opened()

    GlassCard {
        id: card
        anchors.fill: parent
        padding: AppTheme.spacingXxl
        interactive: root.available
        glow: root.hot || root.activeFocus
        glowColor: root.tint
        scale: root.hot ? 1.02 : 1
        Behavior on scale { NumberAnimation { duration: 180 } }
        onTapped: if (root.available) root.opened()

        // Tile and arrow on top, title and description at the foot: fills the tall cells of
        // the wide grids and the short ones of the single column alike.
        // An entry that cannot open yet dims its content, not the card: a see-through card
        // would show its own shadow through it.
        ColumnLayout {
            width: card.width - 2 * card.padding
            height: card.height - 2 * card.padding
            spacing: AppTheme.spacingXxs
            opacity: root.available ? 1 : 0.45

            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    Layout.preferredWidth: 52
                    Layout.preferredHeight: 52
                    radius: 15
                    color: AppColors.iconTile
                    border.width: 1
                    border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, root.hot ? 0.6 : 0.26)
                    Behavior on border.color { ColorAnimation { duration: 180 } }
                    MorvikGlyph {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        glyph: root.glyph
                        color: AppColors.accentLight
                    }
                }
                Item { Layout.fillWidth: true }
                MorvikGlyph {
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    glyph: RGlyph.Arrow
                    color: AppColors.textMuted
                    mirrored: root.LayoutMirroring.enabled
                }
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 6 }
            AppText {
                Layout.fillWidth: true
                text: root.title
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.titleSmallSize
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AppText {
                id: description
                Layout.fillWidth: true
                // Two lines kept whatever the text, so the titles of neighbouring cards line up.
                Layout.minimumHeight: Math.ceil(2 * descriptionMetrics.lineSpacing) + 1
                verticalAlignment: Text.AlignTop
                text: root.desc
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                FontMetrics {
                    id: descriptionMetrics
                    font: description.font
                }
            }
        }
    }

    Keys.onReturnPressed: if (available) opened()
    Keys.onSpacePressed: if (available) opened()
}
