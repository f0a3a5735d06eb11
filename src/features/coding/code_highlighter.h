/*
 * Offers a Qt syntax highlighter to QML, set up through a document, a language and four colours.
 * The language is turned into a stored rule set, and the colour setters go through one helper, so
 * a changed value is announced and repainted in the same way. Qt calls the protected override for
 * each block, which uses the rules and colours held at that moment.
 */
#pragma once

#include "code_syntax.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QtQml/qqmlregistration.h>

/// Colours the code of a text view by its language's rules (`CodeSyntax`). Set `document` to
/// a TextEdit's `textDocument`; the colours come from the page, so both palettes read well.
class CodeHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickTextDocument *document READ quickDocument WRITE setQuickDocument NOTIFY
                   documentChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QColor keywordColor READ keywordColor WRITE setKeywordColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor stringColor READ stringColor WRITE setStringColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor commentColor READ commentColor WRITE setCommentColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor NOTIFY coloursChanged)

public:
    explicit CodeHighlighter(QObject *parent = nullptr);

    QQuickTextDocument *quickDocument() const { return m_quickDocument; }
    void setQuickDocument(QQuickTextDocument *document);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QColor keywordColor() const { return m_keyword; }
    void setKeywordColor(const QColor &c) { setColour(m_keyword, c); }
    QColor stringColor() const { return m_string; }
    void setStringColor(const QColor &c) { setColour(m_string, c); }
    QColor commentColor() const { return m_comment; }
    void setCommentColor(const QColor &c) { setColour(m_comment, c); }
    QColor numberColor() const { return m_number; }
    void setNumberColor(const QColor &c) { setColour(m_number, c); }

signals:
    void documentChanged();
    void languageChanged();
    void coloursChanged();

protected:
    void highlightBlock(const QString &text) override;

private:
    // Shared by the four colour setters: `field` refers to the member to change, and an equal
    // value ends the call without a signal or a repaint.
    void setColour(QColor &field, const QColor &value);

    // Does not own the document, and becomes null when it is destroyed.
    QPointer<QQuickTextDocument> m_quickDocument;
    QString m_language;
    // Needs a start value because `setLanguage` returns early for the empty string that
    // `m_language` begins with.
    CodeSyntax::Rules m_rules = CodeSyntax::rulesFor(QString());
    QColor m_keyword{0xC678DD};
    QColor m_string{0x98C379};
    QColor m_comment{0x7F848E};
    QColor m_number{0xD19A66};
};
