import QtQuick
import Morvik.Ui

// A text of a page: the theme's font and colour unless told otherwise, laid out from the
// start of the line (the end in a right-to-left language), and read out by screen readers.
Text {
    color: AppColors.textPrimary
    font.family: AppTheme.fontFamily
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
