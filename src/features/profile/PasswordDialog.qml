import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// Changing the password: the current and the new one. A failure stays in the dialog.
AppDialog {
    id: root

    required property ProfileController controller

    title: Texts.t("changePassword")
    focus: true
    closePolicy: root.controller.busy ? Popup.NoAutoClose
                                      : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        current.text = ""
        next.text = ""
    }
    onOpened: current.forceActiveFocus()
    onClosed: root.controller.closeDialog()

    Column {
        width: root.width - root.leftPadding - root.rightPadding
        spacing: AppTheme.spacingM

        AppTextField {
            id: current
            objectName: "currentPassword"
            width: parent.width
            label: Texts.t("currentPassword")
            echoMode: TextInput.Password
            onAccepted: next.forceActiveFocus()
            KeyNavigation.tab: next
        }
        AppTextField {
            id: next
            objectName: "newPassword"
            width: parent.width
            label: Texts.t("newPassword")
            echoMode: TextInput.Password
            onAccepted: root.controller.changePassword(current.text, next.text)
            KeyNavigation.tab: cancel
        }
        AppText {
            objectName: "dialogError"
            width: parent.width
            visible: root.controller.dialogError.length > 0
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: root.controller.dialogError
            color: AppColors.danger
            font.pixelSize: AppTheme.labelSize
        }
    }

    footer: Item {
        implicitHeight: 78

        Row {
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingXxxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingS

            DialogButton {
                id: cancel
                objectName: "cancel"
                minimumWidth: 88
                enabled: !root.controller.busy
                text: Texts.t("cancel")
                onClicked: root.controller.closeDialog()
                KeyNavigation.tab: save
            }
            GlowButton {
                id: save
                objectName: "save"
                implicitHeight: 46
                text: Texts.t("save")
                loading: root.controller.busy
                tapAction: () => root.controller.changePassword(current.text, next.text)
                KeyNavigation.tab: current
            }
        }
    }
}
