import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// Appearance and language: the two theme tiles and the interface language.
Column {
    id: root

    required property ProfileController controller
    property alias firstItem: header.backButton

    spacing: AppTheme.spacingL

    SectionHeader {
        id: header
        width: root.width
        title: Texts.t("appearance")
        onBackRequested: root.controller.back()
    }

    component ThemeTile: AppButton {
        id: tile

        property bool active: false
        property bool lightPreview: false
        property string subtitle

        implicitHeight: tileColumn.implicitHeight + topPadding + bottomPadding
        padding: AppTheme.spacingMl
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: tile.clicked()
        Keys.onEnterPressed: tile.clicked()

        background: Rectangle {
            radius: AppTheme.radiusMl
            color: tile.active
                   ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.12)
                   : tile.hovered ? AppColors.surfaceHigh : AppColors.glassFill
            border.width: tile.visualFocus ? 2 : tile.active ? 1.4 : 1
            border.color: tile.visualFocus ? AppColors.textPrimary
                        : tile.active ? AppColors.accent : AppColors.glassBorder
            Behavior on color { ColorAnimation { duration: 160 } }
        }

        contentItem: Column {
            id: tileColumn
            spacing: AppTheme.spacingSm

            Item {
                width: parent.width
                height: 44

                // A small picture of the palette: window background, a card and an accent line.
                Rectangle {
                    anchors.left: parent.left
                    width: 64
                    height: 44
                    radius: AppTheme.radiusSm
                    color: tile.lightPreview ? "#F6F5F2" : "#0A0A0B"
                    border.width: 1
                    border.color: tile.lightPreview ? "#E0DED7" : "#2A2A30"

                    Rectangle {
                        x: 8; y: 8
                        width: 48; height: 28
                        radius: AppTheme.radiusXs
                        color: tile.lightPreview ? "#FFFFFF" : "#161618"
                        border.width: 1
                        border.color: tile.lightPreview ? "#E0DED7" : "#2A2A30"

                        Rectangle {
                            x: 6; y: 8
                            width: 26; height: 4
                            radius: 2
                            color: tile.lightPreview ? "#AF7211" : "#E0A030"
                        }
                        Rectangle {
                            x: 6; y: 16
                            width: 34; height: 4
                            radius: 2
                            color: tile.lightPreview ? "#C9C7C0" : "#3A3A40"
                        }
                    }
                }

                Rectangle {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 24
                    height: 24
                    radius: AppTheme.radiusM
                    visible: tile.active
                    color: AppColors.accent

                    Image {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        sourceSize: Qt.size(16, 16)
                        source: "qrc:/icons/check.svg"
                    }
                }
            }

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: tile.text
                elide: Text.ElideRight
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.Bold
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: tile.subtitle
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.labelSize
            }
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    GlassCard {
        width: root.width
        height: themeColumn.implicitHeight + 2 * padding
        padding: AppTheme.spacingXl

        Column {
            id: themeColumn
            width: parent.width
            spacing: AppTheme.spacingMl

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: Texts.t("themeTitle")
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.Bold
            }

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingM

                ThemeTile {
                    objectName: "themeDark"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    text: Texts.t("themeDark")
                    subtitle: Texts.t("themeDarkSub")
                    active: !root.controller.lightMode
                    onClicked: root.controller.chooseTheme(false)
                }
                ThemeTile {
                    objectName: "themeLight"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    text: Texts.t("themeLight")
                    subtitle: Texts.t("themeLightSub")
                    lightPreview: true
                    active: root.controller.lightMode
                    onClicked: root.controller.chooseTheme(true)
                }
            }
        }
    }

    GlassCard {
        width: root.width
        height: languageColumn.implicitHeight + 2 * padding
        padding: AppTheme.spacingXl

        Column {
            id: languageColumn
            width: parent.width
            spacing: AppTheme.spacingM

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: Texts.t("language")
                color: AppColors.textPrimary
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.Bold
            }

            ComboBox {
                id: languages
                objectName: "language"
                width: parent.width
                implicitHeight: 52
                model: root.controller.languages
                textRole: "label"
                valueRole: "code"
                currentIndex: root.controller.languageIndex
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.subtitleSize
                onActivated: root.controller.chooseLanguage(languages.currentValue)

                background: Rectangle {
                    radius: AppTheme.fieldRadius
                    color: AppColors.glassFill
                    border.width: languages.visualFocus || languages.popup.visible
                                  ? AppTheme.fieldFocusBorder : 1
                    border.color: languages.visualFocus || languages.popup.visible
                                  ? AppColors.accent : AppColors.glassBorder
                }
                contentItem: AppText {
                    leftPadding: AppTheme.spacingL
                    rightPadding: AppTheme.spacingS
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    text: languages.displayText
                    elide: Text.ElideRight
                    color: AppColors.textPrimary
                    font: languages.font
                }
                indicator: AppIcon {
                    x: languages.mirrored ? 14 : languages.width - width - 14
                    y: (languages.height - height) / 2
                    width: 20
                    height: 20
                    sourceSize: Qt.size(20, 20)
                    source: "qrc:/icons/chevron-right.svg"
                    color: AppColors.textSecondary
                    rotation: 90
                }
                delegate: ItemDelegate {
                    id: option
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : languages.width
                    highlighted: languages.highlightedIndex === index
                    contentItem: AppText {
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        text: option.modelData.label
                        elide: Text.ElideRight
                        color: option.index === languages.currentIndex ? AppColors.accentLight
                                                                       : AppColors.textPrimary
                        font.pixelSize: AppTheme.subtitleSize
                    }
                    background: Rectangle {
                        color: option.highlighted ? AppColors.surfaceHigh : "transparent"
                    }
                }
                popup: Popup {
                    y: languages.height + 4
                    width: languages.width
                    height: Math.min(contentItem.implicitHeight + 2 * padding, 360)
                    padding: AppTheme.spacingXs

                    contentItem: ListView {
                        clip: true
                        implicitHeight: contentHeight
                        model: languages.popup.visible ? languages.delegateModel : null
                        currentIndex: languages.highlightedIndex
                        ScrollIndicator.vertical: ScrollIndicator {}
                    }
                    background: Rectangle {
                        radius: AppTheme.radiusM
                        color: AppColors.bgDark
                        border.width: 1
                        border.color: AppColors.glassBorder
                    }
                }
            }
        }
    }
}
