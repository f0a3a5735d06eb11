import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Coding

// Code in a monospace box: coloured by its language, selectable, scrolling sideways, with a
// copy button. Code reads left to right in every language of the interface.
Rectangle {
    id: root

    property string code
    property string language
    property var copyAction: null

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: Math.min(flick.contentHeight, 420) + 16
    radius: AppTheme.radiusSm
    color: AppColors.isLight ? "#F4F1EA" : "#0E0F14"
    border.width: 1
    border.color: AppColors.glassBorder

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: AppTheme.spacingS
        anchors.rightMargin: 44
        contentWidth: Math.max(width, edit.contentWidth + 8)
        contentHeight: edit.contentHeight + 4
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        clip: true

        ScrollBar.horizontal: ScrollBar { objectName: "codeScroll" }
        ScrollBar.vertical: ScrollBar {}

        TextEdit {
            id: edit
            objectName: "code"
            text: root.code
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            wrapMode: TextEdit.NoWrap
            textFormat: TextEdit.PlainText
            horizontalAlignment: TextEdit.AlignLeft
            color: AppColors.textPrimary
            selectionColor: AppColors.accent
            selectedTextColor: AppColors.onAccent
            font.family: "monospace"
            font.pixelSize: AppTheme.labelSize
            Accessible.role: Accessible.EditableText
            Accessible.name: root.language
            Accessible.description: root.code
            Accessible.readOnly: true
        }
    }

    CodeHighlighter {
        document: edit.textDocument
        language: root.language
        keywordColor: AppColors.isLight ? "#8E2DB8" : "#C792EA"
        stringColor: AppColors.isLight ? "#2E7D32" : "#A5D6A7"
        commentColor: AppColors.isLight ? "#7A7A7A" : "#7F848E"
        numberColor: AppColors.isLight ? "#B35900" : "#F0A868"
    }

    CopyButton {
        objectName: "copyCode"
        name: Texts.t("copy")
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: AppTheme.spacingXxs
        copyAction: root.copyAction
    }
}
