import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// A grid of entry points; cells 2.6 times as wide as high in one column, else 1.5. The window
// decides the columns; a page squeezed by the docked panels takes fewer, so cards stay readable.
GridLayout {
    id: root

    property var entries: []
    property int cells: 1
    readonly property int fitting: Math.max(1, Math.min(cells, Math.floor((width + columnSpacing) / (220 + columnSpacing))))

    signal opened(string key)

    columns: fitting
    columnSpacing: AppTheme.spacingMl
    rowSpacing: AppTheme.spacingMl

    Repeater {
        model: root.entries
        ModuleCard {
            required property var modelData
            readonly property real cellWidth: (root.width - (root.fitting - 1) * root.columnSpacing) / root.fitting
            Layout.preferredWidth: cellWidth
            Layout.preferredHeight: Math.max(150, cellWidth / (root.fitting === 1 ? 2.6 : 1.5))
            Layout.fillWidth: true
            title: modelData.title
            desc: modelData.desc
            glyph: modelData.glyph
            available: modelData.enabled
            onOpened: root.opened(modelData.key)
        }
    }
}
