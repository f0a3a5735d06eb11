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
        font.pixelSize: 14
    }

    footer: Item {
        implicitHeight: 78

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            AppButton {
                id: stepByStep
                objectName: "stepByStep"
                implicitHeight: 46
                leftPadding: 18
                rightPadding: 18
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: Texts.t("buildChoiceStepByStep")
                Accessible.name: text
                onClicked: root.chosen(false)
                Keys.onReturnPressed: stepByStep.clicked()
                Keys.onEnterPressed: stepByStep.clicked()
                KeyNavigation.tab: allNow

                background: Rectangle {
                    radius: 12
                    color: stepByStep.hovered ? AppColors.surfaceHigh : "transparent"
                    border.width: stepByStep.visualFocus ? 2 : 1
                    border.color: stepByStep.visualFocus ? AppColors.textPrimary
                                                         : AppColors.glassBorder
                }
                contentItem: AppText {
                    text: stepByStep.text
                    verticalAlignment: Text.AlignVCenter
                    color: AppColors.textPrimary
                    font.pixelSize: 15
                    font.bold: true
                    Accessible.ignored: true
                }
            }
            AppButton {
                id: allNow
                objectName: "allNow"
                implicitHeight: 46
                leftPadding: 18
                rightPadding: 18
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: Texts.t("buildChoiceAllNow")
                Accessible.name: text
                onClicked: root.chosen(true)
                Keys.onReturnPressed: allNow.clicked()
                Keys.onEnterPressed: allNow.clicked()
                KeyNavigation.tab: stepByStep

                background: Rectangle {
                    radius: 12
                    color: AppColors.accent
                    opacity: allNow.hovered ? 0.9 : 1
                    border.width: allNow.visualFocus ? 2 : 0
                    border.color: AppColors.textPrimary
                }
                contentItem: AppText {
                    text: allNow.text
                    verticalAlignment: Text.AlignVCenter
                    color: AppColors.onAccent
                    font.pixelSize: 15
                    font.bold: true
                    Accessible.ignored: true
                }
            }
        }
    }
}
