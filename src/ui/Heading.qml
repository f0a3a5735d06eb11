import QtQuick
import Morvik.Ui

// A page's or a card's title, announced as a heading.
AppText {
    font: AppTheme.titleLarge
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
}
