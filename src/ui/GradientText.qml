import QtQuick
import Morvik.Ui

// Title text in a given style, coloured as main text.
AppText {
    color: AppColors.textPrimary
    font: AppTheme.headlineMedium
    wrapMode: Text.Wrap
}
