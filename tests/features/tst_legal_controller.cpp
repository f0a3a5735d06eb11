/*
 * Checks the legal texts at three levels: the list LegalController hands out as variant maps, the
 * rule by which LegalDoc finds placeholders, and the HTML legalHtml makes of a text. The
 * controller tests read the real documents, while the other two use short strings of their own.
 */
#include "legal_controller.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The legal documents: their order and titles, the placeholder rule that drives the warning,
// and the rich text of the document page.
class TestLegalController : public QObject
{
    Q_OBJECT

private slots:
    void fourGermanDocumentsInOrder()
    {
        LegalController c;
        const QVariantList docs = c.documents();
        QStringList ids;
        QStringList titles;
        for (const QVariant &d : docs) {
            ids.append(d.toMap().value(u"id"_s).toString());
            titles.append(d.toMap().value(u"title"_s).toString());
            const QString body = d.toMap().value(u"body"_s).toString();
            QVERIFY(body.size() > 500);
            QCOMPARE(body, body.trimmed());
        }
        QCOMPARE(ids, (QStringList{u"imprint"_s, u"privacy"_s, u"terms"_s, u"withdrawal"_s}));
        QCOMPARE(titles, (QStringList{u"Impressum"_s, u"Datenschutz"_s, u"Nutzungsbedingungen"_s,
                                      u"Widerruf"_s}));
    }

    void placeholdersMarkADocumentUnfinished_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("unfinished");
        QTest::newRow("a placeholder") << u"Anschrift: «Straße»"_s << true;
        // The opening mark alone is enough, so a placeholder cut off halfway still counts.
        QTest::newRow("only the opening mark") << u"Kontakt «"_s << true;
        QTest::newRow("filled in") << u"Anschrift: Hauptstraße 1"_s << false;
        QTest::newRow("other quotation marks") << u"„Morvik“ und ‹x›"_s << false;
    }
    void placeholdersMarkADocumentUnfinished()
    {
        QFETCH(QString, body);
        QFETCH(bool, unfinished);
        QCOMPARE((LegalDoc{u"x"_s, u"X"_s, body}.hasPlaceholders()), unfinished);
    }

    // Holds only while each of the four texts contains a placeholder; filling one in completely
    // changes the flag, the count and the warning expected here.
    void theShippedTextsStillNeedTheOperatorsDetails()
    {
        LegalController c;
        for (const QVariant &d : c.documents())
            QVERIFY(d.toMap().value(u"unfinished"_s).toBool());
        QCOMPARE(c.unfinishedCount(), 4);
        QCOMPARE(c.warning(), AppStrings().t(u"legalNotReadyWarning"_s, {{u"n"_s, u"4"_s}}));
        // The comparison above would also pass if both sides left the number out; this makes sure
        // it is in the text.
        QVERIFY(c.warning().contains(u"4"_s));
    }

    void theDocumentPageTextIsEscapedLineByLine()
    {
        const QString html = legalHtml(u"A & B <b>\n\nZeile «x»"_s);
        // Three lines, the empty one included, give three paragraphs; the empty one accounts for
        // the &nbsp; checked below.
        QCOMPARE(html.count(u"<p "_s), 3);
        QVERIFY(html.contains(u"A &amp; B &lt;b&gt;"_s));
        QVERIFY(html.contains(u"&nbsp;"_s));
        QVERIFY(html.contains(u"line-height:160%"_s));
        QVERIFY(html.contains(u"Zeile «x»"_s));
    }
};

QTEST_GUILESS_MAIN(TestLegalController)
#include "tst_legal_controller.moc"
