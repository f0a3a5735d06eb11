import QtQuick
import Morvik.Ui
import Morvik.Auth

// The sign-in screens: the login at the bottom, the sign-up or the password reset on top of it,
// sliding in from the reading side. The page on top is loaded by address when it is opened, so
// that starting the app builds the login alone.
FocusScope {
    id: root

    readonly property int depth: top.source.toString() !== "" ? 2 : 1
    readonly property Item currentItem: top.item ?? login
    readonly property bool busy: slide.running

    readonly property real direction: root.LayoutMirroring.enabled ? -1 : 1

    function push(address) {
        if (root.busy || root.depth > 1)
            return
        top.source = address
        if (!top.item) { // the page failed to load; its errors are in the log
            top.source = ""
            return
        }
        top.item.forceActiveFocus()
        slide.pushing = true
        slide.restart()
    }

    function pop() {
        if (root.busy || root.depth < 2)
            return
        login.visible = true
        login.forceActiveFocus()
        slide.pushing = false
        slide.restart()
    }

    LoginPage {
        id: login
        width: root.width
        height: root.height
        focus: true
        onRegisterRequested: root.push(Routes.url(Routes.RegisterPage))
        onForgotPasswordRequested: root.push(Routes.url(Routes.ForgotPasswordPage))
    }

    Loader {
        id: top
        width: root.width
        height: root.height
    }

    Connections {
        target: top.item
        ignoreUnknownSignals: true
        function onCloseRequested() { root.pop() }
        // Back to the login, below whatever the new session calls for.
        function onSignedUp() { root.pop() }
    }

    // The page on top comes in from the trailing side and leaves the same way; the login moves
    // a full width to the leading side meanwhile.
    ParallelAnimation {
        id: slide

        property bool pushing: true

        NumberAnimation {
            target: top
            property: "x"
            from: slide.pushing ? root.direction * root.width : 0
            to: slide.pushing ? 0 : root.direction * root.width
            duration: 400
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: login
            property: "x"
            from: slide.pushing ? 0 : -root.direction * root.width
            to: slide.pushing ? -root.direction * root.width : 0
            duration: 400
            easing.type: Easing.OutCubic
        }

        onFinished: {
            if (slide.pushing)
                login.visible = false
            else
                top.source = ""
        }
    }
}
