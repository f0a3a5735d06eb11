/*
 * Checks that bidi embeddings, overrides and isolates are removed from plain strings, from nested
 * JSON and from the texts that the model readers return. The first two tests call TextClean
 * directly. The last one goes through the models: each row names a kind and gives a JSON text with
 * the controls spelled out, withControls puts in the real characters, and the kind picks the
 * reader and the field to compare.
 */
#include "models/exercise.h"
#include "models/lesson.h"
#include "models/project.h"
#include "text/text_clean.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The controls written by name, so that the fixtures stay readable.
QString withControls(QString json)
{
    // Seven of the nine controls have a name here. A fixture can use only these; another name,
    // such as one for U+202D or U+2068, would stay in the JSON as ordinary letters.
    const QList<std::pair<QString, QChar>> names{
        {u"<LRE>"_s, QChar(0x202A)}, {u"<RLE>"_s, QChar(0x202B)}, {u"<PDF>"_s, QChar(0x202C)},
        {u"<RLO>"_s, QChar(0x202E)}, {u"<LRI>"_s, QChar(0x2066)}, {u"<RLI>"_s, QChar(0x2067)},
        {u"<PDI>"_s, QChar(0x2069)}};
    // The text was passed by value, so the replacing works on a copy and the fixture stays as
    // written.
    for (const auto &[name, control] : names)
        json.replace(name, control);
    return json;
}

} // namespace

// Bidi controls in outside text cannot reorder what the learner reads.
class TestTextClean : public QObject
{
    Q_OBJECT

private slots:
    void withoutBidiControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // U+202E makes the text after it run from right to left, so this name would be shown as
        // Reportexe.txt.
        QTest::newRow("override hides an extension")
            << u"Report\u202Etxt.exe"_s << u"Reporttxt.exe"_s;
        // These are the five code points U+202A to U+202E; the next row has the four from U+2066
        // to U+2069.
        QTest::newRow("every embedding and override")
            << u"a\u202Ab\u202Bc\u202Cd\u202De\u202Ef"_s << u"abcdef"_s;
        QTest::newRow("every isolate") << u"a\u2066b\u2067c\u2068d\u2069e"_s << u"abcde"_s;
        // The code points directly before and after each of the two ranges, which a bound that is
        // off by one would remove.
        QTest::newRow("neighbours of the ranges stay")
            << u"\u2029\u202F\u2065\u206A"_s << u"\u2029\u202F\u2065\u206A"_s;
        // These marks open no span that reorders the text after them, and they are kept.
        QTest::newRow("direction marks stay") << u"\u200E\u200F\u061C"_s << u"\u200E\u200F\u061C"_s;
        QTest::newRow("Arabic and Hebrew stay") << u"مرحبا שלום"_s << u"مرحبا שלום"_s;
        // Nothing remains here. QString compares a null and an empty string as equal, so either
        // passes.
        QTest::newRow("only controls") << u"\u202E\u2066"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void withoutBidiControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextClean::withoutBidiControls(text), expected);
    }

    // Strings are cleaned at each depth, here in an object inside a list and in the list inside
    // that. The number, the boolean and the null must come through unchanged.
    void nestedJson()
    {
        const QJsonObject raw =
            QJsonDocument::fromJson(u"{\"a\": \"x\u202Ey\", \"n\": 3, \"list\": [\"\u2067z\", "
                                    u"{\"deep\": [true, \"w\u2069\"]}], \"keep\": null}"_s.toUtf8())
                .object();
        const QJsonObject expected =
            QJsonDocument::fromJson(
                R"({"a": "xy", "n": 3, "list": ["z", {"deep": [true, "w"]}], "keep": null})")
                .object();
        QCOMPARE(TextClean::withoutBidiControls(raw), expected);
    }

    // The readers of stored and generated records hand out clean texts, nested ones included.
    void readersClean_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("block title")
            << u"node"_s << uR"({"title": "Abgabe-<RLO>txt.exe"})"_s << u"Abgabe-txt.exe"_s;
        // Project::fromItem finds the title under data, while the node, area, lesson and exercise
        // fixtures have their fields at the top level.
        QTest::newRow("project title")
            << u"project"_s << uR"({"id": "p1", "data": {"title": "<LRI>Kurs<PDI>"}})"_s
            << u"Kurs"_s;
        QTest::newRow("goal in a stored node")
            << u"projectNodeGoal"_s
            << uR"({"id": "p1", "data": {"nodes": [{"title": "B", "goal": "<RLE>Ziel"}]}})"_s
            << u"Ziel"_s;
        QTest::newRow("area description")
            << u"area"_s << uR"({"title": "A", "description": "<LRE>Text<PDF>"})"_s << u"Text"_s;
        QTest::newRow("lesson screen title")
            << u"screen"_s << uR"({"title": "L", "screens": [{"title": "<RLO>S1"}]})"_s << u"S1"_s;
        QTest::newRow("concept in screen data")
            << u"concept"_s << uR"({"title": "L", "screens": [{"data": {"concept": "a<RLO>b"}}]})"_s
            << u"ab"_s;
        QTest::newRow("quiz option")
            << u"quizOption"_s
            << uR"({"title": "L", "quiz": [{"question": "Q", "options": ["<RLO>eins", "zwei"]}]})"_s
            << u"eins"_s;
        QTest::newRow("exercise prompt")
            << u"exercise"_s << uR"({"type": "flashcard", "prompt": "<RLI>Frage<PDI>"})"_s
            << u"Frage"_s;
    }
    void readersClean()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // The names are replaced before parsing, so the controls reach the readers as real
        // characters inside the JSON strings.
        const QJsonObject o = QJsonDocument::fromJson(withControls(json).toUtf8()).object();
        // Broken JSON parses to an empty object. Stopping here keeps such a fixture from reaching
        // the at(0) calls below, which need an element to be there.
        QVERIFY(!o.isEmpty());
        const QDateTime now = QDateTime::fromString(u"2026-01-02T03:04:05Z"_s, Qt::ISODate);
        QString read;
        // A new kind in the table needs a branch here. Without one, read stays empty and the row
        // fails, since each expected text has letters in it.
        if (kind == u"node")
            read = ProjectNode::fromJson(o).title;
        else if (kind == u"project")
            read = Project::fromItem(o, now).title;
        else if (kind == u"projectNodeGoal")
            read = Project::fromItem(o, now).nodes.at(0).goal;
        else if (kind == u"area")
            read = PendingArea::fromJson(o).description;
        else if (kind == u"screen")
            read = Lesson::fromJson(o).screens.at(0).title;
        else if (kind == u"concept")
            read = Lesson::fromJson(o).screens.at(0).data.value(u"concept"_s).toString();
        else if (kind == u"quizOption")
            read = QuizQuestion::fromMap(Lesson::fromJson(o).quiz.at(0)).options.at(0);
        else if (kind == u"exercise")
            read = Exercise::fromJson(o).prompt();
        QCOMPARE(read, expected);
    }
};

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(TestTextClean)
#include "tst_text_clean.moc"
