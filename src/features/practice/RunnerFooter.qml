import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// The foot of the runner: after an answer the verdict with the solution and the way on,
// before it the check button. Tinted green or red while a verdict shows.
Rectangle {
    id: root

    required property ExerciseRunnerController controller
    readonly property color tone: root.controller.lastCorrect ? AppColors.success : AppColors.danger
    readonly property bool showsButton: root.controller.canContinue || root.controller.showCheck

    implicitHeight: showsButton || feedback.visible ? column.implicitHeight + 32 : 0
    visible: implicitHeight > 0
    color: root.controller.showFeedback
           ? Qt.rgba(tone.r, tone.g, tone.b, AppColors.isLight ? 0.10 : 0.14)
           : AppColors.bgDarkest

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: root.controller.showFeedback ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.45)
                                            : AppColors.glassBorder
    }

    ColumnLayout {
        id: column
        x: (root.width - width) / 2
        y: 16
        width: Math.min(640, root.width - 40)
        spacing: AppTheme.spacingMl

        RowLayout {
            id: feedback
            objectName: "feedback"
            Layout.fillWidth: true
            visible: root.controller.showFeedback
            spacing: AppTheme.spacingMl

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: AppTheme.radiusXxl
                color: root.tone
                AppIcon {
                    anchors.centerIn: parent
                    size: 22
                    source: root.controller.lastCorrect ? "qrc:/icons/check.svg"
                                                        : "qrc:/icons/close.svg"
                    color: AppColors.onAccent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXxs

                AppText {
                    objectName: "verdict"
                    Layout.fillWidth: true
                    text: root.controller.feedbackText
                    color: root.tone
                    font.pixelSize: AppTheme.titleSize
                    font.weight: Font.ExtraBold
                }
                AppText {
                    objectName: "solution"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: root.controller.solutionText
                    wrapMode: Text.Wrap
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.subtitleSize
                    font.bold: true
                }
                AppText {
                    objectName: "explanation"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: root.controller.explanation
                    wrapMode: Text.Wrap
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.bodySize
                }
            }
        }

        GlowButton {
            objectName: "continue"
            Layout.fillWidth: true
            visible: root.controller.canContinue
            text: root.controller.continueText
            tapAction: () => root.controller.next()
        }

        GlowButton {
            objectName: "check"
            Layout.fillWidth: true
            visible: !root.controller.canContinue && root.controller.showCheck
            text: Texts.t("check")
            loading: root.controller.judging
            // Busy, not dimmed, while the AI judges: a loading button takes no taps anyway.
            tapAction: root.controller.canSubmit ? () => root.controller.submit() : null
        }
    }
}
