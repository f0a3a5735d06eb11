import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Auth
import Morvik.Onboarding
import Morvik.Home

// The window. Its root shows the splash, the sign-in screens, the onboarding or the signed-in
// page, as the state decides.
ApplicationWindow {
    id: root

    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "morvik_learning"
    color: AppColors.bgDarkest
    font.family: AppTheme.fontFamily

    LayoutMirroring.enabled: AppState.rightToLeft
    LayoutMirroring.childrenInherit: true

    Loader {
        anchors.fill: parent
        focus: true // the shown page's first field gets the keyboard
        sourceComponent: {
            switch (AppState.screen) {
            case AppState.Splash: return splash
            case AppState.Login: return login
            case AppState.Onboarding: return onboarding
            case AppState.Home: return home
            default: return failed
            }
        }
    }

    SnackBar { id: snack }
    Connections {
        target: AppState
        function onNotice(message) { snack.show(message) }
    }

    Component { id: splash; SplashLoader {} }
    Component { id: login; LoginFlow {} }
    Component { id: onboarding; OnboardingPage {} }
    Component { id: home; HomeRoot {} }
    Component { id: failed; StartupFailedPage {} }
}
