/*
 * Checks how lessons, exams and guide steps are read from stored JSON, how lessons and exams are
 * written back, and what an exam derives from its date and attempts. Absent or null values read as
 * defaults, while a list, object or number of the wrong kind mostly throws DataFormatError, and
 * the tables pin down where that line runs. The written form is compared byte by byte, so key
 * order and left-out keys are part of the contract. The date rows depend on the time zone that
 * main sets before any test runs.
 */
#include "models/exam.h"
#include "models/guide_step.h"
#include "models/lesson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Stops the whole run on a fixture that doesn't parse or isn't an object. Without the check, a
// typo would give an empty object, which reads as a lesson or exam full of defaults.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", text);
    return doc.object();
}

// An ISO text without an offset is taken as local time, so the moment it stands for depends on the
// zone set in main.
QDateTime local(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The first screen uses the underscore image keys, the second the camel-case ones and no type, so
// one fixture covers both spellings and the default type. Both questions can be asked and
// therefore survive reading; the key "extra" is there to show that unknown keys survive too.
const char *const kLesson = R"({
    "title": "Zellatmung",
    "plan": {"center": "Energie aus Glucose",
             "branches": [{"title": "Glykolyse", "points": ["Cytoplasma", "2 ATP"]}]},
    "screens": [
        {"title": "Einstieg", "type": "text", "narration": "Los geht es.",
         "data": {"text": "Jede Zelle ...", "quotes": []},
         "image_query": "mitochondria diagram", "image_kind": "diagram",
         "image_caption": "Aufbau eines Mitochondriums"},
        {"title": "Begriff", "data": {"term": "ATP", "definition": "Energieträger", "emoji": "⚡"},
         "imageQuery": "ATP molecule", "imageKind": "photo", "imageCaption": "ATP"}],
    "quiz": [
        {"question": "Wo läuft die Glykolyse ab?", "kind": "short", "answer": "Cytoplasma",
         "accept": ["im Cytoplasma"], "explanation": "...", "image_query": ""},
        {"question": "Wie viele ATP?", "kind": "choice", "options": ["1", "2", "36", "0"],
         "answer": 1, "extra": {"kept": true}}]
})";

} // namespace

// Each slot builds its own values and shares nothing with the others, so a single slot can be run
// by name on the command line.
class TestLessonExamGuide : public QObject
{
    Q_OBJECT

private slots:
    void readsLesson()
    {
        const Lesson l = Lesson::fromJson(json(kLesson));
        QCOMPARE(l.title, u"Zellatmung"_s);
        QCOMPARE(l.center, u"Energie aus Glucose"_s);
        QCOMPARE(l.branches.size(), 1);
        // Branches stay raw JSON objects, so their points are reached by key and not through a
        // field.
        QCOMPARE(l.branches[0].value(u"points"_s).toArray().size(), 2);
        QCOMPARE(l.screens.size(), 2);
        QCOMPARE(l.screens[0].type, u"text"_s);
        QVERIFY(l.screens[0].wantsDiagram());
        QCOMPARE(l.screens[0].data.value(u"text"_s).toString(), u"Jede Zelle ..."_s);
        // This screen has no type in the fixture; "concept" is the default.
        QCOMPARE(l.screens[1].type, u"concept"_s);
        QCOMPARE(l.screens[1].imageQuery, u"ATP molecule"_s);
        QCOMPARE(l.screens[1].imageCaption, u"ATP"_s);
        QVERIFY(!l.screens[1].wantsDiagram());
        // Questions are copied unchanged, unknown keys included.
        QCOMPARE(l.quiz,
                 (QList<QJsonObject>{json(kLesson).value(u"quiz"_s).toArray()[0].toObject(),
                                     json(kLesson).value(u"quiz"_s).toArray()[1].toObject()}));
    }

