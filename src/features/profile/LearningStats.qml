import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// The learner's statistics: level, six figures, the last seven days and the badges. Nothing
// without a profile; only a hint before the first answer.
Column {
    id: root

    readonly property alias controller: stats

    visible: stats.hasProfile
    spacing: AppTheme.spacingM

    LearningStatsController {
        id: stats
        texts: Texts
        learner: AppState.learner
        courses: AppState.courses
    }

    component Heading: AppText {
        horizontalAlignment: Text.AlignLeft
        color: AppColors.textPrimary
        font.pixelSize: AppTheme.bodyLargeSize
        font.weight: Font.Bold
    }

    Heading {
        width: root.width
        text: Texts.t("statistics")
    }

    GlassCard {
        width: root.width
        height: noStats.implicitHeight + 2 * padding
        visible: !stats.hasAnswers

        AppText {
            id: noStats
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: Texts.t("noStatsYet")
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }
    }

    Column {
        width: root.width
        spacing: AppTheme.spacingM
        visible: stats.hasAnswers

        GlassCard {
            width: parent.width
            height: levelColumn.implicitHeight + 2 * padding

            Column {
                id: levelColumn
                width: parent.width
                spacing: AppTheme.spacingSm

                Item {
                    width: parent.width
                    height: Math.max(levelLabel.implicitHeight, xpLabel.implicitHeight)

                    AppText {
                        id: levelLabel
                        anchors.left: parent.left
                        text: stats.levelText
                        color: AppColors.textPrimary
                        font.pixelSize: AppTheme.subtitleSize
                        font.weight: Font.Bold
                    }
                    AppText {
                        id: xpLabel
                        anchors.right: parent.right
                        text: stats.xpText
                        color: AppColors.accentLight
                        font.pixelSize: AppTheme.bodySize
                        font.weight: Font.DemiBold
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 8
                    radius: AppTheme.radiusXxs
                    color: AppColors.surfaceHigh

                    Rectangle {
                        anchors.left: parent.left
                        width: parent.width * Math.max(0, Math.min(1, stats.levelProgress))
                        height: parent.height
                        radius: AppTheme.radiusXxs
                        color: AppColors.accent
                        Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
                    }
                }
            }
        }

        GridLayout {
            id: figureGrid
            width: parent.width
            columns: width < 420 ? 2 : 3
            columnSpacing: AppTheme.spacingSm
            rowSpacing: AppTheme.spacingSm

            Repeater {
                model: stats.figures

                GlassCard {
                    id: tile
                    required property var modelData
                    objectName: "figure-" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: figure.implicitHeight + 2 * padding
                    padding: AppTheme.spacingMl

                    Column {
                        id: figure
                        width: parent.width
                        spacing: AppTheme.spacingXxxs

                        AppText {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: tile.modelData.value
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.pageTitleSize
                            font.weight: Font.ExtraBold
                        }
                        AppText {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: tile.modelData.label
                            elide: Text.ElideRight
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.captionSize
                        }
                    }
                }
            }
        }

        GlassCard {
            width: parent.width
            height: weekColumn.implicitHeight + 2 * padding

            Column {
                id: weekColumn
                width: parent.width
                spacing: AppTheme.spacingM

                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: Texts.t("last7Days")
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.labelSize
                    font.weight: Font.DemiBold
                }

                Row {
                    id: bars
                    width: parent.width
                    readonly property real slot: width / 7

                    Repeater {
                        model: stats.days

                        Column {
                            id: day
                            required property var modelData
                            required property int index
                            width: bars.slot
                            spacing: AppTheme.spacingXxs

                            Item {
                                width: parent.width
                                height: 72 + 18

                                AppText {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    anchors.bottom: bar.top
                                    anchors.bottomMargin: 3
                                    visible: day.modelData.xp > 0
                                    text: day.modelData.xp
                                    color: AppColors.textSecondary
                                    font.pixelSize: AppTheme.captionSmallSize
                                }
                                Rectangle {
                                    id: bar
                                    property real grown
                                    anchors.bottom: parent.bottom
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: Math.min(28, parent.width - 10)
                                    height: day.modelData.height * grown
                                    radius: AppTheme.radiusXs
                                    color: AppColors.accent
                                    opacity: day.modelData.reachedGoal ? 1 : 0.35

                                    NumberAnimation on grown {
                                        from: 0
                                        to: 1
                                        duration: 400 + 60 * day.index
                                        easing.type: Easing.OutCubic
                                    }
                                }
                            }
                            AppText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: day.modelData.weekday
                                color: AppColors.textMuted
                                font.pixelSize: AppTheme.captionSize
                            }
                        }
                    }
                }
            }
        }

        Heading {
            width: parent.width
            text: Texts.t("badges")
        }

        Flow {
            id: badgeFlow
            width: parent.width
            spacing: AppTheme.spacingSm
            readonly property int perRow: width < 420 ? 3 : 4
            readonly property real tileWidth: (width - (perRow - 1) * spacing) / perRow

            Repeater {
                model: stats.badges

                Rectangle {
                    id: badge
                    required property var modelData
                    objectName: "badge-" + modelData.id
                    width: badgeFlow.tileWidth
                    height: 92 // room for a title of two lines, so that the rows line up
                    radius: AppTheme.radiusMl
                    color: modelData.earned
                           ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
                           : AppColors.glassFill
                    border.width: 1
                    border.color: modelData.earned
                                  ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.40)
                                  : AppColors.glassBorder

                    Column {
                        id: badgeColumn
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: AppTheme.spacingXs

                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 26
                            height: 26
                            sourceSize: Qt.size(26, 26)
                            source: badge.modelData.icon
                            color: badge.modelData.earned ? AppColors.accent : AppColors.textMuted
                        }
                        AppText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: badge.modelData.title
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: badge.modelData.earned ? AppColors.textPrimary : AppColors.textMuted
                            font.pixelSize: AppTheme.captionSize
                            font.weight: Font.DemiBold
                        }
                    }

                    HoverHandler {
                        id: badgeHover
                    }
                    ToolTip {
                        visible: badgeHover.hovered
                        delay: 300
                        text: badge.modelData.description
                        contentItem: AppText {
                            text: badge.modelData.description
                            wrapMode: Text.Wrap
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.labelSize
                        }
                        background: Rectangle {
                            radius: AppTheme.radiusS
                            color: AppColors.bgDark
                            border.width: 1
                            border.color: AppColors.glassBorder
                        }
                    }
                }
            }
        }
    }
}
