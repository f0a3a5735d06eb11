import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// The words a course has gathered, block by block.
FocusScope {
    id: root

    property string projectId
    readonly property alias controller: controller
    readonly property real windowWidth: Window.width > 0 ? Window.width : width

    ProjectPageController {
        id: controller
        texts: Texts
        courses: AppState.courses
        projectId: root.projectId
    }

    ParticleBackground {
        anchors.fill: parent
    }

    ListView {
        id: list
        objectName: "words"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        readonly property real contentColumn: Math.min(width - 40, Responsive.contentMaxWidth(root.windowWidth))
        readonly property real inset: (width - contentColumn) / 2
        bottomMargin: 24
        spacing: AppTheme.spacingS
        model: controller.vocab

        header: ColumnLayout {
            x: list.inset
            width: list.contentColumn
            spacing: AppTheme.spacingM
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXl
                Layout.bottomMargin: AppTheme.spacingS
                spacing: AppTheme.spacingS
                IconButton {
                    objectName: "back"
                    focus: true
                    name: Texts.t("back")
                    showTip: false
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    onClicked: Nav.pop()
                }
                Heading {
                    Layout.fillWidth: true
                    text: Texts.t("vocabList")
                    font.pixelSize: AppTheme.pageTitleSize
                    font.weight: Font.ExtraBold
                }
                AppText {
                    objectName: "count"
                    text: controller.vocab.count
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.subtitleSize
                    font.bold: true
                }
            }
            EmptyView {
                objectName: "empty"
                Layout.fillWidth: true
                visible: controller.vocab.count === 0
                iconSource: "qrc:/icons/cards.svg"
                text: Texts.t("noVocabYet")
            }
        }

        delegate: Rectangle {
            required property string term
            required property string translation
            required property string example
            x: list.inset
            width: list.contentColumn
            implicitHeight: wordRow.implicitHeight + 24
            radius: AppTheme.radiusMl
            color: AppColors.glassFill
            border.width: 1
            border.color: AppColors.glassBorder
            Accessible.role: Accessible.StaticText
            Accessible.name: term + ": " + translation
            Accessible.description: example

            RowLayout {
                id: wordRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: AppTheme.spacingMl
                spacing: AppTheme.spacingM
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingXxxs
                    AppText {
                        Layout.fillWidth: true
                        text: term
                        wrapMode: Text.Wrap
                        color: AppColors.textPrimary
                        font.pixelSize: AppTheme.subtitleSize
                        font.bold: true
                    }
                    AppText {
                        Layout.fillWidth: true
                        visible: example.length > 0
                        text: example
                        wrapMode: Text.Wrap
                        color: AppColors.textSecondary
                        font.pixelSize: AppTheme.labelSize
                        font.italic: true
                    }
                }
                AppText {
                    Layout.maximumWidth: wordRow.width * 0.45
                    text: translation
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignRight
                    color: AppColors.accent
                    font.pixelSize: AppTheme.bodySize
                    font.bold: true
                }
            }
        }
    }
}
