import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Morvik.Ui

// A filled input field with an icon before the text and its caption aligned with the text; a
// `revealable` field (a password) has an eye button after the text.
AppTextField {
    id: root

    property string caption
    property url iconSource
    property bool revealable: false
    property bool revealed: false

    signal revealToggled

    readonly property bool rightToLeft: root.LayoutMirroring.enabled
    readonly property real leadingSpace: 48
    readonly property real trailingSpace: root.revealable ? 52 : AppTheme.fieldPadding
    readonly property real boxHeight: root.height - root.errorSpace

    // The caption is ours rather than AppTextField's, so that it starts where the text does.
    // Start-aligned like the rest of the form, also for left-to-right text in a right-to-left
    // layout (an explicit alignment is mirrored, the natural one is not).
    horizontalAlignment: TextInput.AlignLeft
    topPadding: AppTheme.fieldPadding + (root.caption.length > 0 ? 18 : 0)
    leftPadding: root.rightToLeft ? root.trailingSpace : root.leadingSpace
    rightPadding: root.rightToLeft ? root.leadingSpace : root.trailingSpace

    Text {
        visible: root.caption.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.leadingSpace
        anchors.rightMargin: root.trailingSpace
        y: 10
        horizontalAlignment: Text.AlignLeft
        text: root.caption
        elide: Text.ElideRight
        color: root.errorText.length > 0 ? AppColors.danger : AppColors.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }

    IconImage {
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: (root.boxHeight - height) / 2
        width: 20
        height: 20
        sourceSize: Qt.size(20, 20)
        source: root.iconSource
        color: root.activeFocus ? AppColors.accentLight : AppColors.textMuted
    }

    AbstractButton {
        id: eye
        objectName: "reveal"
        visible: root.revealable
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: (root.boxHeight - height) / 2
        width: 36
        height: 36
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        onClicked: root.revealToggled()

        background: Rectangle {
            radius: width / 2
            color: AppColors.textPrimary
            opacity: eye.pressed ? 0.12 : eye.hovered ? 0.06 : 0
        }
        contentItem: IconImage {
            sourceSize: Qt.size(20, 20)
            source: root.revealed ? "qrc:/icons/eye-off.svg" : "qrc:/icons/eye.svg"
            color: AppColors.textSecondary
            fillMode: Image.Pad
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
