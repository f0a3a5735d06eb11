import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A word of the sentence to build, in the word bank or in the sentence.
AppButton {
    id: root

    property color tone: AppColors.accent
    property bool inSentence: false

    implicitHeight: 44
    implicitWidth: label.implicitWidth + 32
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    background: Rectangle {
        radius: AppTheme.radiusM
        color: root.inSentence ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, AppColors.isLight ? 0.12 : 0.16)
             : root.hovered && root.enabled ? AppColors.surfaceHigh : AppColors.glassFill
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppColors.textPrimary
                    : root.inSentence ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.6)
                    : AppColors.glassBorder
    }
    contentItem: AppText {
        id: label
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: AppColors.textPrimary
        font.pixelSize: AppTheme.bodyLargeSize
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    HoverHandler {
        enabled: root.enabled
        cursorShape: AppTheme.handCursor
    }
}
