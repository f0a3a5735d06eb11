import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A modal dialog on the dialog background, centred in the window.
Dialog {
    id: root

    modal: true
    anchors.centerIn: Overlay.overlay
    padding: AppTheme.spacingXxxl
    topPadding: AppTheme.spacingM
    width: Math.min(440, (parent ? parent.width : 440) - 48)

    font.family: AppTheme.fontFamily

    background: Rectangle {
        radius: AppTheme.radiusXxl
        color: AppColors.bgDark
        border.width: 1
        border.color: AppColors.glassBorder
    }

    header: Text {
        visible: root.title.length > 0
        text: root.title
        textFormat: Text.PlainText
        leftPadding: AppTheme.spacingXxxl
        rightPadding: AppTheme.spacingXxxl
        topPadding: 22
        wrapMode: Text.Wrap
        color: AppColors.textPrimary
        font: AppTheme.titleLarge
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, AppColors.isLight ? 0.32 : 0.6)
    }
}
