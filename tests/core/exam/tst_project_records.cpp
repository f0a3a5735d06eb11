/*
 * Checks how projects, their nodes, vocabulary entries and pending areas turn into stored JSON and
 * back, using Qt Test tables whose rows are fed one by one to the slot of the same name without
 * `_data`. Writing is compared as exact text, because key order and left-out defaults are part of
 * the stored form. Reading is compared field by field, including older key names, wrong types, and
 * input that must throw DataFormatError. Round-trip slots then join both directions, and the last
 * slots cover values computed from the nodes and the kind. Expected times depend on the zone that
 * main pins before the tests run, so main has to set it before a local time is made.
 */
#include "models/project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Made on use: a local time made before main pins the time zone would carry the wrong offset.
QDateTime testNow()
{
    // The fraction 678 is not zero, so the three millisecond digits in the written text are really
    // tested.
    return QDateTime(QDate(2025, 5, 20), QTime(15, 4, 5, 678));
}

// Text form of testNow() as Project::timeText writes it: local time, three fraction digits, no
// offset. Change the two together; projectFormMinimal also spells this text out inside its
// expected JSON.
const QString kNowText = u"2025-05-20T15:04:05.678"_s;

// Parses a literal fixture and aborts the whole run if it is not a JSON object. Otherwise a typo
// would give an empty object, which readers such as PendingArea::fromJson accept as a record full
// of defaults. Table rows hold raw bytes and are parsed without this check.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // Valid JSON is not enough: for a list, doc.object() would return an empty object without any
    // error.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", text);
    return doc.object();
}

// Builds a node whose id equals its title, or "x" for an empty title, so several nodes in one test
// can share an id. Callers that compare stored text set the id themselves.
ProjectNode node(const QString &title, bool done = false, int day = 0,
                 const QString &type = u"lesson"_s)
{
    ProjectNode n;
    n.id = title.isEmpty() ? u"x"_s : title;
    n.title = title;
    n.done = done;
    n.day = day;
    n.type = type;
    return n;
}

// Fills just the two main texts; the others keep their defaults, which the stored form writes as
// an empty example and no optional keys.
VocabEntry word(const QString &term, const QString &translation)
{
    VocabEntry v;
    v.term = term;
    v.translation = translation;
    return v;
}

/// A project that uses every field with a value other than its default.
Project fullProject()
{
    Project p;
    p.id = u"row-1"_s;
    p.title = u"Bio-Arbeit"_s;
    p.topic = u"Zellbiologie"_s;
    p.kind = u"exam"_s;
    p.planCenter = u"Zelle"_s;
    // node() has set the id to the title; the next line replaces it with the form that
    // ProjectNode::idFor gives for index 0.
    ProjectNode lesson = node(u"Zellatmung"_s, true, 1);
    lesson.id = u"n0"_s;
    lesson.goal = u"Die Schritte kennen"_s;
    lesson.group = u"Tag 1"_s;
    lesson.minutes = 15;
    lesson.words = {word(u"Mitochondrium"_s, u"Kraftwerk"_s)};
    // This node carries the type and check that the lesson lacks, while the lesson carries the
    // goal, group and words, so the two together cover a node's optional keys.
    ProjectNode test = node(u"Übungsarbeit 1"_s, false, 2, u"test"_s);
    test.id = u"n1"_s;
    test.minutes = 12;
    test.check = u"Note 3 oder besser"_s;
    p.nodes = {lesson, test};
    VocabEntry full = word(u"Ⲭⲉⲣⲉ"_s, u"Hallo"_s);
    full.example = u"Ⲭⲉⲣⲉ, Maria!"_s;
    full.pronunciation = u"Chere"_s;
    full.exampleTranslation = u"Hallo, Maria!"_s;
    full.imageQuery = u"greeting"_s;
    p.vocab = {full};
    ExamInfo exam;
    exam.subject = u"Biologie"_s;
    exam.date = u"2025-06-02"_s;
    // The values are matched by position, so this line depends on the order in which ExamAttempt
    // declares its members.
    exam.attempts = {ExamAttempt{u"2025-05-19"_s, u"Übungsarbeit 1"_s, 10, 7, {u"Zellatmung"_s}}};
    p.exam = exam;
    // Both times differ from testNow(), so a reader that filled in the current time instead of the
    // stored one would fail fullProjectRoundTrip.
    p.createdAt = u"2025-05-01T10:00:00.000"_s;
    p.updatedAt = u"2025-05-19T18:30:00.000"_s;
    p.pendingAreas = {PendingArea{u"Genetik"_s, u"Vererbung"_s, true, u"zu groß"_s}};
    // Must not be "komplett": that is the default and would be left out of the stored form.
    p.buildDepth = u"basic"_s;
    p.setupContext = u"Schüler, 10. Klasse"_s;
    return p;
}

