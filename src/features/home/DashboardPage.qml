import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Home
import Morvik.Practice

// The learner's overview. Shows nothing until there is a profile.
Item {
    id: root

    signal avatarTapped
    signal entryOpened(string key)

    // Form factors follow the window, not the space left beside the sidebar.
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool mobile: Responsive.isMobile(windowWidth)

    function openEntry(key) {
        const page = dashboard.pageFor(key)
        if (page.length === 0)
            return
        // The setup pages of a practice plan and a build project start without a topic.
        const blank = key === "startPractice" || key === "startBuild"
        Nav.push(page, blank ? { topic: "", context: "" } : {})
        root.entryOpened(key)
    }

    DashboardController {
        id: dashboard
        texts: Texts
        learner: AppState.learner
        courses: AppState.courses
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: dashboard.hasProfile
        contentWidth: width
        contentHeight: column.implicitHeight + 18 + (root.mobile ? 110 : 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 18
            width: Math.min(flick.width - 40, Responsive.contentMaxWidth(root.windowWidth))
            spacing: AppTheme.spacingXl

            // Top bar: the avatar on the trailing side.
            Avatar {
                objectName: "avatar"
                Layout.alignment: Qt.AlignRight
                letter: dashboard.avatarLetter
                onTapped: root.avatarTapped()
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingM
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppText {
                        objectName: "greeting"
                        text: dashboard.greeting + ","
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.titleSize
                    }
                    GradientText {
                        objectName: "learnerName"
                        Layout.fillWidth: true
                        text: dashboard.displayName
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.headlineLargeSize
                        font.weight: Font.ExtraBold
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                }
                StreakBadge {
                    objectName: "streakBadge"
                    streak: dashboard.streak
                    reached: dashboard.goalReached
                    label: Texts.t("dashboardStreak")
                }
            }

            DailyGoalCard {
                Layout.fillWidth: true
                controller: dashboard
            }

            ReviewCard {
                objectName: "reviewCard"
                Layout.fillWidth: true
                visible: dashboard.showReviewCard
                controller: dashboard
                onStarted: {
                    const review = dashboard.reviewSession()
                    Practice.start(review.exercises, review.source, review.title, null)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingSm
                AppText {
                    text: Texts.t("recentTopics")
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.bodyLargeSize
                    font.weight: Font.Bold
                }
                AppText {
                    visible: dashboard.recentTopics.length === 0
                    text: Texts.t("noRecent")
                    color: AppColors.textMuted
                    font.pixelSize: AppTheme.labelSize
                }
                Flow {
                    Layout.fillWidth: true
                    visible: dashboard.recentTopics.length > 0
                    spacing: AppTheme.spacingS
                    Repeater {
                        model: dashboard.recentTopics
                        TopicChip {
                            required property var modelData
                            text: modelData.text
                            hasCourse: modelData.hasCourse
                            onOpened: Nav.push(Routes.ProjectPage,
                                               { projectId: modelData.projectId })
                        }
                    }
                }
            }

            AppText {
                Layout.topMargin: AppTheme.spacingXs
                text: Texts.t("startNew")
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.pageTitleSize
                font.weight: Font.Bold
            }
            EntryGrid {
                objectName: "startModes"
                Layout.fillWidth: true
                cells: Responsive.gridColumns(root.windowWidth)
                entries: dashboard.startModes
                onOpened: key => root.openEntry(key)
            }

            AppText {
                Layout.topMargin: AppTheme.spacingXs
                text: Texts.t("modules")
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.pageTitleSize
                font.weight: Font.Bold
            }
            EntryGrid {
                objectName: "modules"
                Layout.fillWidth: true
                cells: Responsive.gridColumns(root.windowWidth)
                entries: dashboard.modules
                onOpened: key => root.openEntry(key)
            }
        }
    }
}
