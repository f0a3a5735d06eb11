import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.Gallery

ApplicationWindow {
    id: root

    width: 1280
    height: 1000
    visible: true
    title: "Morvik gallery"
    color: AppColors.bgDarkest
    font.family: AppTheme.fontFamily

    LayoutMirroring.enabled: GalleryStrings.rightToLeft
    LayoutMirroring.childrenInherit: true

    readonly property var glyphNames: ["learn", "programs", "coding", "languages", "writing",
                                       "projects", "modules", "profile", "arrow"]

    component SectionTitle: AppText {
        color: AppColors.textSecondary
        font.pixelSize: AppTheme.labelSize
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1.2
    }

    component Caption: AppText {
        color: AppColors.textMuted
        font.pixelSize: AppTheme.captionSmallSize
        horizontalAlignment: Text.AlignHCenter
    }

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page
            x: 32
            y: 24
            width: parent.width - 64
            spacing: 22

            RowLayout {
                spacing: AppTheme.spacingMl
                Layout.fillWidth: true

                Rectangle {
                    width: 40; height: 40; radius: AppTheme.radiusM
                    color: AppColors.iconTile
                    border.width: 1
                    border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.35)
                    MorvikMark { anchors.centerIn: parent; width: 24; height: 24 }
                }
                ColumnLayout {
                    spacing: AppTheme.spacingXxxs
                    GradientText { text: GalleryStrings.t("appName"); font: AppTheme.headlineMedium }
                    AppText {
                        text: GalleryStrings.t("tagline")
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.bodySize
                    }
                }
                Item { Layout.fillWidth: true }
                Image {
                    source: "qrc:/assets/logo.png"
                    sourceSize: Qt.size(48, 48)
                }
                GlowButton {
                    text: AppColors.isLight ? GalleryStrings.t("themeDark") : GalleryStrings.t("themeLight")
                    tapAction: () => AppTheme.use(!AppColors.isLight)
                }
                GlowButton {
                    text: GalleryStrings.lang.toUpperCase()
                    tapAction: () => GalleryStrings.lang = GalleryStrings.lang === "de" ? "en"
                                                      : GalleryStrings.lang === "en" ? "ar" : "de"
                }
            }

            SectionTitle { text: "MorvikGlyph · RGlyph" }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXl
                Repeater {
                    model: root.glyphNames
                    Column {
                        required property int index
                        required property string modelData
                        spacing: AppTheme.spacingXs
                        Rectangle {
                            width: 52; height: 52; radius: 15
                            color: AppColors.iconTile
                            border.width: 1
                            border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.6)
                            MorvikGlyph {
                                anchors.centerIn: parent
                                width: 26; height: 26
                                glyph: index
                                color: AppColors.accentLight
                            }
                        }
                        MorvikGlyph { width: 52; height: 52; glyph: index }
                        Caption { width: 52; text: modelData }
                    }
                }
            }

            SectionTitle { text: "MorvikMark · MorphingLoader" }
            Row {
                spacing: 28
                Column {
                    spacing: AppTheme.spacingXs
                    MorvikMark { width: 72; height: 72 }
                    Caption { width: 72; text: "mark" }
                }
                Column {
                    spacing: AppTheme.spacingXs
                    MorphingLoader { width: 96; height: 96 }
                    Caption { width: 96; text: "running" }
                }
                Repeater {
                    model: [0, 0.3, 0.45, 0.5, 0.8]
                    Column {
                        required property real modelData
                        spacing: AppTheme.spacingXs
                        MorphingLoader { width: 96; height: 96; running: false; t: modelData }
                        Caption { width: 96; text: "t = " + modelData }
                    }
                }
            }

            SectionTitle { text: "ProgressRing · LevelBars" }
            Row {
                spacing: 28
                Repeater {
                    model: [0, 0.35, 0.7, 1.0]
                    Column {
                        required property real modelData
                        spacing: AppTheme.spacingXs
                        ProgressRing {
                            id: ring
                            width: 64; height: 64
                            strokeWidth: 7
                            value: modelData
                            AppText {
                                anchors.centerIn: parent
                                text: Math.round(ring.animatedValue * 100) + "%"
                                color: AppColors.textPrimary
                                font.pixelSize: AppTheme.labelSize
                                font.bold: true
                            }
                        }
                        Caption { width: 64; text: "" + modelData }
                    }
                }
                Column {
                    spacing: AppTheme.spacingXs
                    LevelBars {
                        width: 180; height: 48
                        levels: [0.1, 0.3, 0.8, 0.5, 0.95, 0.2, 0.6, 0.4, 1.0, 0.7, 0.3, 0.5]
                    }
                    Caption { width: 180; text: "12 levels" }
                }
            }

            SectionTitle { text: "GlowButton" }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingMl
                GlowButton {
                    text: GalleryStrings.t("startLearn")
                    iconSource: "qrc:/icons/sparkle.svg"
                    tapAction: () => snack.show(GalleryStrings.t("resetSent"))
                }
                GlowButton { text: GalleryStrings.t("continue") }
                GlowButton { text: GalleryStrings.t("save"); loading: true; tapAction: () => {} }
                Item {
                    width: 320; height: 52
                    GlowButton { text: GalleryStrings.t("createAccount"); expand: true; tapAction: () => {} }
                }
            }

            SectionTitle { text: "GlassCard · GradientText" }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXl
                GlassCard {
                    width: 300
                    padding: AppTheme.spacingXxl
                    Column {
                        width: parent.width
                        spacing: AppTheme.spacingXs
                        GradientText { width: parent.width; text: GalleryStrings.t("dailyGoal"); font: AppTheme.titleLarge }
                        AppText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: GalleryStrings.t("xpToGoal", { n: "12" })
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.labelSize
                        }
                    }
                }
                GlassCard {
                    width: 300
                    padding: AppTheme.spacingXxl
                    glow: true
                    Row {
                        spacing: AppTheme.spacingMl
                        ProgressRing {
                            width: 64; height: 64; strokeWidth: 7; value: 1.0
                            Image { anchors.centerIn: parent; source: "qrc:/icons/check.svg"; sourceSize: Qt.size(22, 22) }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: GalleryStrings.t("goalReached"); color: AppColors.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.labelSize }
                            Text { text: "30 / 30 XP"; color: AppColors.textPrimary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.titleLargeSize; font.weight: Font.ExtraBold }
                        }
                    }
                }
                GlassCard {
                    width: 300
                    padding: AppTheme.spacingXxl
                    interactive: true
                    glow: hovered
                    onTapped: snack.show(GalleryStrings.t("module1"))
                    Row {
                        spacing: AppTheme.spacingMl
                        Rectangle {
                            width: 52; height: 52; radius: 15
                            color: AppColors.iconTile
                            border.width: 1
                            border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.26)
                            MorvikGlyph { anchors.centerIn: parent; width: 26; height: 26; glyph: RGlyph.Learn; color: AppColors.accentLight }
                        }
                        Column {
                            width: 170
                            Text { text: GalleryStrings.t("module1"); color: AppColors.textPrimary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.titleSmallSize; font.bold: true }
                            Text { width: parent.width; text: GalleryStrings.t("module1Desc"); wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: AppColors.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.labelSize }
                        }
                        MorvikGlyph { anchors.verticalCenter: parent.verticalCenter; width: 18; height: 18; glyph: RGlyph.Arrow; color: AppColors.textMuted; mirrored: GalleryStrings.rightToLeft }
                    }
                }
            }

            Row {
                spacing: AppTheme.spacingXxxl
                GradientText { text: "Display"; font: AppTheme.displayMedium }
                GradientText { text: "Headline"; font: AppTheme.headlineMedium; anchors.bottom: parent.bottom }
                GradientText { text: "Title large"; font: AppTheme.titleLarge; anchors.bottom: parent.bottom }
                Text { text: "Body"; color: AppColors.textPrimary; font: AppTheme.bodyLarge; anchors.bottom: parent.bottom }
            }

            SectionTitle { text: "AppTextField · AppDialog · SnackBar" }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingMl
                AppTextField { width: 300; label: GalleryStrings.t("email"); placeholderText: "name@example.com" }
                AppTextField { width: 300; label: GalleryStrings.t("password"); echoMode: TextInput.Password; text: "12345"; errorText: GalleryStrings.t("errorGeneric") }
                GlowButton { text: GalleryStrings.t("deleteAccount"); color: AppColors.danger; tapAction: () => dialog.open() }
            }

            SectionTitle { text: "StepConnector · StaggeredEntrance" }
            Row {
                id: steps
                property real progress: 0
                spacing: 0
                NumberAnimation on progress { id: entrance; from: 0; to: 1; duration: 1800; running: true }
                Repeater {
                    model: 5
                    Row {
                        required property int index
                        StaggeredEntrance {
                            width: 46; height: 60
                            index: parent.index; count: 5; progress: steps.progress
                            Rectangle {
                                width: 46; height: 60; radius: AppTheme.radiusM
                                color: AppColors.glassFill
                                border.width: 1
                                border.color: parent.parent.index < 2 ? AppColors.success : AppColors.glassBorder
                                Text { anchors.centerIn: parent; text: parent.parent.parent.index + 1; color: AppColors.textPrimary; font.family: AppTheme.fontFamily; font.bold: true }
                            }
                        }
                        StepConnector {
                            visible: index < 4
                            width: 46; height: 60
                            done: index < 2
                            mirrored: GalleryStrings.rightToLeft
                            progress: Entrance.connectorProgress(index, 5, steps.progress)
                        }
                    }
                }
                GlowButton { anchors.verticalCenter: parent.verticalCenter; text: GalleryStrings.t("again"); tapAction: () => entrance.restart() }
            }
        }
    }

    AppDialog {
        id: dialog
        title: GalleryStrings.t("deleteAccount")
        AppText {
            width: 380
            wrapMode: Text.Wrap
            text: GalleryStrings.t("deleteAccountConfirm")
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }
        standardButtons: Dialog.Cancel | Dialog.Ok
    }

    SnackBar { id: snack }
}
