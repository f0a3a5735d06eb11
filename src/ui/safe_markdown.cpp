/*
 * Parses Markdown in a private document, strips the images from it and copies the rest into the
 * document of a text edit. Both setters store their value and run fill, so they may be called in
 * either order. Links take a separate path: openLink hands a URL to the desktop only after
 * isWebLink accepts it.
 */
#include "safe_markdown.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A document that never loads a resource, should anything ask it for one.
class ResourcelessDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

void dropImages(QTextDocument &doc)
{
    // Positions are gathered first, because deleting text during the walk would upset the block
    // and fragment iterators.
    QList<std::pair<int, int>> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                images.append({fragment.position(), fragment.length()});
        }
    }
    QTextCursor cursor(&doc);
    // From the end, so that the earlier positions stay valid.
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

} // namespace

QTextDocumentFragment safeMarkdown(const QString &markdown)
{
    ResourcelessDocument doc;
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                              QTextDocument::MarkdownNoHTML));
    dropImages(doc);
    return QTextDocumentFragment(&doc);
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host test also refuses a URL that has the right scheme but names no server.
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

void SafeMarkdown::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    fill();
    emit documentChanged();
}

void SafeMarkdown::setMarkdown(const QString &markdown)
{
    if (m_markdown == markdown)
        return;
    m_markdown = markdown;
    fill();
    emit markdownChanged();
}

bool SafeMarkdown::openLink(const QString &link) const
{
    // Strict mode makes a malformed link invalid instead of repairing it, and isWebLink then
    // refuses it.
    const QUrl url(link, QUrl::StrictMode);
    return isWebLink(url) && QDesktopServices::openUrl(url);
}

void SafeMarkdown::fill()
{
    // The pointer is null before a document is set and after it is destroyed; the Markdown stays
    // stored for the next one.
    if (!m_document)
        return;
    QTextDocument *doc = m_document->textDocument();
    // insertFragment adds to what is there, so the old text goes first, also when the new text is
    // empty.
    doc->clear();
    if (m_markdown.isEmpty())
        return;
    QTextCursor cursor(doc);
    cursor.insertFragment(safeMarkdown(m_markdown));
}
