import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// The narrow layout's navigation, floating above the page.
Rectangle {
    id: root

    property var shell
    property var items: []

    implicitHeight: 66
    radius: AppTheme.radiusXl
    color: AppColors.bgDark
    border.width: 1
    border.color: AppColors.glassBorder

    RowLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXs
        spacing: AppTheme.spacingXs

        Repeater {
            model: root.items
            Rectangle {
                id: item
                required property var modelData
                required property int index
                readonly property bool selected: root.shell.index === index
                objectName: "barItem" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: AppTheme.radiusMl
                color: selected ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.12) : "transparent"
                Behavior on color { ColorAnimation { duration: 220 } }
                opacity: modelData.available ? 1 : 0.45
                border.width: activeFocus ? 1.5 : 0
                border.color: AppColors.accent
                activeFocusOnTab: modelData.available
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label

                Column {
                    anchors.centerIn: parent
                    spacing: 3
                    MorvikGlyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 23
                        height: 23
                        glyph: item.modelData.glyph
                        color: item.selected ? AppColors.accent : AppColors.textSecondary
                    }
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        color: item.selected ? AppColors.accent : AppColors.textSecondary
                        font.pixelSize: AppTheme.captionSmallSize
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (item.modelData.available) root.shell.select(item.index)
                }
                Keys.onReturnPressed: root.shell.select(index)
                Keys.onSpacePressed: root.shell.select(index)
                Keys.onLeftPressed: root.shell.step(LayoutMirroring.enabled ? 1 : -1)
                Keys.onRightPressed: root.shell.step(LayoutMirroring.enabled ? -1 : 1)
            }
        }
    }
}
