import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Auth

// The sign-up: e-mail, password and its confirmation; a link back to the login.
AuthScaffold {
    id: root

    signal closeRequested
    signal signedUp

    subtitle: Texts.t("tagline")

    RegisterController {
        id: controller
        texts: Texts
        auth: AppState.auth
        onRegistered: root.signedUp()
    }

    Column {
        width: parent.width
        spacing: AppTheme.spacingMl

        GradientText {
            width: parent.width
            text: Texts.t("createAccount")
            horizontalAlignment: Text.AlignLeft
            font: AppTheme.headlineSmall
        }

        IconTextField {
            id: email
            objectName: "email"
            width: parent.width
            focus: true
            caption: Texts.t("email")
            iconSource: "qrc:/icons/mail.svg"
            text: controller.email
            errorText: controller.emailError
            inputMethodHints: InputHints.Email
            onTextEdited: controller.email = text
            onAccepted: password.forceActiveFocus()
            KeyNavigation.tab: password
            KeyNavigation.backtab: loginLink
        }

        IconTextField {
            id: password
            objectName: "password"
            width: parent.width
            caption: Texts.t("password")
            iconSource: "qrc:/icons/lock.svg"
            text: controller.password
            errorText: controller.passwordError
            echoMode: controller.obscure ? TextInput.Password : TextInput.Normal
            inputMethodHints: InputHints.Password
            revealable: true
            revealed: !controller.obscure
            onRevealToggled: controller.toggleObscure()
            onTextEdited: controller.password = text
            onAccepted: confirmation.forceActiveFocus()
            KeyNavigation.tab: confirmation
            KeyNavigation.backtab: email
        }

        IconTextField {
            id: confirmation
            objectName: "confirmation"
            width: parent.width
            caption: Texts.t("confirmPassword")
            iconSource: "qrc:/icons/lock.svg"
            text: controller.confirmation
            errorText: controller.confirmationError
            echoMode: controller.obscure ? TextInput.Password : TextInput.Normal
            inputMethodHints: InputHints.Password
            onTextEdited: controller.confirmation = text
            onAccepted: controller.submit()
            KeyNavigation.tab: submitButton
            KeyNavigation.backtab: password
        }

        AppText {
            objectName: "error"
            width: parent.width
            visible: controller.error.length > 0
            text: controller.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: AppColors.danger
            font.pixelSize: AppTheme.labelSize
        }

        GlowButton {
            id: submitButton
            objectName: "submit"
            expand: true
            text: Texts.t("register")
            loading: controller.busy
            tapAction: () => controller.submit()
            KeyNavigation.tab: loginLink
            KeyNavigation.backtab: confirmation
        }

        AuthLink {
            id: loginLink
            objectName: "login"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: Texts.t("haveAccount")
            onClicked: root.closeRequested()
            KeyNavigation.tab: email
            KeyNavigation.backtab: submitButton
        }
    }
}
