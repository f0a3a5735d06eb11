/*
 * Reads four legal texts from the app's resources once, on first use, and serves the page's list,
 * its count of unfinished documents and its warning from that one shared list.
 */
#include "legal_controller.h"

#include <QFile>

using namespace Qt::StringLiterals;

const QList<LegalDoc> &legalDocs()
{
    static const QList<LegalDoc> docs = [] {
        // Each id doubles as the file name: "imprint" is read from :/legal/imprint.txt.
        const QList<std::pair<QString, QString>> order{{u"imprint"_s, u"Impressum"_s},
                                                       {u"privacy"_s, u"Datenschutz"_s},
                                                       {u"terms"_s, u"Nutzungsbedingungen"_s},
                                                       {u"withdrawal"_s, u"Widerruf"_s}};
        QList<LegalDoc> out;
        for (const auto &[id, title] : order) {
            QFile file(u":/legal/%1.txt"_s.arg(id));
            // Builds without assertions drop the Q_ASSERT and its use of opened; maybe_unused
            // prevents a warning there.
            [[maybe_unused]] const bool opened = file.open(QIODevice::ReadOnly);
            Q_ASSERT(opened); // compiled in
            out.append({id, title, QString::fromUtf8(file.readAll())});
        }
        return out;
    }();
    return docs;
}

QString legalHtml(const QString &plain)
{
    QString html;
    for (const QString &line : plain.split(u'\n')) {
        // A blank line gets a non-breaking space so that its paragraph keeps its height: "a", a
        // blank line and "b" give three paragraphs. Escaping keeps < and & in the text from being
        // read as markup.
        const QString text = line.trimmed().isEmpty() ? u"&nbsp;"_s : line.toHtmlEscaped();
        html += u"<p style=\"margin:0; line-height:160%\">"_s + text + u"</p>"_s;
    }
    return html;
}

LegalController::LegalController(QObject *parent) : PageController(parent) {}

QVariantList LegalController::documents() const
{
    QVariantList out;
    for (const LegalDoc &doc : legalDocs())
        out.append(QVariantMap{{u"id"_s, doc.id},
                               {u"title"_s, doc.title},
                               {u"body"_s, doc.body.trimmed()},
                               {u"html"_s, legalHtml(doc.body.trimmed())},
                               {u"unfinished"_s, doc.hasPlaceholders()}});
    return out;
}

int LegalController::unfinishedCount() const
{
    const QList<LegalDoc> &docs = legalDocs();
    return int(std::count_if(docs.cbegin(), docs.cend(),
                             [](const LegalDoc &d) { return d.hasPlaceholders(); }));
}

QString LegalController::warning() const
{
    const int n = unfinishedCount();
    if (n == 0)
        return {};
    return t(u"legalNotReadyWarning"_s, {{u"n"_s, QString::number(n)}});
}
