import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// Something could not be loaded: what happened, and a button to try again when there is a
// `retryAction`.
Rectangle {
    id: root

    property string text
    property var retryAction: null
    property string retryText

    implicitHeight: column.implicitHeight + 40
    radius: AppTheme.radiusL
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.5)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: AppTheme.spacingXxl
        spacing: AppTheme.spacingMl

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingMl
            AppIcon {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                size: 26
                source: "qrc:/icons/warning.svg"
                color: AppColors.danger
            }
            AppText {
                objectName: "errorText"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.text
                color: AppColors.danger
                font.pixelSize: AppTheme.bodySize
            }
        }
        GlowButton {
            objectName: "retry"
            visible: root.retryAction !== null
            text: root.retryText
            tapAction: root.retryAction
        }
    }
}