// Wraps project data as a stored record. The id row-9 differs from the ids in the fixtures, and
// there is no created_at beside the data, so a creation time can come from the data alone.
QJsonObject item(const QJsonObject &data)
{
    return QJsonObject{{u"id"_s, u"row-9"_s}, {u"data"_s, data}};
}

} // namespace

// Lets QTest keep these types as table columns and hand them back through QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ProjectNode)
Q_DECLARE_METATYPE(VocabEntry)

class TestProjectRecords : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin which node keys may be missing. The id, title, goal, group, done and words are
    // written even when empty or false; day and minutes need a value above 0, type a value other
    // than "lesson", and check a text that is not empty.
    void nodeForm_data()
    {
        QTest::addColumn<ProjectNode>("node");
        QTest::addColumn<QByteArray>("expected");
        ProjectNode plain;
        plain.id = u"n0"_s;
        plain.title = u"Licht"_s;
        QTest::newRow("defaults left out, words always")
            << plain
            << QByteArray(
                   R"({"id":"n0","title":"Licht","goal":"","group":"","done":false,"words":[]})");
        ProjectNode full = plain;
        full.goal = u"Ein Licht setzen"_s;
        full.group = u"Szene"_s;
        full.done = true;
        full.day = 3;
        full.type = u"final_test"_s;
        full.minutes = 25;
        full.check = u"Licht sichtbar"_s;
        full.words = {word(u"light"_s, u"Licht"_s)};
        QTest::newRow("every key, in order")
            << full
            << QByteArray(R"({"id":"n0","title":"Licht","goal":"Ein Licht setzen","group":"Szene",)"
                          R"("done":true,"day":3,"type":"final_test","minutes":25,)"
                          R"("check":"Licht sichtbar",)"
                          R"("words":[{"term":"light","translation":"Licht","example":""}]})");
        // An empty type is written out because a missing one reads back as "lesson". The day -2 is
        // dropped instead, so its stored text is the same as for a node without a day.
        ProjectNode negative = plain;
        negative.day = -2;
        negative.minutes = -5;
        negative.type = QString();
        QTest::newRow("only days and minutes above 0 are written")
            << negative
            << QByteArray(R"({"id":"n0","title":"Licht","goal":"","group":"","done":false,)"
                          R"("type":"","words":[]})");
    }
    void nodeForm()
    {
        QFETCH(ProjectNode, node);
        QFETCH(QByteArray, expected);
        // Compared as bytes, so a changed key order fails here even when the content is the same.
        QCOMPARE(node.toOrderedJson().toJson(), expected);
        // QJsonObject does not keep insertion order, so this compares content alone and shows that
        // both writers apply the same rules for leaving keys out.
        QCOMPARE(node.toJson(), QJsonDocument::fromJson(expected).object());
    }

    // Each row names one field and gives its expected value as text. The name must be a key of the
    // map in nodeReading, since an unknown one looks up as an empty string.
    void nodeReading_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id falls back to the title")
            << QByteArray(R"({"title":"Shader"})") << u"id"_s << u"Shader"_s;
        QTest::newRow("null id falls back to the title")
            << QByteArray(R"({"id":null,"title":"Shader"})") << u"id"_s << u"Shader"_s;
        // The title stands in for an id that is missing, null or not text-like, but not for one
        // stored as an empty string.
        QTest::newRow("empty id stays empty")
            << QByteArray(R"({"id":"","title":"Shader"})") << u"id"_s << QString();
        QTest::newRow("no id, no title") << QByteArray("{}") << u"id"_s << QString();
        QTest::newRow("numeric id as text") << QByteArray(R"({"id":7})") << u"id"_s << u"7"_s;
        QTest::newRow("title number as text")
            << QByteArray(R"({"title":2.5})") << u"title"_s << u"2.5"_s;
        QTest::newRow("goal boolean as text")
            << QByteArray(R"({"goal":false})") << u"goal"_s << u"false"_s;
        QTest::newRow("day 2.7 reads 2") << QByteArray(R"({"day":2.7})") << u"day"_s << u"2"_s;
        QTest::newRow("day truncates toward zero")
            << QByteArray(R"({"day":-1.5})") << u"day"_s << u"-1"_s;
        QTest::newRow("null day") << QByteArray(R"({"day":null})") << u"day"_s << u"0"_s;
        // 1e20 does not fit an int, so the reader holds it at the largest one, 2147483647, before
        // the fraction rule of the rows above could matter.
        QTest::newRow("huge day held to int")
            << QByteArray(R"({"day":1e20})") << u"day"_s << u"2147483647"_s;
        QTest::newRow("minutes 12.9")
            << QByteArray(R"({"minutes":12.9})") << u"minutes"_s << u"12"_s;
        QTest::newRow("done true") << QByteArray(R"({"done":true})") << u"done"_s << u"true"_s;
        // Just the JSON value true counts as done; the text "true" and the number 1 both read as
        // false, without an error.
        QTest::newRow("done as text is not done")
            << QByteArray(R"({"done":"true"})") << u"done"_s << u"false"_s;
        QTest::newRow("done 1 is not done")
            << QByteArray(R"({"done":1})") << u"done"_s << u"false"_s;
        QTest::newRow("type default") << QByteArray("{}") << u"type"_s << u"lesson"_s;
        QTest::newRow("type null") << QByteArray(R"({"type":null})") << u"type"_s << u"lesson"_s;
        QTest::newRow("check from the older key")
            << QByteArray(R"({"done_when":"läuft"})") << u"check"_s << u"läuft"_s;
        QTest::newRow("newer check wins")
            << QByteArray(R"({"check":"neu","done_when":"alt"})") << u"check"_s << u"neu"_s;
        QTest::newRow("null check falls back to the older key")
            << QByteArray(R"({"check":null,"done_when":"alt"})") << u"check"_s << u"alt"_s;
        // The older key is consulted when check is missing or null. An empty text is a stored
        // value and wins over "alt".
        QTest::newRow("empty check stays")
            << QByteArray(R"({"check":"","done_when":"alt"})") << u"check"_s << QString();
        QTest::newRow("title that is an object reads as absent")
            << QByteArray(R"({"title":{"de":"Licht"}})") << u"title"_s << QString();
        QTest::newRow("id that is a list falls back to the title")
            << QByteArray(R"({"id":["n1"],"title":"Licht"})") << u"id"_s << u"Licht"_s;
        QTest::newRow("goal that is a list reads as absent")
            << QByteArray(R"({"goal":["sehen","messen"]})") << u"goal"_s << QString();
        QTest::newRow("type that is an object keeps the default")
            << QByteArray(R"({"type":{"name":"test"}})") << u"type"_s << u"lesson"_s;
        // An object counts as present, so the older key is not tried, and since it cannot become
        // text the result is empty. Compare the null row above, where "alt" is used.
        QTest::newRow("check that is an object reads as absent")
            << QByteArray(R"({"check":{"a":1},"done_when":"alt"})") << u"check"_s << QString();
    }
    void nodeReading()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const ProjectNode n = ProjectNode::fromJson(QJsonDocument::fromJson(stored).object());
        // Turning each field into text lets one table cover strings, numbers and the done flag. An
        // empty QString equals a null one here, so rows expecting QString() accept either.
        const QHash<QString, QString> values{{u"id"_s, n.id},
                                             {u"title"_s, n.title},
                                             {u"goal"_s, n.goal},
                                             {u"day"_s, QString::number(n.day)},
                                             {u"minutes"_s, QString::number(n.minutes)},
                                             {u"done"_s, n.done ? u"true"_s : u"false"_s},
                                             {u"type"_s, n.type},
                                             {u"check"_s, n.check}};
        QCOMPARE(values.value(field), expected);
    }

    // Text fields tolerate a wrong type, but these do not: day and minutes must be numbers or
    // null, and words must be a list of objects. In the mixed list a valid first word does not
    // save the node; the "b" after it makes the whole read throw.
    void nodeErrors_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("day as text") << QByteArray(R"({"day":"2"})");
        QTest::newRow("day as object") << QByteArray(R"({"day":{}})");
        QTest::newRow("minutes as boolean") << QByteArray(R"({"minutes":true})");
        QTest::newRow("words not a list") << QByteArray(R"({"words":"Haus"})");
        QTest::newRow("word not an object") << QByteArray(R"({"words":[{"term":"a"},"b"]})");
        QTest::newRow("null word") << QByteArray(R"({"words":[null]})");
    }
    void nodeErrors()
    {
        QFETCH(QByteArray, stored);
        // Passes when the read throws DataFormatError or a type derived from it; returning
        // normally fails the row.
        QVERIFY_THROWS_EXCEPTION(DataFormatError,
                                 ProjectNode::fromJson(QJsonDocument::fromJson(stored).object()));
    }

    void nodeIds()
    {
        QCOMPARE(ProjectNode::idFor(0), u"n0"_s);
        QCOMPARE(ProjectNode::idFor(12), u"n12"_s);
    }

    // A final test is also a test, so isTest() holds for both types and isFinalTest() for one. The
    // match is case-sensitive: "Test" is neither.
    void nodeKinds()
    {
        QVERIFY(!node(u"a"_s).isTest());
        QVERIFY(node(u"a"_s, false, 1, u"test"_s).isTest());
        QVERIFY(!node(u"a"_s, false, 1, u"test"_s).isFinalTest());
        QVERIFY(node(u"a"_s, false, 1, u"final_test"_s).isTest());
        QVERIFY(node(u"a"_s, false, 1, u"final_test"_s).isFinalTest());
        QVERIFY(!node(u"a"_s, false, 1, u"Test"_s).isTest());
    }

    // The term, translation and example are written even when empty; the pronunciation, example
    // translation and image query just when they hold text. The same form appears inside a node's
    // words.
    void vocabForm_data()
    {
        QTest::addColumn<VocabEntry>("entry");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty optional keys left out")
            << word(u"Haus"_s, u"house"_s)
            << QByteArray(R"({"term":"Haus","translation":"house","example":""})");
        VocabEntry full = word(u"Ⲭⲉⲣⲉ"_s, u"Hallo"_s);
        full.example = u"Ⲭⲉⲣⲉ!"_s;
        full.pronunciation = u"Chere"_s;
        full.exampleTranslation = u"Hallo!"_s;
        full.imageQuery = u"wave"_s;
        QTest::newRow("every key, in order")
            << full
            << QByteArray(
                   R"({"term":"Ⲭⲉⲣⲉ","translation":"Hallo","example":"Ⲭⲉⲣⲉ!",)"
                   R"("pronunciation":"Chere","example_translation":"Hallo!","image_query":"wave"})");
    }
    void vocabForm()
    {
        QFETCH(VocabEntry, entry);
        QFETCH(QByteArray, expected);
        QCOMPARE(QString::fromUtf8(entry.toOrderedJson().toJson()), QString::fromUtf8(expected));
        // Reading back must restore an equal entry, which also shows that a key left out on
        // writing reads as an empty text.
        QCOMPARE(VocabEntry::fromJson(entry.toJson()), entry);
    }

    // Entries stored under older key names must stay readable: meaning gives the translation,
    // reading the pronunciation, and the camel-case keys their underscore forms.
    void vocabOlderKeys()
    {
        const VocabEntry older = VocabEntry::fromJson(
            json(R"({"term":"犬","meaning":"Hund","reading":"inu","exampleTranslation":"Der Hund",)"
                 R"("imageQuery":"dog"})"));
        QCOMPARE(older.translation, u"Hund"_s);
        QCOMPARE(older.pronunciation, u"inu"_s);
        QCOMPARE(older.exampleTranslation, u"Der Hund"_s);
        QCOMPARE(older.imageQuery, u"dog"_s);
        // Written back under the newer keys only.
        QCOMPARE(older.toOrderedJson().keys(),
                 QStringList({u"term"_s, u"translation"_s, u"example"_s, u"pronunciation"_s,
                              u"example_translation"_s, u"image_query"_s}));

        // Both names are present here. The newer one wins when it holds a text, even an empty one,
        // as with image_query; a null pronunciation gives way to the older reading.
        const VocabEntry both = VocabEntry::fromJson(
            json(R"({"translation":"neu","meaning":"alt","pronunciation":null,"reading":"alt",)"
                 R"("image_query":"","imageQuery":"alt"})"));
        QCOMPARE(both.translation, u"neu"_s);
        QCOMPARE(both.pronunciation, u"alt"_s);
        QCOMPARE(both.imageQuery, QString());
    }

    void vocabHasImage_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("hasImage");
        QTest::newRow("empty") << QString() << false;
        // A query made of spaces and a tab counts as no image, so testing for an empty string
        // would not be enough.
        QTest::newRow("blank") << u"  \t"_s << false;
        QTest::newRow("term") << u"dog"_s << true;
    }
    void vocabHasImage()
    {
        QFETCH(QString, query);
        QFETCH(bool, hasImage);
        VocabEntry v;
        v.imageQuery = query;
        QCOMPARE(v.hasImage(), hasImage);
    }

    // The title is the one key written for a bare area. The description and the reason need a
    // text, and own_course is written just when true.
    void pendingArea()
    {
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((PendingArea{u"Genetik"_s, {}, false, {}}).toOrderedJson().toJson(),
                 QByteArray(R"({"title":"Genetik"})"));
        QCOMPARE((PendingArea{u"Genetik"_s, u"Vererbung"_s, true, u"zu groß"_s})
                     .toOrderedJson()
                     .toJson(),
                 QByteArray(R"({"title":"Genetik","description":"Vererbung","own_course":true,)"
                            R"("own_course_reason":"zu groß"})"));
        QCOMPARE(PendingArea::fromJson(json("{}")), PendingArea{});
        // As with a node's done flag, the text "true" does not count and does not throw.
        QVERIFY(!PendingArea::fromJson(json(R"({"own_course":"true"})")).ownCourse);
        QVERIFY(PendingArea::fromJson(json(R"({"own_course":true})")).ownCourse);
        // The reason is kept although own_course is missing, so the two are read independently.
        // The number 3 becomes the text "3", and a null description reads as empty.
        const PendingArea read = PendingArea::fromJson(
            json(R"({"title":3,"description":null,"own_course_reason":"x"})"));
        QCOMPARE(read, (PendingArea{u"3"_s, QString(), false, u"x"_s}));
    }

    void projectFormMinimal()
    {
        // Designated initializers must follow the declaration order of the members, so reordering
        // that struct breaks these calls. The centre differs from the title here to show that the
        // given value is stored, not the fallback.
        Project p = Project::fresh({.kind = u"general"_s,
                                    .nodes = {},
                                    .planCenter = u"Licht"_s,
                                    .title = u"Fotografie"_s,
                                    .topic = u"Fotografie"_s},
                                   testNow());
        // The record id is not part of the data. Empty nodes and vocab are still written as lists,
        // while the exam, pending areas, build depth and setup context are absent.
        QCOMPARE(p.toOrderedData().toJson(),
                 QByteArray(R"({"title":"Fotografie","topic":"Fotografie","kind":"general",)"
                            R"("plan_center":"Licht","nodes":[],"vocab":[],)"
                            R"("created_at":"2025-05-20T15:04:05.678",)"
                            R"("updated_at":"2025-05-20T15:04:05.678"})"));
    }

    void projectFormFull()
    {
        const Project p = fullProject();
        // The four optional keys sit between vocab and the two times. Their order is part of the
        // stored form, so a new key needs its place in this list.
        QCOMPARE(p.toOrderedData().keys(),
                 QStringList({u"title"_s, u"topic"_s, u"kind"_s, u"plan_center"_s, u"nodes"_s,
                              u"vocab"_s, u"exam"_s, u"pending_areas"_s, u"build_depth"_s,
                              u"setup_context"_s, u"created_at"_s, u"updated_at"_s}));
        // fullProject() does not set the exam type, scope or minutes per day, yet the text below
        // contains them: unlike a node, an exam writes these defaults out.
        const QByteArray text = p.toOrderedData().toJson();
        // Nested records keep their own order inside the stored form.
        QVERIFY(text.contains(
            R"("exam":{"subject":"Biologie","exam_type":"Klassenarbeit","date":"2025-06-02",)"
            R"("scope":"","minutes_per_day":30,"attempts":[{"day":"2025-05-19",)"));
        // The search starts at the opening brace, so it matches just when id is the first key of
        // the second node and title follows it.
        QVERIFY(text.contains(R"({"id":"n1","title":)"));
        QCOMPARE(p.toData(), QJsonDocument::fromJson(text).object());
    }

    // Starts from the full project and sets four fields back to their defaults, so the twelve keys
    // of projectFormFull must shrink to eight. This shows that leaving out a key depends on its
    // current value, not on how the project was made.
    void projectDefaultsNotWritten()
    {
        Project p = fullProject();
        p.exam.reset();
        p.pendingAreas.clear();
        p.buildDepth = u"komplett"_s;
        p.setupContext.clear();
        const QStringList keys = p.toOrderedData().keys();
        QCOMPARE(keys, QStringList({u"title"_s, u"topic"_s, u"kind"_s, u"plan_center"_s, u"nodes"_s,
                                    u"vocab"_s, u"created_at"_s, u"updated_at"_s}));
    }

    // A new project has no id yet and takes both times from the one moment passed in, so created
    // and updated start out equal.
    void fresh()
    {
        ExamInfo exam;
        exam.subject = u"Mathe"_s;
        const Project p = Project::fresh({.kind = u"exam"_s,
                                          .nodes = {node(u"A"_s)},
                                          .planCenter = u"Mathe"_s,
                                          .title = u"Mathe-Arbeit"_s,
                                          .topic = u"Brüche"_s,
                                          .exam = exam},
                                         testNow());
        QVERIFY(p.id.isEmpty());
        QVERIFY(p.vocab.isEmpty());
        QCOMPARE(p.createdAt, kNowText);
        QCOMPARE(p.updatedAt, kNowText);
        QCOMPARE(p.buildDepth, u"komplett"_s);
        QVERIFY(p.pendingAreas.isEmpty() && p.setupContext.isEmpty());
        // QCOMPARE needs the same type on both sides, so the plain exam is wrapped in an optional.
        QCOMPARE(p.exam, std::optional<ExamInfo>(exam));
        QCOMPARE(p.nodes.size(), 1);
        QCOMPARE(p.kind, u"exam"_s);
    }

    void timeText_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("local time") << testNow() << kNowText;
        // Berlin is one hour ahead of UTC in winter, so 23:30 on 31 December becomes 00:30 on 1
        // January of the next year. The row holds just under the zone that main pins.
        QTest::newRow("UTC input written as local time, no offset")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC)
            << u"2026-01-01T00:30:00.000"_s;
    }
    void timeText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(Project::timeText(when), text);
        // A text without an offset is parsed as local time, and QDateTime compares moments rather
        // than zones, so the UTC row still equals its input.
        QCOMPARE(QDateTime::fromString(text, Qt::ISODateWithMs), when);
    }

    void readsRecord()
    {
        // The id and one creation time stand beside the data; the rest is inside it. The fixture
        // leaves out the plan centre and the second node's id, and uses an older vocabulary key,
        // to run these fallbacks together.
        const Project p = Project::fromItem(
            json(R"({"id":"row-3","created_at":"2025-04-01T08:00:00+00:00","data":{
                "title":"Unreal","topic":"Unreal Engine 5","kind":"program",
                "nodes":[{"id":"n0","title":"Editor","done":true},{"title":"Licht"}],
                "vocab":[{"term":"Actor","meaning":"Objekt"}],
                "updated_at":"2025-04-02T09:00:00.000","setup_context":"Anfänger"}})"),
            testNow());
        QCOMPARE(p.id, u"row-3"_s);
        QCOMPARE(p.title, u"Unreal"_s);
        QCOMPARE(p.topic, u"Unreal Engine 5"_s);
        QCOMPARE(p.kind, u"program"_s);
        // There is no plan_center in the data, so the title is used; the second node's id falls
        // back to its own title in the same way.
        QCOMPARE(p.planCenter, u"Unreal"_s);
        QCOMPARE(p.nodes.size(), 2);
        QCOMPARE(p.nodes[1].id, u"Licht"_s);
        QCOMPARE(p.vocab, QList<VocabEntry>{word(u"Actor"_s, u"Objekt"_s)});
        QVERIFY(!p.exam);
        // The creation time is taken over as text, with its offset, and not rewritten into the
        // local form that timeText gives.
        QCOMPARE(p.createdAt, u"2025-04-01T08:00:00+00:00"_s);
        QCOMPARE(p.updatedAt, u"2025-04-02T09:00:00.000"_s);
        QCOMPARE(p.buildDepth, u"komplett"_s);
        QCOMPARE(p.setupContext, u"Anfänger"_s);
        QVERIFY(p.pendingAreas.isEmpty());
    }

    // These rows fix where a missing value comes from. The creation time is taken from the data,
    // then from the record beside it, then from the given moment; the plan centre falls back to
    // the title, and the kind and build depth to fixed words.
    void recordDefaults_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no data: kind") << QByteArray(R"({"id":"r"})") << u"kind"_s << u"general"_s;
        QTest::newRow("null data: title")
            << QByteArray(R"({"id":"r","data":null})") << u"title"_s << QString();
        QTest::newRow("no data: created now")
            << QByteArray(R"({"id":"r"})") << u"createdAt"_s << kNowText;
        QTest::newRow("created from the record column")
            << QByteArray(R"({"created_at":"2025-01-01T00:00:00Z","data":{}})") << u"createdAt"_s
            << u"2025-01-01T00:00:00Z"_s;
        QTest::newRow("created in the data wins")
            << QByteArray(R"({"created_at":"2025-01-01T00:00:00Z",)"
                          R"("data":{"created_at":"2024-12-31T10:00:00.000"}})")
            << u"createdAt"_s << u"2024-12-31T10:00:00.000"_s;
        QTest::newRow("updated now") << QByteArray(R"({"data":{}})") << u"updatedAt"_s << kNowText;
        QTest::newRow("centre from the title")
            << QByteArray(R"({"data":{"title":"Koptisch"}})") << u"planCenter"_s << u"Koptisch"_s;
        QTest::newRow("null centre from the title")
            << QByteArray(R"({"data":{"title":"Koptisch","plan_center":null}})") << u"planCenter"_s
            << u"Koptisch"_s;
        // An empty centre is a stored choice and stays, while a missing, null or list value takes
        // the title.
        QTest::newRow("empty centre stays")
            << QByteArray(R"({"data":{"title":"Koptisch","plan_center":""}})") << u"planCenter"_s
            << QString();
        QTest::newRow("numeric record id")
            << QByteArray(R"({"id":17,"data":{}})") << u"id"_s << u"17"_s;
        QTest::newRow("no id") << QByteArray(R"({"data":{}})") << u"id"_s << QString();
        QTest::newRow("build depth default")
            << QByteArray(R"({"data":{}})") << u"buildDepth"_s << u"komplett"_s;
        // An exam that is a text or a list is dropped without an error. Once it is an object it is
        // really read, and bad content then throws, as recordErrors shows.
        QTest::newRow("exam that is not an object is none")
            << QByteArray(R"({"data":{"exam":"Mathe"}})") << u"exam"_s << u"none"_s;
        QTest::newRow("exam list is none")
            << QByteArray(R"({"data":{"exam":[]}})") << u"exam"_s << u"none"_s;
        QTest::newRow("exam object is read")
            << QByteArray(R"({"data":{"exam":{"subject":"Mathe"}}})") << u"exam"_s << u"Mathe"_s;
        QTest::newRow("title that is an object reads as absent")
            << QByteArray(R"({"data":{"title":{"de":"Koptisch"}}})") << u"title"_s << QString();
        QTest::newRow("centre that is a list falls back to the title")
            << QByteArray(R"({"data":{"title":"Koptisch","plan_center":["a"]}})") << u"planCenter"_s
            << u"Koptisch"_s;
        QTest::newRow("kind that is an object keeps the default")
            << QByteArray(R"({"data":{"kind":{"a":1}}})") << u"kind"_s << u"general"_s;
    }
    void recordDefaults()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Project p = Project::fromItem(QJsonDocument::fromJson(record).object(), testNow());
        // An absent exam shows as "none", which keeps it apart from an exam whose subject is
        // empty.
        const QHash<QString, QString> values{{u"id"_s, p.id},
                                             {u"title"_s, p.title},
                                             {u"kind"_s, p.kind},
                                             {u"planCenter"_s, p.planCenter},
                                             {u"createdAt"_s, p.createdAt},
                                             {u"updatedAt"_s, p.updatedAt},
                                             {u"buildDepth"_s, p.buildDepth},
                                             {u"exam"_s, p.exam ? p.exam->subject : u"none"_s}};
        QCOMPARE(values.value(field), expected);
    }

    // A record without data is valid and reads as an empty project, not as an error.
    void emptyRecordIsEmptyProject()
    {
        const Project p = Project::fromItem(json(R"({"id":"r"})"), testNow());
        QVERIFY(p.title.isEmpty() && p.topic.isEmpty() && p.planCenter.isEmpty());
        QVERIFY(p.nodes.isEmpty() && p.vocab.isEmpty() && p.pendingAreas.isEmpty());
        QCOMPARE(p.kind, u"general"_s);
    }

    // Missing or null data is accepted, but data of another type is not. Errors inside nodes,
    // vocabulary, pending areas and the exam reach the caller of fromItem, so one bad element
    // rejects the whole project.
    void recordErrors_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("data is text") << QByteArray(R"({"data":"{}"})");
        QTest::newRow("data is a list") << QByteArray(R"({"data":[]})");
        QTest::newRow("nodes not a list") << QByteArray(R"({"data":{"nodes":{}}})");
        QTest::newRow("node not an object")
            << QByteArray(R"({"data":{"nodes":[{"title":"a"},1]}})");
        QTest::newRow("node day as text") << QByteArray(R"({"data":{"nodes":[{"day":"1"}]}})");
        QTest::newRow("node minutes as text")
            << QByteArray(R"({"data":{"nodes":[{"minutes":"15"}]}})");
        QTest::newRow("vocab element null") << QByteArray(R"({"data":{"vocab":[null]}})");
        QTest::newRow("pending area not an object")
            << QByteArray(R"({"data":{"pending_areas":["Genetik"]}})");
        QTest::newRow("unreadable exam")
            << QByteArray(R"({"data":{"exam":{"minutes_per_day":"30"}}})");
    }
    void recordErrors()
    {
        QFETCH(QByteArray, record);
        QVERIFY_THROWS_EXCEPTION(
            DataFormatError,
            Project::fromItem(QJsonDocument::fromJson(record).object(), testNow()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("record");
        const QByteArray full =
            QJsonDocument(QJsonObject{{u"id"_s, u"row-1"_s}, {u"data"_s, fullProject().toData()}})
                .toJson(QJsonDocument::Compact);
        QTest::newRow("every field set") << full;
        QTest::newRow("defaults") << QByteArray(R"({"id":"r","data":{}})");
        // Empty texts have to be written back here: if they were left out, the second read would
        // give "general", "komplett" and "lesson" in their place.
        QTest::newRow("explicit empty texts where defaults differ")
            << QByteArray(R"({"id":"r","data":{"kind":"","build_depth":"","plan_center":"",)"
                          R"("nodes":[{"id":"","type":""}]}})");
        // The first read already moves the values to the newer names, so what is compared is two
        // texts in the newer form, not the old input.
        QTest::newRow("older keys")
            << QByteArray(R"({"id":"r","data":{"nodes":[{"title":"Bau","done_when":"steht",)"
                          R"("words":[{"term":"Wand","meaning":"wall","imageQuery":"wall"}]}]}})");
    }
    // Reading the stored form back gives the same project, and writing that again the same text.
    void roundTrip()
    {
        QFETCH(QByteArray, record);
        const Project first =
            Project::fromItem(QJsonDocument::fromJson(record).object(), testNow());
        // The first project's data is wrapped in a new record, which gives the second one the id
        // row-9. The id is not in the data, so the expected copy below has to take it over before
        // comparing.
        const Project second = Project::fromItem(item(first.toData()), testNow());
        QCOMPARE(second.toOrderedData().toJson(), first.toOrderedData().toJson());
        Project expected = first;
        expected.id = u"row-9"_s;
        QCOMPARE(second, expected);
    }

    // Compares with a project built in memory. A field that toData() dropped would already be
    // missing from the first record in roundTrip and go unnoticed there; here it makes the
    // comparison fail.
    void fullProjectRoundTrip()
    {
        const Project p = fullProject();
        QCOMPARE(
            Project::fromItem(QJsonObject{{u"id"_s, p.id}, {u"data"_s, p.toData()}}, testNow()), p);
    }

    void progressValues_data()
    {
        QTest::addColumn<QList<bool>>("done");
        QTest::addColumn<int>("doneCount");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("nextIndex");
        // Without nodes the progress is 0 rather than a division by zero, and the project is not
        // complete. The index -1 appears here and when all are done, so isComplete() is needed to
        // tell the two apart.
        QTest::newRow("no nodes") << QList<bool>{} << 0 << 0.0 << false << -1;
        QTest::newRow("none done") << QList<bool>{false, false} << 0 << 0.0 << false << 0;
        // The next node is the first one not done, not the one after the last done: nodes 0 and 2
        // are done, so the index is 1 and the progress 2 / 4 = 0.5.
        QTest::newRow("gap") << QList<bool>{true, false, true, false} << 2 << 0.5 << false << 1;
        QTest::newRow("one of three")
            << QList<bool>{true, false, false} << 1 << 1.0 / 3 << false << 1;
        QTest::newRow("all done") << QList<bool>{true, true} << 2 << 1.0 << true << -1;
    }
    void progressValues()
    {
        QFETCH(QList<bool>, done);
        QFETCH(int, doneCount);
        QFETCH(double, progress);
        QFETCH(bool, complete);
        QFETCH(int, nextIndex);
        Project p;
        for (bool d : done)
            p.nodes.append(node(u"a"_s, d));
        QCOMPARE(p.doneCount(), doneCount);
        // QCOMPARE allows a tiny difference between doubles, so 1.0 / 3 need not match to the last
        // bit.
        QCOMPARE(p.progress(), progress);
        QCOMPARE(p.isComplete(), complete);
        QCOMPARE(p.nextIndex(), nextIndex);
    }

    // Lists finished lessons in node order. Open nodes, both kinds of test and blank titles are
    // skipped, but a kept title is not trimmed: " Glykolyse " comes back with its spaces.
    void learnedTitles()
    {
        Project p;
        p.nodes = {node(u"Zellatmung"_s, true),  node(u"Offen"_s, false),
                   node(u"   "_s, true),         node(u"Übungsarbeit 1"_s, true, 2, u"test"_s),
                   node(u" Glykolyse "_s, true), node(u"Generalprobe"_s, true, 3, u"final_test"_s)};
        QCOMPARE(p.learnedTitles(), QStringList({u"Zellatmung"_s, u" Glykolyse "_s}));
    }

    // The days 3, 1, 0, 3, -1, 2 become 1, 2, 3: sorted, without repeats, and without values below
    // 1.
    void examDays()
    {
        Project p;
        p.nodes = {node(u"a"_s, false, 3), node(u"b"_s, false, 1),  node(u"c"_s, false, 0),
                   node(u"d"_s, false, 3), node(u"e"_s, false, -1), node(u"f"_s, false, 2)};
        QCOMPARE(p.examDays(), QList<int>({1, 2, 3}));
        QStringList titles;
        for (const ProjectNode &n : p.nodesOfDay(3))
            titles.append(n.title);
        QCOMPARE(titles, QStringList({u"a"_s, u"d"_s}));
        QVERIFY(p.nodesOfDay(7).isEmpty());
        // nodesOfDay() matches the number exactly, so day 0 finds node "c" although examDays()
        // does not list that day.
        QCOMPARE(p.nodesOfDay(0).size(), 1);
    }

    // Each expected text holds the letters of the checks that must be true, so a row also proves
    // that the other checks are false. An empty text means that none applies.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("flags");
        QTest::newRow("language") << u"language"_s << u"L"_s;
        QTest::newRow("build") << u"build"_s << u"B"_s;
        QTest::newRow("exam") << u"exam"_s << u"E"_s;
        QTest::newRow("general") << u"general"_s << QString();
        QTest::newRow("case matters") << u"Exam"_s << QString();
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, flags);
        Project p;
        p.kind = kind;
        QString actual;
        if (p.isLanguage())
            actual += u'L';
        if (p.isBuild())
            actual += u'B';
        if (p.isExam())
            actual += u'E';
        QCOMPARE(actual, flags);
    }
};

// Written by hand instead of using Qt's ready-made main, because the zone has to be set before the
// first local time is made. The tables call testNow() inside qExec, which is after that point.
int main(int argc, char *argv[])
{
    // Times are written in local time; pin the zone so the UTC rows are stable.
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the changed TZ value before Qt asks for local time.
    tzset();
    QCoreApplication app(argc, argv);
    TestProjectRecords test;
    // Returns the number of failed tests as the exit code, so zero means success to the caller.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_records.moc"
