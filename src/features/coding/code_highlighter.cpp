/*
 * Connects the line scanner of `CodeSyntax` to Qt's syntax highlighting. The setters store a
 * changed language or colour and repaint; Qt then calls `highlightBlock` block by block, which
 * turns the scanned spans into character formats. The block state carries an open comment or
 * string on to the next block.
 */
#include "code_highlighter.h"

#include <QTextCharFormat>

CodeHighlighter::CodeHighlighter(QObject *parent) : QSyntaxHighlighter(parent) {}

void CodeHighlighter::setQuickDocument(QQuickTextDocument *document)
{
    if (m_quickDocument == document)
        return;
    m_quickDocument = document;
    setDocument(document ? document->textDocument() : nullptr);
    emit documentChanged();
}

void CodeHighlighter::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    m_rules = CodeSyntax::rulesFor(language);
    emit languageChanged();
    rehighlight();
}

void CodeHighlighter::setColour(QColor &field, const QColor &value)
{
    if (field == value)
        return;
    field = value;
    emit coloursChanged();
    rehighlight();
}

void CodeHighlighter::highlightBlock(const QString &text)
{
    // Qt gives -1 when there is no earlier state, as for the first block; that becomes 0, plain
    // code.
    const int start = std::max(0, previousBlockState());
    const CodeSyntax::LineResult line = CodeSyntax::scanLine(m_rules, text, start);
    for (const CodeSyntax::Span &span : line.spans) {
        QTextCharFormat format;
        switch (span.kind) {
        case CodeSyntax::Kind::keyword:
            format.setForeground(m_keyword);
            format.setFontWeight(QFont::DemiBold);
            break;
        case CodeSyntax::Kind::string:
            format.setForeground(m_string);
            break;
        case CodeSyntax::Kind::comment:
            format.setForeground(m_comment);
            format.setFontItalic(true);
            break;
        case CodeSyntax::Kind::number:
            format.setForeground(m_number);
            break;
        }
        setFormat(span.start, span.length, format);
    }
    setCurrentBlockState(line.endState);
}
