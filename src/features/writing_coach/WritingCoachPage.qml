import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Assistant
import Morvik.WritingCoach

// The writing coach: the learner's text in, a rating, the mistakes, suggestions and an
// improved version out, on four tabs. Everything of the page goes when it is left.
FocusScope {
    id: root

    readonly property alias controller: controller

    WritingCoachController {
        id: controller
        texts: Texts
        learner: AppState.learner
        writingAi: AppState.writingAi
        notices: AppState.notices
    }

    ModuleScaffold {
        anchors.fill: parent
        title: Texts.t("module5")
        icon: "qrc:/Morvik/WritingCoach/icons/edit-note.svg"
        color: "#EC4899"
        context: Texts.t("module5")

        Flickable {
            id: flick
            objectName: "page"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 96
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: flick.width
                spacing: AppTheme.spacingL

                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: inputColumn.implicitHeight + 2 * padding
                    // Its width comes from the layout; its content only sets its height.
                    implicitWidth: 0

                    Column {
                        id: inputColumn
                        width: parent.width
                        spacing: AppTheme.spacingM

                        Rectangle {
                            width: parent.width
                            // Three lines at least, five at most; then the field scrolls.
                            height: Math.min(Math.max(input.implicitHeight,
                                                      3 * metrics.lineSpacing + 24),
                                             5 * metrics.lineSpacing + 24)
                            radius: AppTheme.fieldRadius
                            color: AppColors.glassFill
                            border.width: input.activeFocus ? AppTheme.fieldFocusBorder : 1
                            border.color: input.activeFocus ? AppColors.accent : AppColors.glassBorder

                            ScrollView {
                                anchors.fill: parent

                                TextArea {
                                    id: input
                                    objectName: "text"
                                    textFormat: TextEdit.PlainText
                                    focus: true
                                    text: controller.text
                                    placeholderText: Texts.t("yourText")
                                    Accessible.name: Texts.t("yourText")
                                    placeholderTextColor: AppColors.textMuted
                                    wrapMode: TextEdit.Wrap
                                    horizontalAlignment: TextEdit.AlignLeft
                                    color: AppColors.textPrimary
                                    selectionColor: AppColors.accent
                                    selectedTextColor: AppColors.onAccent
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.subtitleSize
                                    padding: AppTheme.spacingM
                                    background: null
                                    onTextChanged: if (text !== controller.text)
                                                       controller.text = text

                                    FontMetrics {
                                        id: metrics
                                        font: input.font
                                    }
                                }
                            }
                        }
                        GlowButton {
                            anchors.left: parent.left
                            objectName: "evaluate"
                            text: Texts.t("evaluate")
                            loading: controller.busy
                            tapAction: controller.canEvaluate ? () => controller.evaluate() : null
                        }
                    }
                }

                // The result tabs, made afresh for every result.
                Repeater {
                    model: controller.resultNumber > 0 ? [controller.resultNumber] : []

                    ColumnLayout {
                        id: tabs
                        objectName: "results"
                        property int current: 0
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMl

                        Flow {
                            objectName: "tabBar"
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingS
                            Accessible.role: Accessible.PageTabList

                            Repeater {
                                model: [Texts.t("rating"), controller.errorsTitle,
                                        Texts.t("improvements"), Texts.t("newVersion")]

                                AppButton {
                                    id: tab
                                    required property string modelData
                                    required property int index
                                    objectName: "tab" + index
                                    text: modelData
                                    implicitHeight: 40
                                    implicitWidth: tabLabel.implicitWidth + 32
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.role: Accessible.PageTab
                                    Accessible.name: modelData
                                    Accessible.selectable: true
                                    Accessible.selected: tabs.current === index
                                    Keys.onReturnPressed: tab.clicked()
                                    Keys.onEnterPressed: tab.clicked()
                                    onClicked: tabs.current = index

                                    background: Rectangle {
                                        radius: AppTheme.radiusM
                                        color: tabs.current === tab.index ? "#EC4899"
                                             : tab.hovered ? AppColors.iconTile : AppColors.surfaceHigh
                                        border.width: tab.visualFocus ? 2 : 1
                                        border.color: tab.visualFocus ? AppColors.textPrimary
                                                                      : AppColors.glassBorder
                                    }
                                    contentItem: AppText {
                                        id: tabLabel
                                        text: tab.modelData
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        color: tabs.current === tab.index ? "white"
                                                                          : AppColors.textPrimary
                                        font.pixelSize: AppTheme.bodySize
                                        font.weight: Font.DemiBold
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }

                        // 1: the rating.
                        Column {
                            objectName: "ratingTab"
                            Layout.fillWidth: true
                            visible: tabs.current === 0
                            spacing: AppTheme.spacingL

                            RatingRing {
                                id: ring
                                objectName: "ring"
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 140
                                height: 140
                                strokeWidth: 12
                                color: controller.ratingTone === "good" ? AppColors.success
                                     : controller.ratingTone === "fair" ? AppColors.warning
                                                                        : AppColors.danger
                                trackColor: AppColors.surfaceHigh
                                Component.onCompleted: value = Qt.binding(() => controller.ringValue)
                                Accessible.role: Accessible.ProgressBar
                                Accessible.name: Texts.t("rating") + ": " + controller.rating + " / 10"

                                Behavior on value {
                                    NumberAnimation { duration: 800; easing.type: Easing.OutCubic }
                                }

                                Row {
                                    anchors.centerIn: parent
                                    spacing: AppTheme.spacingXxs
                                    LayoutMirroring.enabled: false

                                    AppText {
                                        id: ratingNumber
                                        objectName: "ratingNumber"
                                        text: controller.rating
                                        font.pixelSize: AppTheme.displaySize
                                        font.weight: Font.ExtraBold
                                        Accessible.ignored: true
                                    }
                                    AppText {
                                        anchors.baseline: ratingNumber.baseline
                                        text: "/ 10"
                                        color: AppColors.textSecondary
                                        font.pixelSize: AppTheme.bodyLargeSize
                                        Accessible.ignored: true
                                    }
                                }
                            }
                            AppText {
                                objectName: "comment"
                                width: parent.width
                                text: controller.comment
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                color: AppColors.textSecondary
                                font.pixelSize: AppTheme.subtitleSize
                                lineHeight: 1.3
                            }
                        }

                        // 2: the mistakes.
                        Column {
                            objectName: "errorsTab"
                            Layout.fillWidth: true
                            visible: tabs.current === 1
                            spacing: AppTheme.spacingSm

                            AppText {
                                objectName: "noMistakes"
                                width: parent.width
                                visible: controller.errors.count === 0
                                text: Texts.t("noMistakes")
                                wrapMode: Text.Wrap
                                color: AppColors.success
                                font.pixelSize: AppTheme.bodyLargeSize
                                font.weight: Font.DemiBold
                            }
                            Repeater {
                                model: controller.errors

                                GlassCard {
                                    required property string original
                                    required property string correction
                                    required property string explanation
                                    width: parent.width
                                    implicitHeight: mistake.implicitHeight + 2 * padding
                                    // Its width comes from the layout; its content only sets its height.
                                    implicitWidth: 0

                                    Column {
                                        id: mistake
                                        width: parent.width
                                        spacing: AppTheme.spacingS

                                        RowLayout {
                                            width: parent.width
                                            spacing: AppTheme.spacingSm

                                            AppText {
                                                Layout.fillWidth: true
                                                Layout.preferredWidth: 1
                                                text: original
                                                wrapMode: Text.Wrap
                                                color: AppColors.danger
                                                font.pixelSize: AppTheme.subtitleSize
                                                font.strikeout: true
                                            }
                                            AppIcon {
                                                size: 18
                                                source: "qrc:/icons/arrow-back.svg"
                                                color: AppColors.textMuted
                                                // The arrow points from the mistake to its
                                                // correction, in the reading direction.
                                                mirror: !root.LayoutMirroring.enabled
                                            }
                                            AppText {
                                                Layout.fillWidth: true
                                                Layout.preferredWidth: 1
                                                text: correction
                                                wrapMode: Text.Wrap
                                                horizontalAlignment: Text.AlignRight
                                                color: AppColors.success
                                                font.pixelSize: AppTheme.subtitleSize
                                                font.weight: Font.DemiBold
                                            }
                                        }
                                        AppText {
                                            width: parent.width
                                            visible: explanation.length > 0
                                            text: explanation
                                            wrapMode: Text.Wrap
                                            color: AppColors.textSecondary
                                            font.pixelSize: AppTheme.labelSize
                                            lineHeight: 1.25
                                        }
                                    }
                                }
                            }
                        }

                        // 3: the improvements.
                        Column {
                            objectName: "improvementsTab"
                            Layout.fillWidth: true
                            visible: tabs.current === 2
                            spacing: AppTheme.spacingSm

                            Repeater {
                                model: controller.improvements

                                GlassCard {
                                    required property string modelData
                                    required property int index
                                    width: parent.width
                                    implicitHeight: Math.max(suggestion.implicitHeight, 30) + 2 * padding
                                    // Its width comes from the layout; its content only sets its height.
                                    implicitWidth: 0

                                    Row {
                                        width: parent.width
                                        spacing: AppTheme.spacingM

                                        Rectangle {
                                            width: 30
                                            height: 30
                                            radius: 15
                                            color: "#EC4899"

                                            AppText {
                                                anchors.centerIn: parent
                                                text: index + 1
                                                color: "white"
                                                font.pixelSize: AppTheme.bodySize
                                                font.bold: true
                                                Accessible.ignored: true
                                            }
                                        }
                                        AppText {
                                            id: suggestion
                                            width: parent.width - 42
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: modelData
                                            wrapMode: Text.Wrap
                                            font.pixelSize: AppTheme.subtitleSize
                                            lineHeight: 1.25
                                            Accessible.name: (index + 1) + ". " + modelData
                                        }
                                    }
                                }
                            }
                        }

                        // 4: the improved version.
                        GlassCard {
                            objectName: "newVersionTab"
                            Layout.fillWidth: true
                            visible: tabs.current === 3
                            implicitHeight: improved.implicitHeight + 2 * padding
                            // Its width comes from the layout; its content only sets its height.
                            implicitWidth: 0

                            TextEdit {
                                id: improved
                                objectName: "improvedVersion"
                                textFormat: TextEdit.PlainText
                                width: parent.width - 48
                                text: controller.improvedVersion
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                horizontalAlignment: TextEdit.AlignLeft
                                color: AppColors.textPrimary
                                selectionColor: AppColors.accent
                                selectedTextColor: AppColors.onAccent
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.subtitleSize
                                Accessible.role: Accessible.StaticText
                                Accessible.name: controller.improvedVersion
                            }
                            CopyButton {
                                objectName: "copyImproved"
                                name: Texts.t("copy")
                                anchors.top: parent.top
                                anchors.right: parent.right
                                copyAction: () => controller.copyImproved()
                            }
                        }
                    }
                }
            }
        }
    }
}
