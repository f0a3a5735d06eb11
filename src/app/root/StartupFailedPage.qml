import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// The backend could not be started or reached: say so instead of showing a dead window.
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
                text: Texts.t("errorGeneric")
                color: AppColors.textPrimary
                font: AppTheme.titleLarge
            }
            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: AppState.startupError
                color: AppColors.danger
                font.pixelSize: AppTheme.labelSize
                textFormat: Text.PlainText
            }
        }
    }
}
