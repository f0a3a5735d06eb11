import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// The account view: the e-mail and the name, with the button that opens the name dialog.
Column {
    id: root

    required property ProfileController controller
    property alias firstItem: header.backButton

    spacing: AppTheme.spacingL

    SectionHeader {
        id: header
        width: root.width
        title: Texts.t("account")
        onBackRequested: root.controller.back()
    }

    GlassCard {
        width: root.width
        height: card.implicitHeight + 2 * padding
        padding: AppTheme.spacingXl

        Column {
            id: card
            width: parent.width
            spacing: AppTheme.spacingMl

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingMl

                AppIcon {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    sourceSize: Qt.size(22, 22)
                    source: "qrc:/icons/mail.svg"
                    color: AppColors.textSecondary
                }
                AppText {
                    objectName: "accountEmail"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.controller.email
                    elide: Text.ElideRight
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.subtitleSize
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: AppColors.glassBorder
            }

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingMl

                AppIcon {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    sourceSize: Qt.size(22, 22)
                    source: "qrc:/icons/badge.svg"
                    color: AppColors.textSecondary
                }
                AppText {
                    objectName: "accountName"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.controller.nameOrDash
                    elide: Text.ElideRight
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.DemiBold
                }
                AppButton {
                    id: edit
                    objectName: "editName"
                    leftPadding: AppTheme.spacingM
                    rightPadding: AppTheme.spacingMl
                    topPadding: AppTheme.spacingS
                    bottomPadding: AppTheme.spacingS
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: Texts.t("save")
                    onClicked: root.controller.openDialog(ProfileController.Name)
                    Keys.onReturnPressed: edit.clicked()
                    Keys.onEnterPressed: edit.clicked()

                    background: Rectangle {
                        radius: AppTheme.radiusSm
                        color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b,
                                       edit.hovered ? 0.18 : 0.12)
                        border.width: edit.visualFocus ? 1.4 : 0
                        border.color: AppColors.accent
                    }
                    contentItem: Row {
                        spacing: AppTheme.spacingXs
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            sourceSize: Qt.size(18, 18)
                            source: "qrc:/icons/edit.svg"
                            color: AppColors.accentLight
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: edit.text
                            color: AppColors.accentLight
                            font.pixelSize: AppTheme.bodySize
                            font.weight: Font.DemiBold
                        }
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }
}
