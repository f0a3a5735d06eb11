import QtQuick
import QtQuick.Controls
import Morvik.Ui

// A filled input field: label inside at the top, hint as placeholder, the error below.
TextField {
    id: root

    property string label
    property string errorText

    // The label is drawn beside the field; a screen reader gets it as the field's name.
    Accessible.name: root.label.length > 0 ? root.label : root.placeholderText
    Accessible.description: root.errorText

    readonly property real labelSpace: root.label.length > 0 ? 18 : 0
    readonly property real errorSpace: root.errorText.length > 0 ? errorLabel.implicitHeight + 8 : 0

    color: AppColors.textPrimary
    placeholderTextColor: AppColors.textMuted
    selectionColor: AppColors.accent
    selectedTextColor: AppColors.onAccent
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.subtitleSize
    leftPadding: AppTheme.fieldPadding
    rightPadding: AppTheme.fieldPadding
    topPadding: AppTheme.fieldPadding + labelSpace
    bottomPadding: AppTheme.fieldPadding + errorSpace
    bottomInset: errorSpace

    background: Rectangle {
        radius: AppTheme.fieldRadius
        color: AppColors.glassFill
        border.width: root.activeFocus ? AppTheme.fieldFocusBorder : 1
        border.color: root.errorText.length > 0 ? AppColors.danger
                    : root.activeFocus ? AppColors.accent : AppColors.glassBorder

        AppText {
            visible: root.label.length > 0
            x: AppTheme.fieldPadding
            y: 10
            width: parent.width - 2 * AppTheme.fieldPadding
            text: root.label
            elide: Text.ElideRight
            color: root.errorText.length > 0 ? AppColors.danger : AppColors.textSecondary
            font.pixelSize: AppTheme.captionSize
        }
    }

    AppText {
        id: errorLabel
        visible: root.errorText.length > 0
        x: AppTheme.fieldPadding
        y: root.height - root.errorSpace + 4
        width: root.width - 2 * AppTheme.fieldPadding
        text: root.errorText
        wrapMode: Text.Wrap
        color: AppColors.danger
        font.pixelSize: AppTheme.captionSize
    }
}
