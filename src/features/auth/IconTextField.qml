import QtQuick
import Morvik.Ui
import Morvik.State

// A filled input field with an icon before the text and its caption aligned with the text, the
// error below; a `revealable` field (a password) has an eye button after the text. Built on
// TextInput alone: the login is the first page of the app and must not wait for the controls
// library.
TextInput {
    id: root

    property string caption
    property url iconSource
    property string errorText
    property bool revealable: false
    property bool revealed: false

    signal revealToggled

    readonly property bool rightToLeft: root.LayoutMirroring.enabled
    readonly property real leadingSpace: 48
    readonly property real trailingSpace: root.revealable ? 52 : AppTheme.fieldPadding
    readonly property real errorSpace: root.errorText.length > 0 ? errorLabel.implicitHeight + 8
                                                                 : 0
    readonly property real boxHeight: root.height - root.errorSpace

    // Start-aligned like the rest of the form, also for left-to-right text in a right-to-left
    // layout (an explicit alignment is mirrored, the natural one is not).
    horizontalAlignment: TextInput.AlignLeft
    verticalAlignment: TextInput.AlignTop
    topPadding: AppTheme.fieldPadding + (root.caption.length > 0 ? 18 : 0)
    bottomPadding: AppTheme.fieldPadding + root.errorSpace
    leftPadding: root.rightToLeft ? root.trailingSpace : root.leadingSpace
    rightPadding: root.rightToLeft ? root.leadingSpace : root.trailingSpace
    clip: true
    activeFocusOnTab: true
    selectByMouse: true
    color: AppColors.textPrimary
    selectionColor: AppColors.accent
    selectedTextColor: AppColors.onAccent
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.subtitleSize

    Accessible.role: Accessible.EditableText
    Accessible.name: root.caption
    // No `passwordEdit`: in Qt 6.4 it empties the name; the echo mode alone makes it a
    // password field for screen readers.

    Rectangle {
        z: -1
        width: root.width
        height: root.boxHeight
        radius: AppTheme.fieldRadius
        color: AppColors.glassFill
        border.width: root.activeFocus ? AppTheme.fieldFocusBorder : 1
        border.color: root.errorText.length > 0 ? AppColors.danger
                    : root.activeFocus ? AppColors.accent : AppColors.glassBorder
    }

    AppText {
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
        font.pixelSize: AppTheme.captionSize
    }

    SvgIcon {
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingL
        y: (root.boxHeight - height) / 2
        width: 20
        height: 20
        source: root.iconSource
        color: root.activeFocus ? AppColors.accentLight : AppColors.textMuted
    }

    // The eye button, made for a field that has one.
    Loader {
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingS
        y: (root.boxHeight - height) / 2
        active: root.revealable
        sourceComponent: Item {
            id: eye
            objectName: "reveal"
            width: 36
            height: 36

            signal clicked

            onClicked: root.revealToggled()
            Accessible.role: Accessible.Button
            Accessible.name: root.revealed ? Texts.t("hidePassword") : Texts.t("showPassword")
            Accessible.onPressAction: eye.clicked()

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: AppColors.textPrimary
                opacity: eyeMouse.pressed ? 0.12 : eyeMouse.containsMouse ? 0.06 : 0
            }
            SvgIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                source: root.revealed ? "qrc:/icons/eye-off.svg" : "qrc:/icons/eye.svg"
                color: AppColors.textSecondary
            }
            MouseArea {
                id: eyeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: AppTheme.handCursor
                onClicked: eye.clicked()
            }
        }
    }

    AppText {
        id: errorLabel
        visible: root.errorText.length > 0
        x: AppTheme.fieldPadding
        y: root.boxHeight + 4
        width: root.width - 2 * AppTheme.fieldPadding
        horizontalAlignment: Text.AlignLeft
        text: root.errorText
        wrapMode: Text.Wrap
        color: AppColors.danger
        font.pixelSize: AppTheme.captionSize
    }
}
