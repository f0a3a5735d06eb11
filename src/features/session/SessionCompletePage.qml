import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Session

// What a finished practice session earned: the trophy, the score, points, accuracy, streak and
// level, the banners that apply, new badges and the way on. Closes with `closed(again)`.
FocusScope {
    id: root

    // The runner hands in a controller holding its outcome; alone, the page makes its own.
    property SessionCompleteController controller: SessionCompleteController {
        texts: Texts
        learner: AppState.learner
    }

    signal closed(bool again)

    function close(again) {
        root.closed(again)
        Nav.pop()
    }

    component Tile: GlassCard {
        id: tile
        property string label
        property bool highlighted: false
        default property alias extra: slot.data
        glow: highlighted
        height: 112
        padding: AppTheme.spacingMl

        Column {
            width: parent.width
            spacing: AppTheme.spacingS

            AppText {
                width: parent.width
                text: tile.label
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
            Item {
                id: slot
                width: parent.width
                height: 60
            }
        }
    }

    component Figure: AppText {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: AppColors.textPrimary
        font.pixelSize: AppTheme.headlineMediumSize
        font.weight: Font.ExtraBold
    }

    component Banner: Rectangle {
        id: banner
        property string text
        property url iconSource
        property color tint: AppColors.accent
        width: parent ? parent.width : 0
        height: bannerText.implicitHeight + 24
        radius: AppTheme.radiusM
        color: Qt.rgba(tint.r, tint.g, tint.b, AppColors.isLight ? 0.12 : 0.16)
        border.width: 1
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

        AppIcon {
            id: bannerIcon
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingMl
            anchors.verticalCenter: parent.verticalCenter
            sourceSize: Qt.size(20, 20)
            source: banner.iconSource
            color: banner.tint
        }
        AppText {
            id: bannerText
            anchors.left: bannerIcon.right
            anchors.leftMargin: AppTheme.spacingSm
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingMl
            anchors.verticalCenter: parent.verticalCenter
            text: banner.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodySize
            font.bold: true
        }
    }

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "scroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        clip: true
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(520, flick.width - 40)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 32
            spacing: AppTheme.spacingL

            Item {
                width: parent.width
                height: 112

                Rectangle {
                    id: trophy
                    objectName: "trophy"
                    property real spring: 0
                    anchors.centerIn: parent
                    width: 104
                    height: 104
                    radius: width / 2
                    // The elastic overshoot stays within 1.4.
                    scale: Math.min(1.4, spring)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: AppColors.accentGradientStart }
                        GradientStop { position: 1.0; color: AppColors.accentGradientEnd }
                    }

                    NumberAnimation on spring {
                        from: 0
                        to: 1
                        duration: 520
                        easing.type: Easing.OutElastic
                        easing.amplitude: 1.2
                        easing.period: 0.45
                    }

                    AppIcon {
                        anchors.centerIn: parent
                        sourceSize: Qt.size(52, 52)
                        source: root.controller.perfect ? "qrc:/icons/sparkles.svg"
                                                        : "qrc:/icons/check.svg"
                        color: AppColors.onAccent
                    }
                }
            }

            GradientText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Texts.t("sessionDone")
                font: AppTheme.displaySmall
            }
            AppText {
                objectName: "score"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.controller.score
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodyLargeSize
            }

            Row {
                width: parent.width
                spacing: AppTheme.spacingM

                Tile {
                    objectName: "xpTile"
                    width: (parent.width - parent.spacing) / 2
                    label: Texts.t("xpEarned")

                    Figure {
                        id: xpFigure
                        objectName: "xpFigure"
                        anchors.left: parent.left
                        property int counted: 0
                        // Counts up again whenever another outcome is shown.
                        readonly property int target: root.controller.xpGained
                        function count() {
                            counting.to = target
                            counting.restart()
                        }
                        onTargetChanged: count()
                        Component.onCompleted: count()
                        text: "+" + counted
                        color: AppColors.accentLight

                        NumberAnimation {
                            id: counting
                            target: xpFigure
                            property: "counted"
                            from: 0
                            duration: 900
                            easing.type: Easing.OutCubic
                        }
                    }
                }
                Tile {
                    objectName: "accuracyTile"
                    width: (parent.width - parent.spacing) / 2
                    label: Texts.t("accuracy")

                    ProgressRing {
                        id: ring
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 54
                        height: 54
                        strokeWidth: 6
                        value: root.controller.accuracy

                        AppText {
                            anchors.centerIn: parent
                            text: root.controller.accuracyText
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.labelSize
                            font.bold: true
                        }
                    }
                }
            }

            Row {
                width: parent.width
                spacing: AppTheme.spacingM

                Tile {
                    objectName: "streakTile"
                    width: (parent.width - parent.spacing) / 2
                    label: Texts.t("dashboardStreak")
                    highlighted: root.controller.goalReached
                    glowColor: AppColors.warning

                    Row {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: AppTheme.spacingS
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            sourceSize: Qt.size(28, 28)
                            source: "qrc:/icons/flame.svg"
                            color: AppColors.warning
                        }
                        Figure {
                            text: root.controller.streak
                        }
                    }
                }
                Tile {
                    objectName: "levelTile"
                    width: (parent.width - parent.spacing) / 2
                    label: Texts.t("level")
                    highlighted: root.controller.levelUp

                    Row {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: AppTheme.spacingS
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            sourceSize: Qt.size(28, 28)
                            source: "qrc:/icons/medal.svg"
                            color: AppColors.accent
                        }
                        Figure {
                            text: root.controller.level
                        }
                    }
                }
            }

            Banner {
                objectName: "levelUpBanner"
                visible: root.controller.levelUpBanner.length > 0
                text: root.controller.levelUpBanner
                iconSource: "qrc:/icons/trophy.svg"
            }
            Banner {
                objectName: "goalBanner"
                visible: root.controller.goalBanner
                text: Texts.t("goalReached")
                iconSource: "qrc:/icons/flag.svg"
                tint: AppColors.success
            }
            Banner {
                objectName: "streakSavedBanner"
                visible: root.controller.streakSavedBanner
                text: Texts.t("streakSaved")
                iconSource: "qrc:/icons/flame.svg"
                tint: AppColors.warning
            }

            AppText {
                objectName: "badgesHeading"
                width: parent.width
                visible: root.controller.badges.length > 0
                topPadding: AppTheme.spacingXs
                text: Texts.t("newBadges")
                horizontalAlignment: Text.AlignLeft
                color: AppColors.textPrimary
                font: AppTheme.titleLarge
            }
            Repeater {
                model: root.controller.badges
                delegate: GlassCard {
                    required property var modelData
                    width: column.width
                    height: badgeText.implicitHeight + 2 * padding
                    padding: AppTheme.spacingMl
                    glow: true

                    Rectangle {
                        id: badgeIcon
                        width: 44
                        height: 44
                        radius: AppTheme.radiusM
                        color: AppColors.iconTile
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter

                        AppIcon {
                            anchors.centerIn: parent
                            sourceSize: Qt.size(24, 24)
                            source: modelData.icon
                            color: AppColors.accent
                        }
                    }
                    Column {
                        id: badgeText
                        anchors.left: badgeIcon.right
                        anchors.leftMargin: AppTheme.spacingMl
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3

                        AppText {
                            width: parent.width
                            text: modelData.title
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.subtitleSize
                            font.bold: true
                        }
                        AppText {
                            width: parent.width
                            text: modelData.description
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.labelSize
                        }
                    }
                }
            }

            AppText {
                objectName: "xpToGoal"
                width: parent.width
                visible: root.controller.xpToGoal.length > 0
                text: root.controller.xpToGoal
                horizontalAlignment: Text.AlignHCenter
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
            }
        }
    }

    // The way on stays in view however many banners and badges the session earned.
    Column {
        id: footer
        width: Math.min(520, root.width - 40)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.spacingXxl
        spacing: AppTheme.spacingS

        GlowButton {
            objectName: "continue"
            expand: true
            focus: true
            text: Texts.t("continue")
            tapAction: () => root.close(false)
        }

        AppButton {
            id: againButton
            objectName: "again"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 44
            leftPadding: AppTheme.spacingXxl
            rightPadding: AppTheme.spacingXxl
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            text: Texts.t("again")
            onClicked: root.close(true)
            Keys.onReturnPressed: root.close(true)
            Keys.onSpacePressed: root.close(true)
            background: Rectangle {
                radius: AppTheme.radiusM
                color: againButton.hovered ? AppColors.surfaceHigh : "transparent"
                border.width: againButton.visualFocus ? 1.4 : 0
                border.color: AppColors.accent
            }
            contentItem: AppText {
                text: againButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: AppColors.accentLight
                font.pixelSize: AppTheme.subtitleSize
                font.bold: true
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
