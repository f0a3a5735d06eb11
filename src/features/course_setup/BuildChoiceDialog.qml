import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State

// Whether to build every chosen area now or only the first. Closing it any other way (Escape,
// a tap beside it) counts as "all now".
AppDialog {
    id: root

    property int count: 0

    signal chosen(bool allNow)

    objectName: "buildChoice"
    title: Texts.t("buildChoiceTitle")
    focus: true
    onOpened: allNow.forceActiveFocus()

    AppText {
        id: body
        objectName: "buildChoiceBody"
        width: root.availableWidth
        wrapMode: Text.Wrap
        text: Texts.tr("buildChoiceBody", { n: root.count })
        color: AppColors.textSecondary
        font.pixelSize: AppTheme.bodySize
    }

    footer: Item {
        implicitHeight: 78

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingXxxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingS

            DialogButton {
                id: stepByStep
                objectName: "stepByStep"
                outlined: true
                text: Texts.t("buildChoiceStepByStep")
                onClicked: root.chosen(false)
                KeyNavigation.tab: allNow
            }
            DialogButton {
                id: allNow
                objectName: "allNow"
                fill: AppColors.accent
                text: Texts.t("buildChoiceAllNow")
                onClicked: root.chosen(true)
                KeyNavigation.tab: stepByStep
            }
        }
    }
}
