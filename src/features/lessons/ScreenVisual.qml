import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Images

// The visual of one lesson screen, by its kind: numbered steps, a list of points, two columns
// to compare, a reading text with its sources, or a concept card. A picture stands above it
// when the screen names one.
ColumnLayout {
    id: root

    /// What the screen shows (ScreenDisplay as a map).
    property var screen: ({})
    readonly property string kind: root.screen.kind || "concept"

    spacing: AppTheme.spacingM

    // The picture view decides itself whether it shows: it goes when nothing usable is found.
    Loader {
        objectName: "image"
        Layout.fillWidth: true
        active: (root.screen.imageQuery || "").length > 0
        visible: active
        // Laid out even while it shows nothing, so that it has its width to search and load
        // with; then it takes no room, not even the gap below it.
        Layout.preferredHeight: item ? item.implicitHeight : 0
        Layout.bottomMargin: item && item.implicitHeight > 0 ? 0 : -root.spacing

        sourceComponent: LessonImageView {
            query: root.screen.imageQuery
            boxHeight: root.screen.imageHeight
            diagram: root.screen.diagram
            caption: root.screen.caption
        }
    }

    // Steps: one card per step with its number.
    Repeater {
        model: root.kind === "steps" ? root.screen.items : []

        GlassCard {
            required property string modelData
            required property int index
            objectName: "step" + index
            Layout.fillWidth: true
            implicitWidth: 0
            implicitHeight: Math.max(stepText.implicitHeight, 30) + 2 * padding

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingM
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 15
                    color: AppColors.accent
                    AppText {
                        anchors.centerIn: parent
                        text: index + 1
                        color: AppColors.onAccent
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        Accessible.ignored: true
                    }
                }
                AppText {
                    id: stepText
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: modelData
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.subtitleSize
                    lineHeight: 1.25
                    Accessible.name: (index + 1) + ". " + modelData
                }
            }
        }
    }

    // Bullets: one card listing the points.
    GlassCard {
        objectName: "bullets"
        Layout.fillWidth: true
        visible: root.kind === "bullets"
        implicitWidth: 0
        implicitHeight: pointsColumn.implicitHeight + 2 * padding

        ColumnLayout {
            id: pointsColumn
            width: parent.width
            spacing: AppTheme.spacingM
            Repeater {
                model: root.kind === "bullets" ? root.screen.items : []
                RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingSm
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: AppTheme.spacingXxxs
                        size: 16
                        source: "qrc:/icons/sparkle.svg"
                        color: AppColors.accent
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: modelData
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.subtitleSize
                        lineHeight: 1.25
                    }
                }
            }
        }
    }

    // Compare: two columns side by side.
    RowLayout {
        objectName: "compare"
        Layout.fillWidth: true
        visible: root.kind === "compare"
        spacing: AppTheme.spacingM

        Repeater {
            model: root.kind === "compare"
                   ? [{ title: root.screen.leftTitle, entries: root.screen.left, tone: AppColors.accent },
                      { title: root.screen.rightTitle, entries: root.screen.right, tone: AppColors.success }]
                   : []

            GlassCard {
                id: side
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                implicitWidth: 0
                implicitHeight: sideColumn.implicitHeight + 2 * padding

                ColumnLayout {
                    id: sideColumn
                    width: parent.width
                    spacing: AppTheme.spacingSm
                    Heading {
                        Layout.fillWidth: true
                        text: side.modelData.title
                        font.pixelSize: AppTheme.bodyLargeSize
                        font.bold: true
                    }
                    Repeater {
                        model: side.modelData.entries
                        RowLayout {
                            required property string modelData
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingS
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 7
                                implicitWidth: 8
                                implicitHeight: 8
                                radius: AppTheme.radiusXxs
                                color: side.modelData.tone
                            }
                            AppText {
                                Layout.fillWidth: true
                                text: modelData
                                wrapMode: Text.Wrap
                                font.pixelSize: AppTheme.bodySize
                                lineHeight: 1.25
                            }
                        }
                    }
                }
            }
        }
    }

    // Text: the reading text, then its sources.
    GlassCard {
        objectName: "reading"
        Layout.fillWidth: true
        visible: root.kind === "text"
        implicitWidth: 0
        implicitHeight: readingColumn.implicitHeight + 2 * padding
        padding: AppTheme.spacingXxl

        ColumnLayout {
            id: readingColumn
            width: parent.width
            spacing: AppTheme.spacingMl

            TextEdit {
                objectName: "readingText"
                textFormat: TextEdit.PlainText
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.kind === "text" ? root.screen.text : ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                color: AppColors.textPrimary
                selectionColor: AppColors.accent
                selectedTextColor: AppColors.onAccent
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLargeSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: root.kind === "text" ? root.screen.quotes : []
                RowLayout {
                    required property string modelData
                    required property int index
                    objectName: "quote" + index
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingM
                    Rectangle {
                        Layout.fillHeight: true
                        implicitWidth: 3
                        color: AppColors.accent
                    }
                    TextEdit {
                        textFormat: TextEdit.PlainText
                        Layout.fillWidth: true
                        text: modelData
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        horizontalAlignment: TextEdit.AlignLeft
                        color: AppColors.textSecondary
                        selectionColor: AppColors.accent
                        selectedTextColor: AppColors.onAccent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.subtitleSize
                        font.italic: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    // Concept, and every other kind: the emoji, the term and its definition.
    GlassCard {
        objectName: "concept"
        Layout.fillWidth: true
        visible: root.kind === "concept"
        implicitWidth: 0
        implicitHeight: conceptColumn.implicitHeight + 2 * padding
        padding: AppTheme.spacingXxxl

        ColumnLayout {
            id: conceptColumn
            width: parent.width
            spacing: AppTheme.spacingSm
            AppText {
                objectName: "emoji"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.emoji || ""
                font.pixelSize: AppTheme.heroSize
                Accessible.ignored: true
            }
            AppText {
                objectName: "term"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.term || ""
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                Accessible.role: Accessible.Heading
            }
            AppText {
                objectName: "definition"
                Layout.fillWidth: true
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.definition || ""
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodyLargeSize
                lineHeight: 1.3
            }
        }
    }
}
