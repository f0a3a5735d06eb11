import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// The wide layout's navigation: brand, the three pages, and the assistant at the bottom.
Rectangle {
    id: root

    property var shell
    property var items: []

    radius: AppTheme.radiusXxxl
    color: AppColors.bgDark
    border.width: 1
    border.color: AppColors.glassBorder

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingMl
        spacing: AppTheme.spacingXs

        Row {
            Layout.bottomMargin: AppTheme.spacingXl
            spacing: AppTheme.spacingM
            Rectangle {
                width: 40
                height: 40
                radius: AppTheme.radiusM
                color: AppColors.iconTile
                border.width: 1
                border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.35)
                MorvikMark {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Morvik"
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.titleSize
                font.weight: Font.ExtraBold
            }
        }

        Repeater {
            model: root.items
            NavTile {
                required property var modelData
                required property int index
                objectName: "navTile" + index
                Layout.fillWidth: true
                label: modelData.label
                glyph: modelData.glyph
                available: modelData.available
                selected: root.shell.index === index
                onActivated: root.shell.select(index)
                Keys.onUpPressed: root.shell.step(-1)
                Keys.onDownPressed: root.shell.step(1)
            }
        }

        Item { Layout.fillHeight: true }

        NavTile {
            objectName: "askTile"
            Layout.fillWidth: true
            label: Texts.t("askMorvik")
            icon: "qrc:/icons/sparkle.svg"
            selected: root.shell.askOpen
            onActivated: root.shell.toggleAsk()
        }
    }
}
