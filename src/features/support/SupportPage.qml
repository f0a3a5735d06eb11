import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Support

// A message to the support team with an optional contact address and photo; a question may
// be answered right here. Opened on top of the home shell; the back arrow leaves it.
FocusScope {
    id: root

    readonly property alias controller: controller

    SupportController {
        id: controller
        texts: Texts
        supportAi: AppState.supportAi
        learner: AppState.learner
    }

    FileDialog {
        id: picker
        objectName: "picker"
        fileMode: FileDialog.OpenFile
        nameFilters: ["*.png *.jpg *.jpeg"]
        onAccepted: controller.chooseImage(picker.selectedFile)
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
            spacing: AppTheme.spacingL

            RowLayout {
                width: parent.width
                spacing: AppTheme.spacingS

                IconButton {
                    id: back
                    objectName: "back"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    onClicked: Nav.pop()
                    KeyNavigation.tab: message

                    name: Texts.t("back")
                    iconSource: "qrc:/icons/arrow-back.svg"
                    mirrorIcon: true
                    showTip: false
                }
                GradientText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Texts.t("support")
                    font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.pageTitleSize,
                                    weight: Font.ExtraBold, letterSpacing: -0.3 })
                }
            }

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: Texts.t("supportIntro")
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodySize
                lineHeight: 1.3
            }

            Rectangle {
                objectName: "result"
                width: parent.width
                height: resultRow.implicitHeight + 32
                visible: controller.hasResult
                radius: AppTheme.radiusL
                color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
                border.width: 1
                border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.40)

                RowLayout {
                    id: resultRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: AppTheme.spacingL
                    spacing: AppTheme.spacingM

                    AppIcon {
                        objectName: "resultIcon"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        sourceSize: Qt.size(22, 22)
                        source: controller.resultIsAnswer ? "qrc:/icons/sparkle.svg"
                                                          : "qrc:/icons/check-circle.svg"
                        color: AppColors.accent
                    }
                    TextEdit {
                        textFormat: TextEdit.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        text: controller.resultText
                        color: AppColors.textPrimary
                        selectionColor: AppColors.accent
                        selectedTextColor: AppColors.onAccent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }

            GlassCard {
                width: parent.width
                height: form.implicitHeight + 2 * padding
                padding: AppTheme.spacingXl

                Column {
                    id: form
                    width: parent.width
                    spacing: AppTheme.spacingMl

                    ScrollView {
                        id: messageScroll
                        width: parent.width
                        // Four to eight lines, then it scrolls.
                        readonly property real line: message.font.pixelSize * 1.45
                        readonly property real chrome: message.topPadding + message.bottomPadding
                        height: Math.max(4 * line, Math.min(8 * line, message.contentHeight)) + chrome
                        clip: true

                        TextArea {
                            id: message
                            objectName: "message"
                            textFormat: TextEdit.PlainText
                            focus: true
                            text: controller.message
                            onTextChanged: {
                                if (text !== controller.message)
                                    controller.message = text
                            }
                            placeholderText: Texts.t("supportHint")
                            Accessible.name: Texts.t("supportHint")
                            placeholderTextColor: AppColors.textMuted
                            wrapMode: TextEdit.Wrap
                            horizontalAlignment: TextEdit.AlignLeft
                            color: AppColors.textPrimary
                            selectionColor: AppColors.accent
                            selectedTextColor: AppColors.onAccent
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.subtitleSize
                            padding: AppTheme.fieldPadding
                            KeyNavigation.priority: KeyNavigation.BeforeItem
                            KeyNavigation.tab: email
                            KeyNavigation.backtab: back

                            background: Rectangle {
                                implicitWidth: 200
                                radius: AppTheme.fieldRadius
                                color: AppColors.glassFill
                                border.width: message.activeFocus ? AppTheme.fieldFocusBorder : 1
                                border.color: message.activeFocus ? AppColors.accent : AppColors.glassBorder
                            }
                        }
                    }

                    AppTextField {
                        id: email
                        objectName: "email"
                        width: parent.width
                        label: Texts.t("contactEmail")
                        placeholderText: Texts.t("contactEmailHint")
                        // Start-aligned like the rest of the page, also for an address in a
                        // right-to-left layout (an explicit alignment is mirrored).
                        horizontalAlignment: TextInput.AlignLeft
                        text: controller.email
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        onTextEdited: controller.email = text
                        onAccepted: controller.send()
                        KeyNavigation.tab: photo
                        KeyNavigation.backtab: message
                    }

                    RowLayout {
                        width: parent.width
                        spacing: AppTheme.spacingSm

                        AppButton {
                            id: photo
                            objectName: "photo"
                            implicitHeight: 44
                            leftPadding: AppTheme.spacingMl
                            rightPadding: AppTheme.spacingL
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            text: controller.photoLabel
                            onClicked: picker.open()
                            Keys.onReturnPressed: photo.clicked()
                            Keys.onEnterPressed: photo.clicked()
                            KeyNavigation.tab: controller.hasImage ? removeImage : send
                            KeyNavigation.backtab: email

                            background: Rectangle {
                                radius: AppTheme.radiusM
                                color: photo.hovered ? AppColors.surfaceHigh : "transparent"
                                border.width: photo.visualFocus ? 2 : 1.4
                                border.color: photo.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
                            }
                            contentItem: Row {
                                spacing: AppTheme.spacingS
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20
                                    height: 20
                                    sourceSize: Qt.size(20, 20)
                                    source: "qrc:/icons/image.svg"
                                    color: AppColors.textPrimary
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: photo.text
                                    color: AppColors.textPrimary
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: Font.DemiBold
                                }
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }

                        AppText {
                            objectName: "imageName"
                            Layout.fillWidth: true
                            visible: controller.hasImage
                            horizontalAlignment: Text.AlignLeft
                            text: controller.imageName
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.labelSize
                        }

                        IconButton {
                            id: removeImage
                            objectName: "removeImage"
                            visible: controller.hasImage
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            onClicked: controller.removeImage()
                            KeyNavigation.tab: send
                            KeyNavigation.backtab: photo

                            name: Texts.t("close")
                            iconSource: "qrc:/icons/close.svg"
                            iconSize: 18
                            iconColor: AppColors.textSecondary
                            showTip: false
                        }

                        Item {
                            Layout.fillWidth: true
                            visible: !controller.hasImage
                        }
                    }

                    GlowButton {
                        id: send
                        objectName: "send"
                        expand: true
                        text: Texts.t("send")
                        iconSource: "qrc:/icons/send.svg"
                        mirrorIcon: true
                        loading: controller.sending
                        tapAction: () => controller.send()
                        KeyNavigation.tab: back
                        KeyNavigation.backtab: controller.hasImage ? removeImage : photo
                    }
                }
            }

            Rectangle {
                objectName: "error"
                width: parent.width
                height: errorText.implicitHeight + 28
                visible: controller.error.length > 0
                radius: AppTheme.radiusMl
                color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.10)
                border.width: 1
                border.color: Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.40)

                AppText {
                    id: errorText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: AppTheme.spacingMl
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    text: controller.error
                    color: AppColors.danger
                    font.pixelSize: AppTheme.bodySize
                }
            }
        }
    }
}
