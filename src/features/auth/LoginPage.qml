import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Auth

// The start screen while nobody is signed in: e-mail and password, a link to the password reset
// and one to the sign-up.
AuthScaffold {
    id: root

    signal registerRequested
    signal forgotPasswordRequested

    subtitle: Texts.t("tagline")

    LoginController {
        id: controller
        texts: Texts
        auth: AppState.auth
    }

    Column {
        width: parent.width
        spacing: AppTheme.spacingMl

        GradientText {
            width: parent.width
            text: Texts.t("welcome")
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
            KeyNavigation.backtab: registerLink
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
            onAccepted: controller.submit()
            KeyNavigation.tab: submitButton
            KeyNavigation.backtab: email
        }

        AuthLink {
            id: forgotLink
            objectName: "forgotPassword"
            anchors.right: parent.right
            alignment: Text.AlignRight
            text: Texts.t("forgotPassword")
            onClicked: root.forgotPasswordRequested()
            KeyNavigation.tab: registerLink
            KeyNavigation.backtab: submitButton
        }

        // Made when there is something to say: the start page does not load its font for it.
        Loader {
            width: parent.width
            active: controller.error.length > 0
            visible: active
            sourceComponent: AppText {
                objectName: "error"
                text: controller.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: AppColors.danger
                font.pixelSize: AppTheme.labelSize
            }
        }

        GlowButton {
            id: submitButton
            objectName: "submit"
            expand: true
            text: Texts.t("login")
            loading: controller.busy
            tapAction: () => controller.submit()
            KeyNavigation.tab: forgotLink
            KeyNavigation.backtab: password
        }

        AuthLink {
            id: registerLink
            objectName: "register"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: Texts.t("noAccount")
            onClicked: root.registerRequested()
            KeyNavigation.tab: email
            KeyNavigation.backtab: forgotLink
        }
    }
}
