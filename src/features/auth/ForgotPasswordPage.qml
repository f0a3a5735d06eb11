import QtQuick
import QtQuick.Controls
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
        spacing: AppTheme.spacingMl

        Row {
            width: parent.width
            spacing: AppTheme.spacingS

            IconButton {
                id: backButton
                objectName: "back"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.closeRequested()
                KeyNavigation.tab: email
                KeyNavigation.backtab: submitButton

                name: Texts.t("back")
                iconSource: "qrc:/icons/arrow-back.svg"
                mirrorIcon: true
                showTip: false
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

        AppText {
            objectName: "message"
            width: parent.width
            visible: controller.message.length > 0
            text: controller.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: controller.sent ? AppColors.success : AppColors.danger
            font.pixelSize: AppTheme.labelSize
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
