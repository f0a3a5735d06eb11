import QtQuick
import Morvik.Ui
import Morvik.State

// The window. Its root shows the splash, the sign-in screens, the onboarding or the signed-in
// page, as the state decides. A plain window: the controls library is loaded with the first
// page that uses it, not before the login (the text font comes from the application's).
Window {
    id: root

    // Placed and shown by the start-up: fitted to the screen, or where the learner left it.
    minimumWidth: 360
    minimumHeight: 560
    title: "morvik_learning"
    color: AppColors.bgDarkest

    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Only while the app's own backend is away: a strip above the page, which moves down.
    Loader {
        id: backendNotice
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: active ? implicitHeight : 0
        active: AppState.backendNotice !== ""
        source: "qrc:/Morvik/Root/BackendNotice.qml"
    }

    // Each screen is loaded by address when it is due, so that starting the window compiles
    // only what it shows first, not every page of the app.
    Loader {
        anchors.top: backendNotice.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true // the shown page's first field gets the keyboard
        source: {
            switch (AppState.screen) {
            case AppState.Splash: return Routes.url(Routes.SplashLoader)
            case AppState.Login: return Routes.url(Routes.LoginFlow)
            case AppState.Onboarding: return Routes.url(Routes.OnboardingPage)
            case AppState.Home: return Routes.url(Routes.HomeRoot)
            case AppState.ProfileFailed: return Routes.url(Routes.ProfileFailedPage)
            default: return Routes.url(Routes.StartupFailedPage)
            }
        }
    }


    // Made with the first notice, by address: nothing to show at start, and nothing of it to
    // compile before the first page.
    property Item snackBar: null
    Connections {
        target: AppState.notices
        function onNotice(message) {
            if (!root.snackBar)
                root.snackBar = Qt.createComponent("qrc:/Morvik/Ui/SnackBar.qml")
                                  .createObject(root.contentItem)
            root.snackBar.show(message)
        }
    }
}
