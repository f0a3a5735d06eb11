import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Devices

// The installations where the account is signed in; any other one can be signed out. Opened on
// top of the home shell; the back arrow leaves it.
FocusScope {
    id: root

    readonly property alias controller: controller

    DevicesController {
        id: controller
        texts: Texts
        service: AppState.devices
        notices: AppState.notices
        onPendingIdChanged: {
            if (controller.pendingId.length > 0)
                confirm.open()
            else
                confirm.close()
        }
    }

    Component.onCompleted: controller.load()

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(Responsive.contentMaxWidth(root.width), flick.width - 40)
            spacing: AppTheme.spacingL

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingS

                IconButton {
                    objectName: "back"
                    focus: true
                    name: Texts.t("back")
                    showTip: false
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    onClicked: Nav.pop()
                }
                GradientText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Texts.t("devices")
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.pageTitleSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.3 })
                }
                IconButton {
                    objectName: "refresh"
                    name: Texts.t("refresh")
                    iconSource: "qrc:/icons/refresh.svg"
                    enabled: !controller.loading
                    onClicked: controller.load()
                }
            }

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: Texts.t("devicesIntro")
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                lineHeight: 1.3
            }

            Item {
                width: parent.width
                height: 80
                visible: controller.loading

                Spinner {
                    objectName: "spinner"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    color: AppColors.accent
                    strokeWidth: 3
                }
            }

            EmptyView {
                objectName: "emptyBox"
                width: parent.width
                visible: !controller.loading && controller.error.length === 0
                         && controller.devices.count === 0
                iconSource: "qrc:/icons/devices.svg"
                text: Texts.t("devicesEmpty")
            }
            ErrorView {
                objectName: "errorBox"
                width: parent.width
                visible: !controller.loading && controller.error.length > 0
                text: controller.error
                retryText: Texts.t("retryButton")
                retryAction: () => controller.load()
            }

            Repeater {
                model: controller.loading ? null : controller.devices

                GlassCard {
                    id: card
                    required property string deviceId
                    required property string label
                    required property string icon
                    required property string lastSeen
                    required property bool isThisDevice
                    objectName: "device-" + deviceId
                    width: column.width
                    height: deviceRow.implicitHeight + 2 * padding
                    padding: AppTheme.spacingL

                    Rectangle {
                        // Marks this installation.
                        x: -card.padding
                        y: -card.padding
                        width: card.width
                        height: card.height
                        radius: AppTheme.radiusL
                        visible: card.isThisDevice
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.45)
                    }

                    RowLayout {
                        id: deviceRow
                        width: parent.width
                        spacing: AppTheme.spacingMl

                        Rectangle {
                            Layout.preferredWidth: 42
                            Layout.preferredHeight: 42
                            radius: AppTheme.radiusM
                            color: AppColors.iconTile

                            AppIcon {
                                anchors.centerIn: parent
                                width: 22
                                height: 22
                                sourceSize: Qt.size(22, 22)
                                source: card.icon
                                color: card.isThisDevice ? AppColors.accent
                                                                   : AppColors.textSecondary
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spacingS

                                AppText {
                                    Layout.fillWidth: implicitWidth > width
                                    Layout.maximumWidth: implicitWidth
                                    horizontalAlignment: Text.AlignLeft
                                    text: card.label
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: AppColors.textPrimary
                                    font.pixelSize: AppTheme.subtitleSize
                                    font.weight: Font.DemiBold
                                }
                                Rectangle {
                                    visible: card.isThisDevice
                                    Layout.preferredWidth: tag.implicitWidth + 14
                                    Layout.preferredHeight: tag.implicitHeight + 6
                                    radius: AppTheme.radiusS
                                    color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.15)

                                    AppText {
                                        id: tag
                                        anchors.centerIn: parent
                                        text: Texts.t("thisDevice")
                                        color: AppColors.accentLight
                                        font.pixelSize: AppTheme.captionSmallSize
                                        font.weight: Font.Bold
                                    }
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                            }
                            AppText {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                horizontalAlignment: Text.AlignLeft
                                text: card.lastSeen
                                color: AppColors.textSecondary
                                font.pixelSize: AppTheme.captionSize
                            }
                        }

                        AppButton {
                            id: signOut
                            objectName: "signOut"
                            visible: !card.isThisDevice
                            leftPadding: AppTheme.spacingMl
                            rightPadding: AppTheme.spacingMl
                            topPadding: 9
                            bottomPadding: 9
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            text: Texts.t("logout")
                            onClicked: controller.askRevoke(card.deviceId)
                            Keys.onReturnPressed: signOut.clicked()
                            Keys.onEnterPressed: signOut.clicked()

                            background: Rectangle {
                                radius: AppTheme.radiusSm
                                color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b,
                                               signOut.hovered ? 0.16 : 0.08)
                                border.width: signOut.visualFocus ? 2 : 1
                                border.color: signOut.visualFocus
                                              ? AppColors.textPrimary
                                              : Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.45)
                            }
                            contentItem: AppText {
                                text: signOut.text
                                color: AppColors.danger
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                    }
                }
            }

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: Texts.t("devicesFootnote")
                color: AppColors.textMuted
                font.pixelSize: AppTheme.captionSize
            }
        }
    }

    AppDialog {
        id: confirm
        objectName: "confirmDialog"
        title: Texts.t("signOutDevice")
        focus: true
        onOpened: confirmButton.forceActiveFocus()
        onClosed: controller.cancelRevoke()

        AppText {
            width: confirm.width - confirm.leftPadding - confirm.rightPadding
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: controller.pendingText
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }

        footer: Item {
            implicitHeight: 78

            Row {
                anchors.right: parent.right
                anchors.rightMargin: AppTheme.spacingXxxl
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.spacingS

                DialogButton {
                    id: cancelButton
                    objectName: "cancel"
                    text: Texts.t("cancel")
                    onClicked: controller.cancelRevoke()
                    KeyNavigation.tab: confirmButton
                }
                DialogButton {
                    id: confirmButton
                    objectName: "confirm"
                    fill: AppColors.danger
                    textColor: "#ffffff"
                    text: Texts.t("logout")
                    onClicked: controller.confirmRevoke()
                    KeyNavigation.tab: cancelButton
                }
            }
        }
    }
}
