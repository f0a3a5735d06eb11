import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// One row of a course's mind map: the centre, a folder header, a connector line or a block.
// Only the next block and finished ones open; later blocks are locked.
Item {
    id: row

    required property string kind
    required property string label
    required property string counts
    required property bool folderOpen
    required property int index
    required property string badge
    required property string title
    required property string goal
    required property string vocabLabel
    required property bool done
    required property bool isCurrent
    required property bool isLocked
    required property bool indented
    required property bool canOpen

    signal opened(int index)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: row.width
        sourceComponent: row.kind === "center" ? center
                       : row.kind === "group" ? group
                       : row.kind === "connector" ? connector : node
    }

    Component {
        id: center
        Item {
            implicitHeight: centerBox.implicitHeight + 8
            Rectangle {
                id: centerBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, centerRow.implicitWidth + 36)
                implicitHeight: centerRow.implicitHeight + 28
                radius: AppTheme.radiusL
                color: AppColors.iconTile
                border.width: 1.5
                border.color: AppColors.accent
                Accessible.role: Accessible.Heading
                Accessible.name: row.label
                RowLayout {
                    id: centerRow
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 36)
                    spacing: AppTheme.spacingSm
                    AppIcon {
                        size: 22
                        source: "qrc:/icons/tree.svg"
                        color: AppColors.accentLight
                    }
                    AppText {
                        Layout.maximumWidth: row.width - 90
                        text: row.label
                        wrapMode: Text.Wrap
                        color: AppColors.textPrimary
                        font.pixelSize: AppTheme.titleSmallSize
                        font.bold: true
                    }
                }
            }
        }
    }

    Component {
        id: group
        RowLayout {
            implicitHeight: 44
            spacing: AppTheme.spacingSm
            Accessible.role: Accessible.Heading
            Accessible.name: row.label + " " + row.counts
            AppIcon {
                size: 20
                source: row.folderOpen ? "qrc:/icons/folder-open.svg" : "qrc:/icons/folder.svg"
                color: AppColors.accent
            }
            AppText {
                Layout.fillWidth: true
                text: row.label
                elide: Text.ElideRight
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.subtitleSize
                font.bold: true
            }
            AppText {
                text: row.counts
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
                font.bold: true
            }
        }
    }

    Component {
        id: connector
        Item {
            implicitHeight: 14
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2
                height: parent.height
                radius: 1
                color: AppColors.glassBorder
            }
        }
    }

    Component {
        id: node
        Item {
            implicitHeight: card.implicitHeight + 8

            Rectangle {
                id: card
                objectName: "node"
                x: row.LayoutMirroring.enabled ? 0 : (row.indented ? 14 : 0)
                y: 4
                width: parent.width - (row.indented ? 14 : 0)
                implicitHeight: nodeRow.implicitHeight + 24
                radius: AppTheme.radiusMl
                opacity: row.isLocked ? 0.55 : 1
                color: hover.hovered && row.canOpen ? AppColors.surfaceHigh : AppColors.glassFill
                border.width: row.isCurrent || card.activeFocus ? 2 : 1
                border.color: row.isCurrent || card.activeFocus ? AppColors.accent : AppColors.glassBorder

                activeFocusOnTab: row.canOpen
                Keys.onReturnPressed: row.opened(row.index)
                Keys.onEnterPressed: row.opened(row.index)
                Keys.onSpacePressed: row.opened(row.index)
                Accessible.role: row.canOpen ? Accessible.Button : Accessible.StaticText
                Accessible.name: row.title
                Accessible.description: row.goal
                Accessible.onPressAction: if (row.canOpen) row.opened(row.index)

                HoverHandler {
                    id: hover
                    enabled: row.canOpen
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    enabled: row.canOpen
                    onTapped: row.opened(row.index)
                }

                RowLayout {
                    id: nodeRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: AppTheme.spacingMl
                    spacing: AppTheme.spacingM

                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 15
                        color: row.done ? AppColors.success
                                        : row.isCurrent ? AppColors.accent : AppColors.surfaceHigh
                        AppIcon {
                            anchors.centerIn: parent
                            visible: row.done || row.isLocked
                            size: 16
                            source: row.done ? "qrc:/icons/check.svg" : "qrc:/icons/lock.svg"
                            color: row.done ? AppColors.onAccent : AppColors.textSecondary
                        }
                        AppText {
                            anchors.centerIn: parent
                            visible: !row.done && !row.isLocked
                            text: row.badge
                            color: row.isCurrent ? AppColors.onAccent : AppColors.textSecondary
                            font.pixelSize: AppTheme.labelSize
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        AppText {
                            Layout.fillWidth: true
                            text: row.title
                            wrapMode: Text.Wrap
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.subtitleSize
                            font.bold: true
                        }
                        AppText {
                            Layout.fillWidth: true
                            visible: row.goal.length > 0
                            text: row.goal
                            wrapMode: Text.Wrap
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.labelSize
                        }
                        RowLayout {
                            visible: row.vocabLabel.length > 0
                            spacing: AppTheme.spacingXs
                            AppIcon {
                                size: 14
                                source: "qrc:/icons/cards.svg"
                                color: AppColors.accent
                            }
                            AppText {
                                text: row.vocabLabel
                                color: AppColors.accent
                                font.pixelSize: AppTheme.captionSize
                            }
                        }
                    }
                    AppIcon {
                        visible: row.isCurrent
                        size: 22
                        source: "qrc:/icons/play.svg"
                        color: AppColors.accent
                        mirror: row.LayoutMirroring.enabled
                    }
                }
            }
        }
    }
}
