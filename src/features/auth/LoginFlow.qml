import QtQuick
import QtQuick.Controls

// The sign-in screens: the login at the bottom, the sign-up and the password reset on top of it.
StackView {
    id: root

    initialItem: LoginPage {
        onRegisterRequested: root.push(registerPage)
        onForgotPasswordRequested: root.push(forgotPasswordPage)
    }

    Component {
        id: registerPage

        RegisterPage {
            onCloseRequested: StackView.view.pop()
            // Back to the login, below whatever the new session calls for.
            onSignedUp: StackView.view.pop(null)
        }
    }

    Component {
        id: forgotPasswordPage

        ForgotPasswordPage {
            onCloseRequested: StackView.view.pop()
        }
    }
}
