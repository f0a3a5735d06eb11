import QtQuick
import Morvik.Ui

// A text of a page: the theme's font and colour unless told otherwise, laid out from the
// start of the line (the end in a right-to-left language), and read out by screen readers.
// Plain text unless told otherwise: much of what pages show comes from the AI, and rich text
// would fetch the pictures its markup names.
Text {
    textFormat: Text.PlainText
    color: AppColors.textPrimary
    font.family: AppTheme.fontFamily
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
