import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// Signed in, but the profile could not be read: say what happened and offer to try again
// instead of dropping the learner on the login.
ParticleBackground {
    GlassCard {
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        padding: AppTheme.spacingXxxl

        ColumnLayout {
            width: parent.width
            spacing: AppTheme.spacingM

            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("profileLoadFailed")
                color: AppColors.textPrimary
                font: AppTheme.titleLarge
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppText {
                objectName: "profileError"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: AppState.profileError
                color: AppColors.danger
                font: AppTheme.bodyMedium
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            GlowButton {
                objectName: "retry"
                Layout.topMargin: AppTheme.spacingS
                expand: true
                text: Texts.t("retryButton")
                tapAction: () => AppState.retryProfile()
            }
            GlowButton {
                objectName: "signOut"
                expand: true
                color: AppColors.surfaceHigh
                text: Texts.t("logout")
                tapAction: () => AppState.signOut()
            }
        }
    }
}
