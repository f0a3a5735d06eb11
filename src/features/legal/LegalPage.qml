import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Legal

// The legal documents, with a warning while any of them still has details to fill in.
// Opened on top of the home shell; the back arrow leaves it.
FocusScope {
    id: root

    readonly property alias controller: controller

    LegalController {
        id: controller
        texts: Texts
    }

    Component {
        id: documentPage
        LegalDocumentPage {}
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

        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(Responsive.contentMaxWidth(root.width), flick.width - 40)
            spacing: AppTheme.spacingMl

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingS

                IconButton {
                    id: back
                    objectName: "back"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    focus: true
                    onClicked: Nav.pop()

                    name: Texts.t("back")
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    showTip: false
                }
                GradientText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Texts.t("legal")
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.pageTitleSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.3 })
                }
            }

            Rectangle {
                objectName: "warning"
                width: parent.width
                height: warningRow.implicitHeight + 28
                visible: controller.warning.length > 0
                radius: AppTheme.radiusMl
                color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.10)
                border.width: 1
                border.color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.40)

                RowLayout {
                    id: warningRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: AppTheme.spacingMl
                    spacing: AppTheme.spacingM

                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize: Qt.size(22, 22)
                        source: "qrc:/icons/warning.svg"
                        color: AppColors.danger
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: controller.warning
                        color: AppColors.danger
                        font.pixelSize: AppTheme.labelSize
                        lineHeight: 1.25
                    }
                }
            }

            Repeater {
                model: controller.documents

                AppButton {
                    id: row
                    required property var modelData
                    objectName: "document-" + modelData.id
                    Accessible.name: modelData.title
                    width: column.width
                    implicitHeight: 62
                    leftPadding: AppTheme.spacingXl
                    rightPadding: AppTheme.spacingL
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    onClicked: Nav.push(documentPage, { docTitle: modelData.title, docHtml: modelData.html })
                    Keys.onReturnPressed: row.clicked()
                    Keys.onEnterPressed: row.clicked()

                    background: Item {
                        GlassCard {
                            anchors.fill: parent
                            glow: row.visualFocus
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: AppTheme.radiusL
                            visible: row.hovered || row.pressed
                            color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b,
                                           row.pressed ? 0.10 : 0.05)
                        }
                    }

                    contentItem: RowLayout {
                        spacing: AppTheme.spacingM

                        AppText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: row.modelData.title
                            elide: Text.ElideRight
                            color: AppColors.textPrimary
                            font.pixelSize: AppTheme.subtitleSize
                            font.weight: Font.DemiBold
                        }
                        AppIcon {
                            objectName: "unfinished"
                            visible: row.modelData.unfinished
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            sourceSize: Qt.size(20, 20)
                            source: "qrc:/icons/note.svg"
                            color: AppColors.danger
                        }
                        AppIcon {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            sourceSize: Qt.size(20, 20)
                            source: "qrc:/icons/chevron-right.svg"
                            color: AppColors.textMuted
                            mirror: row.LayoutMirroring.enabled
                        }
                    }

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }
}
