import QtQuick
import Morvik.Ui

// Markdown from the AI, formatted but without pictures, selectable; a link opens in the browser
// on a click, and only when it is a web link. Read out as its Markdown source.
TextEdit {
    id: root

    property string markdown

    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    horizontalAlignment: TextEdit.AlignLeft
    color: AppColors.textPrimary
    selectionColor: AppColors.accent
    selectedTextColor: AppColors.onAccent
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize
    Accessible.role: Accessible.StaticText
    Accessible.name: markdown
    onLinkActivated: link => filler.openLink(link)

    SafeMarkdown {
        id: filler
        document: root.textDocument
        markdown: root.markdown
    }
}
