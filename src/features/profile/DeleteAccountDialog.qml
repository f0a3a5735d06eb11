import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// Deleting the account after the password is confirmed. A failure stays in the dialog.
AppDialog {
    id: root

    required property ProfileController controller

    title: Texts.t("deleteAccount")
    focus: true
    closePolicy: root.controller.busy ? Popup.NoAutoClose
                                      : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: password.text = ""
    onOpened: password.forceActiveFocus()
    onClosed: root.controller.closeDialog()

    Column {
        width: root.width - root.leftPadding - root.rightPadding
        spacing: AppTheme.spacingMl

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: Texts.t("deleteAccountConfirm")
            color: AppColors.textSecondary
            font.pixelSize: AppTheme.bodySize
        }
        AppTextField {
            id: password
            objectName: "confirmPassword"
            width: parent.width
            label: Texts.t("confirmPassword")
            echoMode: TextInput.Password
            onAccepted: root.controller.deleteAccount(password.text)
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
                KeyNavigation.tab: remove
            }
            DialogButton {
                id: remove
                objectName: "delete"
                minimumWidth: 88
                fill: AppColors.danger
                textColor: "#ffffff"
                loading: root.controller.busy
                text: Texts.t("delete")
                onClicked: root.controller.deleteAccount(password.text)
                KeyNavigation.tab: password
            }
        }
    }
}
