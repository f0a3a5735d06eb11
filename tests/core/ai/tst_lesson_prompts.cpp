/*
 * Pins the German prompt texts and limits used to have a model write a lesson, in a full and a
 * compact variant. The size and order tests read the same instruction text, once for its numbers
 * and once for the sequence of its rules. The task tests follow a list of finished titles through
 * its filtering into a note and then into the task sent for a topic. Since the texts are matched
 * literally, a change of wording in the prompts has to be made here as well.
 */
#include "ai/lesson_prompts.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Ends with a blank because the first title follows directly; the task test builds its expected
// note on it.
const QString kNoteStart = u"DAS HAT DER NUTZER IN DIESEM KURS BEREITS ABGESCHLOSSEN: "_s;

// Both ends are included, so numbered(6, 45) gives 40 titles. Each title carries its number, which
// shows exactly which ones a limit dropped.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(u"Block %1"_s.arg(i));
    return out;
}

} // namespace

// The texts of lesson building: sizes, the order of the rules, the task and its covered note.
class TestLessonPrompts : public QObject
{
    Q_OBJECT

private slots:
    // Each row also carries a piece of the other variant's length rule, so a text that contains
    // both rules fails.
    void sizes_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("screens");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("otherScope");
        QTest::newRow("full") << false << 6 << 12 << 6000 << u"MINDESTENS 450, besser 600"_s
                              << u"200 bis 300 Wörtern"_s;
        QTest::newRow("compact") << true << 3 << 6 << 3200 << u"200 bis 300 Wörtern"_s
                                 << u"MINDESTENS 450"_s;
    }
    void sizes()
    {
        QFETCH(bool, compact);
        QFETCH(int, screens);
        QFETCH(int, questions);
        QFETCH(int, tokens);
        QFETCH(QString, scope);
        QFETCH(QString, otherScope);
        QCOMPARE(LessonPrompts::screenCount(compact), screens);
        QCOMPARE(LessonPrompts::questionCount(compact), questions);
        QCOMPARE(LessonPrompts::maxTokens(compact), tokens);
        // The counts are checked in the functions and again in the text, because the model is told
        // the numbers only through the text; the two must not drift apart.
        const QString text = LessonPrompts::lessonInstructions(compact);
        QVERIFY(text.contains(u"\"screens\": GENAU %1 Bildschirme"_s.arg(screens)));
        QVERIFY(text.contains(u"\"quiz\": GENAU %1 Fragen"_s.arg(questions)));
        QVERIFY(text.contains(scope));
        QVERIFY(!text.contains(otherScope));
        QVERIFY(text.contains(u"Kürze NIEMALS die Fragenliste."_s));
    }

    // The rules come in their fixed order, each once, with the examples the model is given.
    void rulesInOrder_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("full") << false;
        QTest::newRow("compact") << true;
    }
    void rulesInOrder()
    {
        QFETCH(bool, compact);
        const QString text = LessonPrompts::lessonInstructions(compact);
        // Listed in the order they must appear. Each marker has to be long enough to occur only
        // once in the whole text, or the count below fails.
        const QStringList markers{
            u"1. Erstelle eine interaktive Lektion"_s,
            u"\"type\": GENAU einer von \"text\" | \"concept\" | \"steps\" | \"bullets\" | "
            u"\"compare\""_s,
            u"\"Chere. Noufri. Oudjai.\""_s,
            u"\"compare\": {\"left_title\""_s,
            u"\"kind\": \"choice\" | \"gap\" | \"short\" | \"open\" | \"match\" | \"order\""_s,
            u"2. \"image_query\" einer Frage: ein kurzer ENGLISCHER Suchbegriff"_s,
            u"Foto von RAM-Modulen und SSDs"_s,
            u"3. MISCHE DIE FRAGEARTEN, höchstens die Hälfte \"choice\""_s,
            u"4. So funktionieren die Arten"_s,
            u"\"Genesis|Erstes Buch Mose\""_s,
            u"5. Mindestens zwei Fragen sind \"open\", mindestens eine ist \"match\"."_s,
            u"6. Der erste Bildschirm ist IMMER vom type \"text\""_s,
            u"7. Religion und Theologie"_s,
            u"\"Am Anfang schuf Gott Himmel und Erde. (Genesis 1,1)\""_s,
            u"\"(Koran 4:34)\""_s,
            u"8. Quiz: Frage NUR, was auf den Bildschirmen DIESER Lektion wirklich vorkam"_s,
            u"9. Verwende nur die genannten Bildschirmtypen."_s,
            u"Einführung, Kernbegriffe, Beispiel, Anwendung, Zusammenfassung"_s,
            u"10. Fremde Schrift"_s,
            u"\"Ⲭⲉⲣⲉ (Chere) – Hallo\""_s,
            u"11. \"image_query\" eines Bildschirms"_s,
            u"\"Rosetta Stone\""_s,
            u"\"atom structure diagram\", \"cellular respiration diagram\", \"neuron labeled "
            u"diagram\", \"series circuit schematic\""_s,
            u"12. \"image_caption\": ein Satz in der Sprache des Nutzers"_s,
            u"\"Aufbau eines Atomkerns: Protonen und Neutronen\""_s,
            u"13. Hat ein Bildschirm wirklich nichts zu zeigen"_s,
            u"\"Codex Sinaiticus manuscript\""_s,
            u"\"Council of Nicaea fresco\""_s,
            u"14. Die Quizfragen prüfen den Inhalt DIESER Lektion, nicht Allgemeinwissen."_s,
        };
        // Starts below zero so that a first marker at position 0 would pass. A missing marker
        // gives -1, which is never greater than at, so it fails here too and is named in the
        // message.
        qsizetype at = -1;
        for (const QString &marker : markers) {
            const qsizetype found = text.indexOf(marker);
            QVERIFY2(found > at, qPrintable(marker));
            QCOMPARE(text.count(marker), 1);
            at = found;
        }
        // The last marker ends with these words and occurs once, so nothing may follow rule 14.
        QVERIFY(text.endsWith(u"nicht Allgemeinwissen."_s));
    }

    // The column named holds the titles expected to remain after filtering, in their order; an
    // empty list means that the task gets no note.
    void task_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("covered");
        QTest::addColumn<QStringList>("named");

        QTest::newRow("nothing covered") << u"Zellatmung"_s << QStringList() << QStringList();
        QTest::newRow("only blank titles")
            << u"Zellatmung"_s << QStringList{u""_s, u"  "_s, u"\t"_s} << QStringList();
        // Blanks around the topic are kept, as only the covered titles are filtered.
        QTest::newRow("topic kept as given")
            << u"  Zellatmung  "_s << QStringList{u"Glykolyse"_s} << QStringList{u"Glykolyse"_s};
        QTest::newRow("blanks dropped, order kept")
            << u"Zellatmung"_s << QStringList{u"Glykolyse"_s, u" "_s, u"Citratzyklus"_s}
            << QStringList{u"Glykolyse"_s, u"Citratzyklus"_s};
        QTest::newRow("exactly 40") << u"T"_s << numbered(1, 40) << numbered(1, 40);
        // 45 titles, five of them blank between the first ones: 40 remain, all named.
        QStringList withBlanks = numbered(1, 40);
        // Inserting at 0, 2, 4, 6 and 8 puts one blank entry before each of Block 1 to Block 5.
        for (int i = 0; i < 5; ++i)
            withBlanks.insert(i * 2, u" "_s);
        // Blank titles have to be dropped before the limit of 40 applies. Cutting the raw 45
        // entries to the last 40 first would lose Block 1 and Block 2 along with three blanks.
        QTest::newRow("45 with 5 blank") << u"T"_s << withBlanks << numbered(1, 40);
        // 45 non-blank titles with blanks between: the last 40 are named.
        QStringList many = numbered(1, 45);
        // The list now has 47 entries. With the blanks dropped first, Block 1 to Block 5 fall away
        // and 40 remain; cutting first would remove seven entries, Block 6 among them, and leave
        // only 39 titles.
        many.insert(3, QString());
        many.insert(30, u"   "_s);
        QTest::newRow("45 and blanks: the last 40") << u"T"_s << many << numbered(6, 45);
    }
    void task()
    {
        QFETCH(QString, topic);
        QFETCH(QStringList, covered);
        QFETCH(QStringList, named);
        QCOMPARE(LessonPrompts::coveredTitles(covered), named);
        const QString task = LessonPrompts::lessonTask(topic, covered);
        // With nothing left to name, the task is the topic line alone, without trailing blank
        // lines, and the note is empty.
        if (named.isEmpty()) {
            QCOMPARE(task, u"Thema: "_s + topic);
            QCOMPARE(LessonPrompts::coveredNote(covered), QString());
            return;
        }
        const QString note = LessonPrompts::coveredNote(covered);
        QCOMPARE(task, u"Thema: "_s + topic + u"\n\n"_s + note);
        // Titles are joined with semicolons and closed with a full stop, as in "Glykolyse;
        // Citratzyklus. ", so a title too many or in the wrong place breaks the match.
        QVERIFY(note.startsWith(kNoteStart + named.join(u"; "_s) + u". "_s));
        QVERIFY(note.contains(u"\"wie du bei X gesehen hast\""_s));
        QVERIFY(note.contains(u"NEU"_s));
    }
};

QTEST_GUILESS_MAIN(TestLessonPrompts)
#include "tst_lesson_prompts.moc"
