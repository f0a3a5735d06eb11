import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// Changing the name: a field prefilled with the name; Enter saves, Escape cancels.
AppDialog {
    id: root

    required property ProfileController controller

    title: Texts.t("changeName")
    focus: true

    onAboutToShow: {
        field.text = root.controller.name
        field.selectAll()
    }
    onOpened: field.forceActiveFocus()
    onClosed: root.controller.closeDialog()

    Column {
        width: root.width - root.leftPadding - root.rightPadding
        spacing: AppTheme.spacingM

        AppTextField {
            id: field
            objectName: "nameField"
            width: parent.width
            label: Texts.t("name")
            inputMethodHints: Qt.ImhNoPredictiveText
            onAccepted: root.controller.saveName(field.text)
            KeyNavigation.tab: cancel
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
                text: Texts.t("cancel")
                onClicked: root.controller.closeDialog()
                KeyNavigation.tab: save
            }
            GlowButton {
                id: save
                objectName: "save"
                implicitHeight: 46
                text: Texts.t("save")
                tapAction: () => root.controller.saveName(field.text)
                KeyNavigation.tab: field
            }
        }
    }
}
