import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Morvik.Ui
import Morvik.State
import Morvik.Auth

// Asks for a password reset link: a back arrow with the title, the e-mail, and what came of it.
AuthScaffold {
    id: root

    signal closeRequested

    ForgotPasswordController {
        id: controller
        texts: Texts
        auth: AppState.auth
    }

    Column {
        width: parent.width
        spacing: 14

        Row {
            width: parent.width
            spacing: 8

            AbstractButton {
                id: backButton
                objectName: "back"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                onClicked: root.closeRequested()
                Keys.onReturnPressed: root.closeRequested()
                KeyNavigation.tab: email
                KeyNavigation.backtab: submitButton

                background: Rectangle {
                    radius: width / 2
                    color: backButton.hovered ? AppColors.surfaceHigh : "transparent"
                    border.width: backButton.visualFocus ? 1.4 : 0
                    border.color: AppColors.accent
                }
                contentItem: IconImage {
                    sourceSize: Qt.size(22, 22)
                    fillMode: Image.Pad
                    source: "qrc:/icons/arrow-back.svg"
                    color: AppColors.textPrimary
                    mirror: backButton.LayoutMirroring.enabled
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            GradientText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - backButton.width - parent.spacing
                text: Texts.t("resetPassword")
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.headlineSmall
            }
        }

        IconTextField {
            id: email
            objectName: "email"
            width: parent.width
            focus: true
            caption: Texts.t("email")
            iconSource: "qrc:/icons/mail.svg"
            text: controller.email
            inputMethodHints: InputHints.Email
            onTextEdited: controller.email = text
            onAccepted: controller.submit()
            KeyNavigation.tab: submitButton
            KeyNavigation.backtab: backButton
        }

        Text {
            objectName: "message"
            width: parent.width
            visible: controller.message.length > 0
            text: controller.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: controller.sent ? AppColors.success : AppColors.danger
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }

        GlowButton {
            id: submitButton
            objectName: "submit"
            expand: true
            text: Texts.t("sendResetLink")
            loading: controller.busy
            tapAction: () => controller.submit()
            KeyNavigation.tab: backButton
            KeyNavigation.backtab: email
        }
    }
}
