import QtQuick
import Morvik.Ui

// One sidebar entry: a glyph or an icon and its label; tinted while selected.
Rectangle {
    id: root

    property string label
    property int glyph: -1 // an RGlyph kind, or -1 for `icon`
    property url icon
    property bool selected: false
    property bool available: true

    signal activated

    implicitHeight: 46
    radius: AppTheme.radiusM
    color: selected ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.12)
                    : mouse.containsMouse && available ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.05)
                                                       : "transparent"
    Behavior on color { ColorAnimation { duration: 200 } }
    border.width: activeFocus ? 1.5 : 0
    border.color: AppColors.accent
    opacity: available ? 1 : 0.45
    activeFocusOnTab: available
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: available
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: if (root.available) root.activated()

    readonly property color tint: selected ? AppColors.accent : AppColors.textSecondary

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingMl
        spacing: AppTheme.spacingM
        MorvikGlyph {
            visible: root.glyph >= 0
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            glyph: Math.max(0, root.glyph)
            color: root.tint
        }
        AppIcon {
            visible: root.glyph < 0
            anchors.verticalCenter: parent.verticalCenter
            source: root.icon
            sourceSize: Qt.size(22, 22)
            color: root.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: root.tint
            font.pixelSize: AppTheme.subtitleSize
            font.weight: root.selected ? Font.DemiBold : Font.Medium
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.available ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.available) root.activated()
    }
    Keys.onReturnPressed: if (available) activated()
    Keys.onSpacePressed: if (available) activated()
}
