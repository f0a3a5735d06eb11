import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// Asked before a session with answers is left: cancelling or dismissing stays, "Fertig" leaves.
AppDialog {
    id: root

    required property ExerciseRunnerController controller

    objectName: "leaveDialog"
    title: Texts.t("exitSession")
    focus: true

    onOpened: stayButton.forceActiveFocus()
    onClosed: root.controller.stay()

    AppText {
        width: root.width - root.leftPadding - root.rightPadding
        text: Texts.t("exitSessionSub")
        wrapMode: Text.Wrap
        color: AppColors.textSecondary
        font.pixelSize: AppTheme.bodySize
    }

    footer: Item {
        implicitHeight: 78

        Row {
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingXxxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingS

            DialogButton {
                id: stayButton
                objectName: "stay"
                text: Texts.t("cancel")
                onClicked: root.close()
                KeyNavigation.tab: leaveButton
            }
            DialogButton {
                id: leaveButton
                objectName: "leave"
                text: Texts.t("finish")
                fill: AppColors.danger
                textColor: "white"
                onClicked: root.controller.leave()
                KeyNavigation.tab: stayButton
            }
        }
    }
}
