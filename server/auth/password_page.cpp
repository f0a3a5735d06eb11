/*
 * Renders the page for choosing a new password in German or English. Both templates go through the
 * same placeholder filler: the form is filled first, and its finished HTML then becomes one value
 * of the surrounding page. The filler inserts values verbatim, so text from outside must be
 * escaped before it is handed over.
 */
#include "password_page.h"

#include <QFile>
#include <QHash>

namespace {

// Qt's toHtmlEscaped leaves the apostrophe alone; replacing it as well keeps a value inside a
// single-quoted attribute.
QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// Reads from the Qt resources built into the program, so a missing template is a build mistake and
// ends the process.
QString templateText(const QString &name)
{
    QFile file(QStringLiteral(":/auth/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing page template %s", qPrintable(name));
    // The line breaks are there for reading only; the page is served without them.
    return QString::fromUtf8(file.readAll()).remove(QLatin1Char('\n'));
}

// Replaces each {{name}} in one pass, so a value that happens to contain braces stays as it is.
QString filled(const QString &text, const QHash<QString, QString> &values)
{
    QString out;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), at);
        // For "Hi {{title}}!" open is 3 and close is 10, the name is the 5 characters from 5, and
        // the scan resumes at 12. An unknown name yields nothing; an unclosed "{{" stays as text.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0)
            break;
        out += QStringView(text).mid(at, open - at);
        out += values.value(text.mid(open + 2, close - open - 2));
        at = close + 2;
    }
    out += QStringView(text).mid(at);
    return out;
}

} // namespace

Response passwordPage(bool german, const QString &token, const QString &message, bool done)
{
    static const QString page = templateText(QStringLiteral("password_page.html"));
    static const QString form = templateText(QStringLiteral("password_form.html"));
    const QString title =
        german ? QStringLiteral("Neues Passwort") : QStringLiteral("New password");
    QString content;
    if (done || token.isEmpty()) {
        content = QStringLiteral("<p>%1</p>").arg(htmlEscape(message));
    } else {
        content = filled(
            form, {{QStringLiteral("action"), QStringLiteral("/auth/v1/verify")},
                   {QStringLiteral("token"), htmlEscape(token)},
                   {QStringLiteral("password_label"), title},
                   {QStringLiteral("confirm_label"), german ? QStringLiteral("Passwort bestätigen")
                                                            : QStringLiteral("Confirm password")},
                   {QStringLiteral("error"),
                    message.isEmpty()
                        ? QString()
                        : QStringLiteral("<p class=\"error\">%1</p>").arg(htmlEscape(message))},
                   {QStringLiteral("save"),
                    german ? QStringLiteral("Speichern") : QStringLiteral("Save")}});
    }
    const QString html = filled(
        page, {{QStringLiteral("lang"), german ? QStringLiteral("de") : QStringLiteral("en")},
               {QStringLiteral("title"), title},
               {QStringLiteral("content"), content}});
    // The form carries the token, so no cache may keep the page.
    return Response::html(200, html).withHeader("Cache-Control", "no-store");
}
