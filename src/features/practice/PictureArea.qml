import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.Practice

// Pictures to choose from, two to a row: a spinner while one loads, a no-picture sign when it
// cannot be; after the answer the right picture is framed green and a wrong choice red.
Grid {
    id: root

    required property PictureAnswer answer
    readonly property bool takesFocus: false

    columns: 2
    spacing: AppTheme.spacingM

    Repeater {
        model: root.answer.options

        AppButton {
            id: tile
            required property int index
            required property string modelData
            readonly property int look: root.answer.optionStates[index] ?? ChoiceAnswer.Idle
            readonly property color tone: look === ChoiceAnswer.Correct ? AppColors.success
                                        : look === ChoiceAnswer.Wrong ? AppColors.danger
                                        : AppColors.accent
            objectName: "picture" + index
            width: (root.width - root.spacing) / 2
            height: Math.round(width * 0.72)
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            enabled: !root.answer.answered && !root.answer.judging
            Accessible.name: root.answer.optionNames[index] || ""
            Accessible.checkable: true
            Accessible.checked: look === ChoiceAnswer.Selected
            onClicked: root.answer.choose(index)

            background: Rectangle {
                radius: AppTheme.radiusMl
                color: AppColors.iconTile
                clip: true

                Image {
                    id: picture
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingXxs
                    source: tile.modelData
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 480
                    Accessible.ignored: true
                }
                // The spinner and the no-picture sign are made only while they show.
                Loader {
                    anchors.centerIn: parent
                    active: picture.status === Image.Loading
                    sourceComponent: Spinner {
                        width: 28
                        height: 28
                        color: AppColors.accent
                        strokeWidth: 2.6
                    }
                }
                Loader {
                    anchors.centerIn: parent
                    active: picture.status === Image.Error || picture.status === Image.Null
                    sourceComponent: AppIcon {
                        size: 36
                        source: "qrc:/Morvik/Practice/icons/no-picture.svg"
                        color: AppColors.textMuted
                    }
                }
            }

            // The frame over the picture: its state, or the keyboard focus.
            Rectangle {
                anchors.fill: parent
                radius: AppTheme.radiusMl
                color: "transparent"
                border.width: tile.look !== ChoiceAnswer.Idle ? 4 : tile.visualFocus ? 2 : 1
                border.color: tile.look !== ChoiceAnswer.Idle ? tile.tone
                            : tile.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
            }
            Rectangle {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: AppTheme.spacingSm
                width: 28
                height: 28
                radius: AppTheme.radiusS
                color: tile.look !== ChoiceAnswer.Idle ? tile.tone : Qt.rgba(0, 0, 0, 0.55)
                AppText {
                    anchors.centerIn: parent
                    text: tile.index + 1
                    color: tile.look !== ChoiceAnswer.Idle ? AppColors.onAccent : "white"
                    font.pixelSize: AppTheme.labelSize
                    font.bold: true
                    Accessible.ignored: true
                }
            }
            HoverHandler {
                enabled: tile.enabled
                cursorShape: AppTheme.handCursor
            }
        }
    }
}
