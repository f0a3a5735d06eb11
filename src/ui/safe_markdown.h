#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QtQmlIntegration>

/// Markdown from the AI as formatted text with no pictures: raw HTML stays literal text and
/// images are dropped, so nothing is fetched from the network or read from the disk.
QTextDocumentFragment safeMarkdown(const QString &markdown);

/// Only web pages open from a link in outside text, never files, mail or app schemes.
bool isWebLink(const QUrl &url);

/// Fills a TextEdit's document with safeMarkdown(markdown). Qt 6.4's own Markdown format loads
/// every image through the engine, and its document's resource loader cannot be replaced, so
/// the text is parsed in a private document first and only the cleaned content is copied in.
class SafeMarkdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)

public:
    using QObject::QObject;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    const QString &markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);

    /// Opens a clicked link in the browser when it is a web link; true when it was opened.
    Q_INVOKABLE bool openLink(const QString &link) const;

signals:
    void documentChanged();
    void markdownChanged();

private:
    void fill();

    QPointer<QQuickTextDocument> m_document;
    QString m_markdown;
};
