import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// A quiet strip at the top of the window while the app's own backend is away: no dialog, the
// page underneath stays usable for what does not need the backend.
Rectangle {
    id: strip

    readonly property string message: AppState.backendNotice

    objectName: "backendNotice"
    implicitHeight: row.implicitHeight + 20
    color: AppColors.snackBackground
    border.width: 1
    border.color: AppState.backendFailed ? AppColors.danger : AppColors.warning

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spacingL
        anchors.rightMargin: AppTheme.spacingL
        anchors.topMargin: AppTheme.spacingSm
        anchors.bottomMargin: AppTheme.spacingSm
        spacing: AppTheme.spacingM

        Spinner {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            visible: !AppState.backendFailed
            color: AppColors.warning
            strokeWidth: 2
        }
        AppText {
            objectName: "backendNoticeText"
            Layout.fillWidth: true
            text: strip.message
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.bodySize
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        GlowButton {
            objectName: "backendRetry"
            visible: AppState.backendFailed
            implicitHeight: 40
            leftPadding: AppTheme.spacingL
            rightPadding: AppTheme.spacingL
            text: Texts.t("retryButton")
            tapAction: () => AppState.retryBackend()
        }
    }
}
