import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.CourseSetup

// Names a topic to learn and hands it to the course setup, which takes this page's place, so
// that going back from the setup returns to where this page was opened.
FocusScope {
    id: root

    readonly property alias controller: controller
    readonly property int contentWidth: Math.min(Responsive.contentMaxWidth(root.width),
                                                 root.width - 40)

    TopicStartController {
        id: controller
        texts: Texts
        onSetupRequested: topic => Nav.replace(Routes.ProgramSetupPage,
                                               { topic: topic, context: "" })
    }

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 20
            width: root.contentWidth
            spacing: AppTheme.spacingMl

            SetupHeader {
                Layout.fillWidth: true
                title: Texts.t("startLearn")
            }
            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("topicStartIntro")
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                lineHeight: 1.3
            }
            AppTextField {
                id: field
                objectName: "topic"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingS
                focus: true
                // Room for the search icon at the start of the line, which is the right in a
                // right-to-left language.
                leftPadding: field.LayoutMirroring.enabled ? AppTheme.fieldPadding
                                                           : AppTheme.fieldPadding + 30
                rightPadding: field.LayoutMirroring.enabled ? AppTheme.fieldPadding + 30
                                                            : AppTheme.fieldPadding
                placeholderText: Texts.t("topicExampleHint")
                Accessible.name: Texts.t("startLearn")
                text: controller.topic
                onTextEdited: controller.topic = text
                onAccepted: controller.go()

                AppIcon {
                    x: field.LayoutMirroring.enabled ? field.width - AppTheme.fieldPadding - width
                                                    : AppTheme.fieldPadding
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    size: 20
                    source: "qrc:/Morvik/CourseSetup/icons/search.svg"
                    color: AppColors.textMuted
                }
            }
            GlowButton {
                objectName: "continue"
                Layout.alignment: Qt.AlignRight
                iconSource: "qrc:/icons/chevron-right.svg"
                mirrorIcon: true
                text: Texts.t("continue")
                tapAction: controller.canGo ? () => controller.go() : null
            }
        }
    }
}