    void lessonCentre_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("center");
        QTest::newRow("from the plan")
            << QByteArray(R"({"title":"T","plan":{"center":"C"}})") << u"C"_s;
        QTest::newRow("plan without centre uses the title")
            << QByteArray(R"({"title":"T","plan":{"branches":[]}})") << u"T"_s;
        QTest::newRow("no plan uses the title") << QByteArray(R"({"title":"T"})") << u"T"_s;
        QTest::newRow("null plan") << QByteArray(R"({"title":"T","plan":null})") << u"T"_s;
        QTest::newRow("null centre")
            << QByteArray(R"({"title":"T","plan":{"center":null}})") << u"T"_s;
        QTest::newRow("neither") << QByteArray("{}") << QString();
        // A number is accepted where a text is expected: 1989 becomes the title "1989", which then
        // serves as the centre because there is no plan.
        QTest::newRow("numeric title") << QByteArray(R"({"title":1989})") << u"1989"_s;
        QTest::newRow("title that is an object reads as absent")
            << QByteArray(R"({"title":{"de":"T"}})") << QString();
        QTest::newRow("centre that is a list falls back to the title")
            << QByteArray(R"({"title":"T","plan":{"center":["C"]}})") << u"T"_s;
    }
    void lessonCentre()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, center);
        const Lesson l = Lesson::fromJson(QJsonDocument::fromJson(stored).object());
        QCOMPARE(l.center, center);
        // None of the rows holds content, so absent or empty lists must give empty members and not
        // an error.
        QVERIFY(l.branches.isEmpty() && l.screens.isEmpty() && l.quiz.isEmpty());
    }

    // Containers are read strictly: a wrong kind throws, whereas a null plan merely counts as
    // absent. The texts inside are read leniently, as the centre rows show.
    void lessonErrors_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plan is text") << QByteArray(R"({"plan":"Zelle"})");
        QTest::newRow("branches not a list") << QByteArray(R"({"plan":{"branches":{}}})");
        QTest::newRow("branch not an object") << QByteArray(R"({"plan":{"branches":["a"]}})");
        QTest::newRow("screens not a list") << QByteArray(R"({"screens":{}})");
        // The valid first element doesn't help: one bad element rejects the whole lesson.
        QTest::newRow("screen not an object") << QByteArray(R"({"screens":[{},"b"]})");
        // An element that isn't an object throws, unlike an object that is a question nobody can
        // ask, which is only dropped.
        QTest::newRow("quiz element not an object") << QByteArray(R"({"quiz":[{"q":1},2]})");
    }
    void lessonErrors()
    {
        QFETCH(QByteArray, stored);
        QVERIFY_THROWS_EXCEPTION(DataFormatError,
                                 Lesson::fromJson(QJsonDocument::fromJson(stored).object()));
    }

    // A question the runner cannot ask is left out when a lesson is read, so that the quiz can
    // always be finished; the other questions stay as they were.
    void unaskableQuestionsAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("question");
        QTest::addColumn<bool>("kept");
        // The answer is a zero-based index, so with four options 3 is the last valid value and 4,
        // tested further down, is out of range.
        QTest::newRow("choice with four options")
            << QByteArray(R"({"question":"Q","kind":"choice","options":["a","b","c","d"],)"
                          R"("answer":3})")
            << true;
        // The answer may also be the text of an option, here "b", and the kind may be missing.
        QTest::newRow("choice by option text")
            << QByteArray(R"({"question":"Q","options":["a","b"],"answer":"b"})") << true;
        QTest::newRow("choice with one option")
            << QByteArray(R"({"question":"Q","kind":"choice","options":["a"],"answer":0})")
            << false;
        QTest::newRow("choice without options")
            << QByteArray(R"({"question":"Q","kind":"choice","answer":0})") << false;
        QTest::newRow("options that are no list")
            << QByteArray(R"({"question":"Q","options":"a, b","answer":0})") << false;
        QTest::newRow("index out of range")
            << QByteArray(R"({"question":"Q","options":["a","b","c","d"],"answer":4})") << false;
        QTest::newRow("negative index")
            << QByteArray(R"({"question":"Q","options":["a","b"],"answer":-1})") << false;
        // Cutting 0.5 down to 0 would silently make "a" the right answer, so the question must go.
        QTest::newRow("fractional index")
            << QByteArray(R"({"question":"Q","options":["a","b"],"answer":0.5})") << false;
        // Index 0 is in range, but the option it points to holds only a space, so there is no
        // right answer to show.
        QTest::newRow("right option blank")
            << QByteArray(R"({"question":"Q","options":[" ","b"],"answer":0})") << false;
        QTest::newRow("match without pairs")
            << QByteArray(R"({"question":"Q","kind":"match","answer":"ok"})") << false;
        // Each option holds both halves of a pair, split by a bar. The pairs carry the solution,
        // so no separate answer is needed.
        QTest::newRow("match with pairs")
            << QByteArray(R"({"question":"Q","kind":"match","options":["a|1","b|2","c|3"]})")
            << true;
        // The options are stored shuffled, and the answer lists them in the right order, separated
        // by spaces.
        QTest::newRow("order") << QByteArray(
                                      R"({"question":"Q","kind":"order","options":["b","a","c"],)"
                                      R"("answer":"a b c"})")
                               << true;
        QTest::newRow("gap") << QByteArray(R"({"question":"Das ___ ist rot.","kind":"gap",)"
                                           R"("answer":"Haus"})")
                             << true;
        QTest::newRow("gap without answer or options")
            << QByteArray(R"({"question":"Q","kind":"gap"})") << false;
        // An open question is kept without an answer, whereas the gap question above is dropped
        // for lacking one.
        QTest::newRow("open") << QByteArray(R"({"question":"Erkläre.","kind":"open"})") << true;
        QTest::newRow("no question text")
            << QByteArray(R"({"kind":"short","answer":"a"})") << false;
        QTest::newRow("question text that is a list")
            << QByteArray(R"({"question":["Q"],"kind":"short","answer":"a"})") << false;
    }
    void unaskableQuestionsAreLeftOut()
    {
        QFETCH(QByteArray, question);
        QFETCH(bool, kept);
        const QByteArray first = R"({"question":"Wo?","kind":"short","answer":"Hier"})";
        // The question under test sits between two copies of one that can be asked. Three
        // questions left means it was kept, and it must then be at index 1; two means only it was
        // dropped.
        const QByteArray stored = R"({"quiz":[)" + first + ',' + question + R"(,)" + first + "]}";
        const Lesson l = Lesson::fromJson(QJsonDocument::fromJson(stored).object());
        QCOMPARE(l.quiz.size(), kept ? 3 : 2);
        QCOMPARE(l.quiz.first(), QJsonDocument::fromJson(first).object());
        if (kept)
            QCOMPARE(l.quiz[1], QJsonDocument::fromJson(question).object());
    }

    // An object or a list where a screen has a text reads as absent, never as JSON text.
    void screenTextsOfAnotherKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << u"title"_s << QString();
        QTest::newRow("narration") << u"narration"_s << QString();
        QTest::newRow("speak") << u"speak"_s << QString();
        // The type and the image kind fall back to their defaults; the other texts fall back to an
        // empty string.
        QTest::newRow("type keeps its default") << u"type"_s << u"concept"_s;
        QTest::newRow("image_kind keeps its default") << u"image_kind"_s << u"photo"_s;
        QTest::newRow("image_query") << u"image_query"_s << QString();
        QTest::newRow("image_caption") << u"image_caption"_s << QString();
    }
    void screenTextsOfAnotherKind()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Each key is tried with an object and with a list, since turning either into text could
        // put raw JSON on the screen.
        for (const QJsonValue &value :
             {QJsonValue(QJsonObject{{u"de"_s, u"Zelle"_s}}), QJsonValue(QJsonArray{u"Zelle"_s})}) {
            const LessonScreen s = LessonScreen::fromJson(QJsonObject{{key, value}});
            // Maps each stored key to the field it fills, so that a row can name its field. A new
            // row needs an entry here: value() returns an empty string for an unknown key, and a
            // row expecting an empty text would pass without testing anything.
            const QHash<QString, QString> values{{u"title"_s, s.title},
                                                 {u"narration"_s, s.narration},
                                                 {u"speak"_s, s.speak},
                                                 {u"type"_s, s.type},
                                                 {u"image_kind"_s, s.imageKind},
                                                 {u"image_query"_s, s.imageQuery},
                                                 {u"image_caption"_s, s.imageCaption}};
            QCOMPARE(values.value(key), expected);
        }
    }

    // A screen whose "data" is of another kind keeps its other fields and shows no content;
    // the lesson around it stays readable.
    void screenDataOfAnotherKind_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("list") << QByteArray(R"(["a"])");
        QTest::newRow("text") << QByteArray(R"("Jede Zelle")");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("null") << QByteArray("null");
    }
    void screenDataOfAnotherKind()
    {
        QFETCH(QByteArray, data);
        // The broken screen comes first and a sound one follows, which shows that reading goes on
        // past it.
        const QByteArray stored = R"({"screens":[{"title":"A","type":"steps","data":)" + data +
                                  R"(},{"data":{"steps":["x"]}}]})";
        const Lesson l = Lesson::fromJson(QJsonDocument::fromJson(stored).object());
        QCOMPARE(l.screens.size(), 2);
        QCOMPARE(l.screens[0].title, u"A"_s);
        QCOMPARE(l.screens[0].type, u"steps"_s);
        // Content of another kind turns into an empty object, while the title and type checked
        // above are kept.
        QCOMPARE(l.screens[0].data, QJsonObject());
        QCOMPARE(l.screens[1].data.value(u"steps"_s).toArray().size(), 1);
    }

    void lessonForm()
    {
        Lesson l;
        l.title = u"T"_s;
        l.center = u"C"_s;
        // The branch is given with its title first but written with "points" first, because
        // QJsonObject sorts its keys. Only the keys the models write themselves have a chosen
        // order.
        l.branches = {json(R"({"title":"B","points":["p"]})")};
        l.screens = {LessonScreen{}};
        l.quiz = {json(R"({"question":"Q"})")};
        // Compared as bytes, so a changed key order, added white space or a newly written default
        // fails here. The default screen writes "image_query" even when it is empty, but not the
        // kind, caption or "speak".
        QCOMPARE(
            l.toOrderedJson().toJson(),
            QByteArray(
                R"({"title":"T","plan":{"center":"C","branches":[{"points":["p"],"title":"B"}]},)"
                R"("screens":[{"title":"","type":"concept","narration":"","data":{},)"
                R"("image_query":""}],)"
                R"("quiz":[{"question":"Q"}]})"));
        QCOMPARE(Lesson().toOrderedJson().toJson(),
                 QByteArray(
                     R"({"title":"","plan":{"center":"","branches":[]},"screens":[],"quiz":[]})"));
    }

    void screenForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("defaults")
            << QByteArray("{}")
            << QByteArray(
                   R"({"title":"","type":"concept","narration":"","data":{},"image_query":""})");
        // "photo" is the default kind, so leaving it out loses nothing: reading the screen again
        // brings it back.
        QTest::newRow("photo is not written")
            << QByteArray(R"({"title":"A","image_kind":"photo","image_query":"Rosetta Stone"})")
            << QByteArray(R"({"title":"A","type":"concept","narration":"","data":{},)"
                          R"("image_query":"Rosetta Stone"})");
        // The stored keys are shuffled on purpose; the output order must come from the writer and
        // not from the input.
        QTest::newRow("every key, in order")
            << QByteArray(
                   R"({"speak":"Chere. Noufri.","image_caption":"Gruß","image_kind":"diagram",)"
                   R"("image_query":"q","data":{"steps":["a"]},"narration":"N","type":"steps",)"
                   R"("title":"T"})")
            << QByteArray(R"({"title":"T","type":"steps","narration":"N","data":{"steps":["a"]},)"
                          R"("image_query":"q","image_kind":"diagram","image_caption":"Gruß",)"
                          R"("speak":"Chere. Noufri."})");
        // Reading accepts both spellings but writing uses only the underscore one, so an old
        // screen is converted once it is saved.
        QTest::newRow("older keys written as newer ones")
            << QByteArray(R"({"imageQuery":"atom","imageKind":"diagram","imageCaption":"Atom"})")
            << QByteArray(
                   R"({"title":"","type":"concept","narration":"","data":{},"image_query":"atom",)"
                   R"("image_kind":"diagram","image_caption":"Atom"})");
        // The newer key wins only if it isn't null: "new" beats "old", but the null "image_kind"
        // gives way to "imageKind" and its "diagram".
        QTest::newRow("newer keys win")
            << QByteArray(R"({"image_query":"new","imageQuery":"old","image_kind":null,)"
                          R"("imageKind":"diagram"})")
            << QByteArray(
                   R"({"title":"","type":"concept","narration":"","data":{},"image_query":"new",)"
                   R"("image_kind":"diagram"})");
        // An empty text isn't the same as an absent one. It is not replaced by "photo", and as it
        // differs from that default it is written out.
        QTest::newRow("explicit empty kind is kept")
            << QByteArray(R"({"image_kind":""})")
            << QByteArray(
                   R"({"title":"","type":"concept","narration":"","data":{},"image_query":"",)"
                   R"("image_kind":""})");
    }
    void screenForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, written);
        const LessonScreen s = LessonScreen::fromJson(QJsonDocument::fromJson(stored).object());
        QCOMPARE(QString::fromUtf8(s.toOrderedJson().toJson()), QString::fromUtf8(written));
        // The unordered form must hold the same content, including for rows where a default was
        // left out of the output.
        QCOMPARE(LessonScreen::fromJson(s.toJson()), s);
    }

    void lessonRoundTrip()
    {
        const Lesson l = Lesson::fromJson(json(kLesson));
        const QByteArray text = l.toOrderedJson().toJson();
        // The order of keys matters here, since QStringList compares position by position.
        QCOMPARE(l.toOrderedJson().keys(),
                 QStringList({u"title"_s, u"plan"_s, u"screens"_s, u"quiz"_s}));
        const Lesson again = Lesson::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(again, l);
        // Writing is stable after one pass: the camel-case keys of the fixture are gone from the
        // text, and reading and writing it again gives the same bytes.
        QCOMPARE(again.toOrderedJson().toJson(), text);
        QCOMPARE(Lesson::fromJson(l.toJson()), l);
    }

    // Both rows share one set of expected values, so a stored null has to act exactly like a
    // missing key, for texts, the number and the list.
    void examDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QByteArray("{}");
        QTest::newRow("nulls") << QByteArray(
            R"({"subject":null,"exam_type":null,"date":null,"scope":null,)"
            R"("minutes_per_day":null,"attempts":null})");
    }
    void examDefaults()
    {
        QFETCH(QByteArray, stored);
        const ExamInfo e = ExamInfo::fromJson(QJsonDocument::fromJson(stored).object());
        QCOMPARE(e.subject, QString());
        QCOMPARE(e.examType, u"Klassenarbeit"_s);
        QCOMPARE(e.date, QString());
        QCOMPARE(e.scope, QString());
        QCOMPARE(e.minutesPerDay, 30);
        QVERIFY(e.attempts.isEmpty());
        // Ties the defaults used in reading to those of a freshly made ExamInfo; changing one
        // without the other fails here.
        QCOMPARE(e, ExamInfo());
    }

    void examReading()
    {
        // Mixes in kinds that are tolerated: a number as the subject, fractions where whole
        // numbers are kept, a number and a null among the weak topics, and an empty attempt.
        const ExamInfo e = ExamInfo::fromJson(json(
            R"({"subject":11,"exam_type":"Abitur","date":"2025-06-02","scope":"Kapitel 3",)"
            R"("minutes_per_day":45.9,"attempts":[{"day":"2025-05-19","label":"Übungsarbeit 1",)"
            R"("total":10.8,"correct":7,"weak_topics":["Zellatmung",3,null]},{}]})"));
        QCOMPARE(e.subject, u"11"_s);
        QCOMPARE(e.examType, u"Abitur"_s);
        QCOMPARE(e.scope, u"Kapitel 3"_s);
        // Fractions are cut off, not rounded: 45.9 gives 45, as 10.8 gives 10 for the total below.
        QCOMPARE(e.minutesPerDay, 45);
        QCOMPARE(e.attempts.size(), 2);
        QCOMPARE(e.attempts[0].total, 10);
        QCOMPARE(e.attempts[0].correct, 7);
        // The number 3 becomes the text "3", and the null is left out instead of adding an empty
        // topic.
        QCOMPARE(e.attempts[0].weakTopics, QStringList({u"Zellatmung"_s, u"3"_s}));
        QCOMPARE(e.attempts[1], ExamAttempt());
        // The cut goes towards zero: -2.5 gives -2, where rounding down would give -3. Negative
        // minutes are not rejected on reading.
        QCOMPARE(ExamInfo::fromJson(json(R"({"minutes_per_day":-2.5})")).minutesPerDay, -2);
    }

    // The leniency runs one way: a number may stand in for a text, but neither "30" nor true may
    // stand in for a number.
    void examErrors_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("minutes as text") << QByteArray(R"({"minutes_per_day":"30"})");
        QTest::newRow("attempts not a list") << QByteArray(R"({"attempts":{}})");
        QTest::newRow("attempt not an object") << QByteArray(R"({"attempts":["x"]})");
        QTest::newRow("attempt total as text") << QByteArray(R"({"attempts":[{"total":"10"}]})");
        QTest::newRow("attempt correct as boolean")
            << QByteArray(R"({"attempts":[{"correct":true}]})");
        QTest::newRow("weak topics not a list")
            << QByteArray(R"({"attempts":[{"weak_topics":"Zellatmung"}]})");
    }
    void examErrors()
    {
        QFETCH(QByteArray, stored);
        QVERIFY_THROWS_EXCEPTION(DataFormatError,
                                 ExamInfo::fromJson(QJsonDocument::fromJson(stored).object()));
    }

    void examForm()
    {
        QCOMPARE(ExamInfo().toOrderedJson().toJson(),
                 QByteArray(R"({"subject":"","exam_type":"Klassenarbeit","date":"","scope":"",)"
                            R"("minutes_per_day":30,"attempts":[]})"));
        ExamInfo e;
        e.subject = u"Bio"_s;
        // The order of the values is day, label, total, correct, weak topics, so 10, 7 means 7
        // right out of 10.
        e.attempts = {ExamAttempt{u"2025-05-19"_s, u"Übungsarbeit 1"_s, 10, 7, {}},
                      ExamAttempt{u"2025-05-21"_s, u"Generalprobe"_s, 16, 15, {u"Glykolyse"_s}}};
        QCOMPARE(QString::fromUtf8(e.toOrderedJson().toJson()),
                 uR"({"subject":"Bio","exam_type":"Klassenarbeit","date":"","scope":"",)"
                 uR"("minutes_per_day":30,"attempts":[)"
                 uR"({"day":"2025-05-19","label":"Übungsarbeit 1","total":10,"correct":7},)"
                 uR"({"day":"2025-05-21","label":"Generalprobe","total":16,"correct":15,)"
                 uR"("weak_topics":["Glykolyse"]}]})"_s);
        // No weak topics: stored without the key, read back as an empty list.
        QVERIFY(!e.attempts[0].toJson().contains(u"weak_topics"_s));
        // Equality must hold both through the JSON object and, in the next check, through the
        // written text.
        QCOMPARE(ExamInfo::fromJson(e.toJson()), e);
        QCOMPARE(ExamInfo::fromJson(QJsonDocument::fromJson(e.toOrderedJson().toJson()).object()),
                 e);
    }

    // The count goes by calendar dates and not by hours passed, so the time of day in "now" must
    // not change it.
    void daysLeft_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("over");
        QTest::addColumn<QString>("countdown");
        const QDateTime now = local("2025-03-10T09:00:00");
        QTest::newRow("today") << u"2025-03-10"_s << now << 0 << false << u"heute"_s;
        QTest::newRow("today, late evening")
            << u"2025-03-10"_s << local("2025-03-10T23:59:59") << 0 << false << u"heute"_s;
        QTest::newRow("tomorrow") << u"2025-03-11"_s << now << 1 << false << u"morgen"_s;
        QTest::newRow("two days") << u"2025-03-12"_s << now << 2 << false << u"in 2 Tagen"_s;
        // An exam is over only from the day after it; on the day itself 0 days are left and it
        // still counts as ahead.
        QTest::newRow("over") << u"2025-03-09"_s << now << -1 << true << u"vorbei"_s;
        // Only 26 hours lie between 22:00 on 30 January and the start of 1 February, yet two dates
        // are crossed, so the result is 2.
        QTest::newRow("across the month end")
            << u"2025-02-01"_s << local("2025-01-30T22:00:00") << 2 << false << u"in 2 Tagen"_s;
        // 23 hours lie between these midnights; it is still one day.
        QTest::newRow("across the change to summer time")
            << u"2025-03-31"_s << local("2025-03-30T01:00:00") << 1 << false << u"morgen"_s;
        // A date that can't be read counts as today: 0 days left and not over, so such an exam is
        // never shown as past.
        QTest::newRow("unreadable date") << u"bald"_s << now << 0 << false << u"heute"_s;
        QTest::newRow("empty date") << QString() << now << 0 << false << u"heute"_s;
    }
    void daysLeft()
    {
        QFETCH(QString, date);
        QFETCH(QDateTime, now);
        QFETCH(int, daysLeft);
        QFETCH(bool, over);
        QFETCH(QString, countdown);
        ExamInfo e;
        e.date = date;
        QCOMPARE(e.daysLeft(now), daysLeft);
        QCOMPARE(e.isOver(now), over);
        QCOMPARE(e.countdown(now), countdown);
    }

    // The label is the German short weekday with day and month. The year isn't shown.
    void dateLabel_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("label");
        QTest::newRow("friday") << u"2025-03-07"_s << u"Fr, 07.03."_s;
        QTest::newRow("monday") << u"2025-03-10"_s << u"Mo, 10.03."_s;
        QTest::newRow("sunday") << u"2025-11-30"_s << u"So, 30.11."_s;
        QTest::newRow("unpadded key") << u"2025-3-7"_s << u"Fr, 07.03."_s;
        // February 2025 has 28 days, so day 30 runs two days over and lands on Sunday, 2 March,
        // instead of being refused.
        QTest::newRow("rolled-over day") << u"2025-02-30"_s << u"So, 02.03."_s;
        // A text that is no date is passed through unchanged, so what was typed stays visible.
        QTest::newRow("unreadable kept") << u"nächste Woche"_s << u"nächste Woche"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void dateLabel()
    {
        QFETCH(QString, date);
        QFETCH(QString, label);
        ExamInfo e;
        e.date = date;
        QCOMPARE(e.dateLabel(), label);
    }

    void attempts()
    {
        ExamInfo e;
        // With no attempts there is nothing to point to, so the result must be tested before it is
        // used.
        QVERIFY(!e.lastAttempt());
        QVERIFY(e.weakTopics().isEmpty());
        e.attempts.append(ExamAttempt{u"2025-05-19"_s, u"Übungsarbeit 1"_s, 10, 7, {u"A"_s}});
        e.attempts.append(ExamAttempt{u"2025-05-21"_s, u"Übungsarbeit 2"_s, 10, 10, {}});
        QCOMPARE(e.lastAttempt()->label, u"Übungsarbeit 2"_s);
        // Weak topics come from the last attempt alone. The second attempt has none, so "A" from
        // the first is gone and isn't carried forward.
        QVERIFY(e.weakTopics().isEmpty());
        e.attempts.append(ExamAttempt{u"2025-05-22"_s, u"Generalprobe"_s, 16, 9, {u"B"_s, u"C"_s}});
        QCOMPARE(e.weakTopics(), QStringList({u"B"_s, u"C"_s}));
    }

    void attemptGrade_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("name");
        QTest::newRow("no questions") << 0 << 0 << 0 << 6 << u"ungenügend"_s;
        // 11 of 12 is about 91.67 percent: shown as 92, but graded below the border of 92 and so a
        // 2.
        QTest::newRow("91.7 %") << 11 << 12 << 92 << 2 << u"gut"_s;
        QTest::newRow("all right") << 16 << 16 << 100 << 1 << u"sehr gut"_s;
        QTest::newRow("exactly 30 %") << 3 << 10 << 30 << 5 << u"mangelhaft"_s;
    }
    void attemptGrade()
    {
        QFETCH(int, correct);
        QFETCH(int, total);
        QFETCH(int, percent);
        QFETCH(int, grade);
        QFETCH(QString, name);
        // The total comes before the correct count here, the reverse of the table's columns;
        // swapped, 11 of 12 would turn into 12 of 11.
        const ExamAttempt a{u"2025-05-19"_s, u"Übungsarbeit 1"_s, total, correct, {}};
        QCOMPARE(a.percent(), percent);
        QCOMPARE(a.grade(), grade);
        QCOMPARE(a.gradeName(), name);
    }

    void guideStep_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("both")
            << QByteArray(R"({"id":"s1","title":"Licht wählen","description":"Klicke auf Add."})")
            << u"Licht wählen"_s << u"Klicke auf Add."_s;
        QTest::newRow("absent") << QByteArray(R"({"id":3})") << QString() << QString();
        // The same leniency as for lesson texts: null reads as empty, and the number 5 as "5".
        QTest::newRow("null and number")
            << QByteArray(R"({"title":null,"description":5})") << QString() << u"5"_s;
    }
    void guideStep()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const GuideStep s = GuideStep::fromMap(QJsonDocument::fromJson(stored).object());
        QCOMPARE(s.title, title);
        QCOMPARE(s.description, description);
        // No row stores a "done" value, so this fixes the starting state of a step that was just
        // read.
        QVERIFY(!s.done);
    }

    // A count of -1 marks an answer that must throw. An empty list is a valid answer with 0 steps
    // and has to stay distinct from missing or null steps.
    void guideAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("steps");
        QTest::newRow("object with steps")
            << QByteArray(R"({"steps":[{"id":"1","title":"A"},{"title":"B"}]})") << 2;
        // The list may also come without the object around it.
        QTest::newRow("bare list") << QByteArray(R"([{"title":"A"}])") << 1;
        QTest::newRow("empty list") << QByteArray(R"({"steps":[]})") << 0;
        QTest::newRow("steps missing") << QByteArray(R"({"guide":[]})") << -1;
        QTest::newRow("steps null") << QByteArray(R"({"steps":null})") << -1;
        QTest::newRow("steps not a list") << QByteArray(R"({"steps":"erst A, dann B"})") << -1;
        // One bad step rejects the whole answer; the good step before it isn't returned alone.
        QTest::newRow("step not an object") << QByteArray(R"({"steps":[{"title":"A"},"B"]})") << -1;
        QTest::newRow("answer is text") << QByteArray(R"("steps")") << -1;
    }
    void guideAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, steps);
        // Wrapped in a list so that bare texts parse as a document too.
        const QJsonValue value = QJsonDocument::fromJson("[" + answer + "]").array().first();
        if (steps < 0) {
            QVERIFY_THROWS_EXCEPTION(DataFormatError, GuideStep::listFromAnswer(value));
            // Without this return, the call below would throw again, this time with nothing to
            // catch it.
            return;
        }
        const QList<GuideStep> list = GuideStep::listFromAnswer(value);
        QCOMPARE(list.size(), steps);
        // An empty list has no first element to look at. In the other rows the first step is
        // titled "A" and has no description, so one expected value serves them all.
        if (steps > 0)
            QCOMPARE(list[0], (GuideStep{u"A"_s, QString(), false}));
    }
};

// Written by hand instead of using a QTEST macro, because the zone has to be set before the tests
// create their first local time. On a machine in another zone, the summer time row would otherwise
// cross no clock change and prove nothing.
int main(int argc, char *argv[])
{
    // The day rows cross a change to summer time.
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the new value of TZ, which it may have read already.
    tzset();
    QCoreApplication app(argc, argv);
    TestLessonExamGuide test;
    // The result is the number of failed tests, so the process exits with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lesson_exam_guide.moc"
