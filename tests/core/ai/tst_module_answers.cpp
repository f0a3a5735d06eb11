/*
 * Feeds sample model answers to the ModuleAnswers readers and pasted error text to
 * ModulePrompts::pastedError, then compares the outcome with fixed values. A slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name once per row, so column names and
 * types must match its QFETCH lines. Answers pass through json() first; pasted errors go in as
 * plain text. The rows mainly pin down tolerance: a missing, misspelt or wrongly typed part yields
 * an empty or zero value, and the usable parts are kept.
 */
#include "ai/module_answers.h"
#include "ai/module_prompts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty array, and at(0) on that is Undefined. A typo in a row's
// JSON therefore reaches the reader as a missing answer instead of failing here.
QJsonValue json(const QString &text)
{
    // Wrapped, so that bare values ("7", 7.5) parse too.
    const QJsonDocument doc = QJsonDocument::fromJson((u"["_s + text + u"]"_s).toUtf8());
    return doc.array().at(0);
}

} // namespace

// How the answers of the coding module and the writing coach are read, and how a pasted error
// is made fit to send.
class TestModuleAnswers : public QObject
{
    Q_OBJECT

private slots:
    void recommendationChoices_data()
    {
        // choices() is expected to put the recommendation first and the alternatives after it in
        // their given order.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("recommended");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("full")
            << uR"({"recommended":"Python","reason":"r","alternatives":["JavaScript","Go"]})"_s
            << u"Python"_s << QStringList{u"Python"_s, u"JavaScript"_s, u"Go"_s};
        QTest::newRow("no alternatives") << uR"({"recommended":"Python","reason":"r"})"_s
                                         << u"Python"_s << QStringList{u"Python"_s};
        // Blank, whitespace-only and null entries vanish, and "C++ " loses its trailing space, so
        // four alternatives leave one.
        QTest::newRow("empty and blank ones")
            << uR"({"recommended":"Rust","alternatives":["", "  ", null, "C++ "]})"_s << u"Rust"_s
            << QStringList{u"Rust"_s, u"C++"_s};
        // Repeats are found regardless of case: "python" equals the recommendation and is dropped,
        // while the first spelling stays.
        QTest::newRow("repeats") << uR"({"recommended":"Python","alternatives":["python","Lua"]})"_s
                                 << u"Python"_s << QStringList{u"Python"_s, u"Lua"_s};
        // A missing recommendation must not leave an empty string at the head of the choices.
        QTest::newRow("no recommendation")
            << uR"({"alternatives":["Go"]})"_s << QString() << QStringList{u"Go"_s};
        QTest::newRow("not an object") << u"[1,2]"_s << QString() << QStringList();
        QTest::newRow("alternatives not a list")
            << uR"({"recommended":"Go","alternatives":"Rust"})"_s << u"Go"_s
            << QStringList{u"Go"_s};
    }
    void recommendationChoices()
    {
        QFETCH(QString, answer);
        QFETCH(QString, recommended);
        QFETCH(QStringList, choices);
        const auto r = ModuleAnswers::Recommendation::read(json(answer));
        QCOMPARE(r.recommended, recommended);
        QCOMPARE(r.choices(), choices);
    }

    void outline_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("steps") << uR"({"steps":[{"title":"A","goal":"a"},{"title":"B"}]})"_s
                               << QStringList{u"A|a"_s, u"B|"_s};
        QTest::newRow("zero steps") << uR"({"steps":[]})"_s << QStringList();
        QTest::newRow("no steps") << uR"({"schritte":[{"title":"A"}]})"_s << QStringList();
        // The list is also accepted without the surrounding object, whereas the unknown key in the
        // row above is not searched for steps.
        QTest::newRow("bare list") << uR"([{"title":"A","goal":"a"}])"_s << QStringList{u"A|a"_s};
        // The string "A" is skipped as a non-object. In the object after it the number 1 turns
        // into the title "1" and the null goal into empty text.
        QTest::newRow("non-objects skipped")
            << uR"({"steps":["A",{"title":1,"goal":null}]})"_s << QStringList{u"1|"_s};
    }
    void outline()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, entries);
        QStringList read;
        for (const auto &step : ModuleAnswers::outline(json(answer)))
            read.append(step.title + u'|' + step.goal);
        QCOMPARE(read, entries);
    }

    void stepCode_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("explanation");
        // The x delimiter is needed because print(1)" contains the characters that would end a
        // plain raw string.
        QTest::newRow("both") << uR"x({"code":"print(1)","explanation":"e"})x"_s << u"print(1)"_s
                              << u"e"_s;
        QTest::newRow("no explanation") << uR"({"code":"x = 1"})"_s << u"x = 1"_s << QString();
        QTest::newRow("code a number")
            << uR"({"code":42,"explanation":""})"_s << u"42"_s << QString();
        // A bare string is not taken for code, so prose around a missing answer cannot end up in
        // the code field.
        QTest::newRow("prose") << u"\"Hier ist der Code\""_s << QString() << QString();
    }
    void stepCode()
    {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(QString, explanation);
        const auto step = ModuleAnswers::StepCode::read(json(answer));
        QCOMPARE(step.code, code);
        QCOMPARE(step.explanation, explanation);
    }

    void rating_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rating");
        QTest::newRow("7") << u"7"_s << 7;
        QTest::newRow("text 7") << u"\"7\""_s << 7;
        QTest::newRow("text with blanks") << u"\" 8 \""_s << 8;
        // Fractions count as unreadable and give 0; they are neither rounded nor cut to 7.
        QTest::newRow("7.5") << u"7.5"_s << 0;
        QTest::newRow("text 7.5") << u"\"7.5\""_s << 0;
        // rating() itself sets no upper bound. The limit of 10 shows up in
        // WritingEvaluation::read, which the evaluationRatingIsHeldToTheRing rows cover.
        QTest::newRow("12") << u"12"_s << 12;
        QTest::newRow("text prose") << u"\"gut\""_s << 0;
        QTest::newRow("null") << u"null"_s << 0;
        QTest::newRow("true") << u"true"_s << 0;
        QTest::newRow("huge") << u"1e300"_s << 0;
    }
    void rating()
    {
        QFETCH(QString, value);
        QFETCH(int, rating);
        QCOMPARE(ModuleAnswers::rating(json(value)), rating);
    }

    void evaluation()
    {
        const auto full = ModuleAnswers::WritingEvaluation::read(
            json(uR"({"rating":6,"comment":"c","errors":[{"original":"o","correction":"k"},"x"],
                 "improvements":["a","b","c"],"improvedVersion":"v"})"_s));
        QCOMPARE(full.rating, 6);
        QCOMPARE(full.comment, u"c"_s);
        // The stray "x" in the errors list is no object, so one error remains.
        QCOMPARE(full.errors.size(), 1);
        QCOMPARE(full.errors.first().correction, u"k"_s);
        // Null and empty QStrings compare equal, so this holds for either.
        QCOMPARE(full.errors.first().explanation, QString());
        QCOMPARE(full.improvements, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(full.improvedVersion, u"v"_s);

        const auto bare = ModuleAnswers::WritingEvaluation::read(json(u"{\"rating\":\"9\"}"_s));
        QCOMPARE(bare.rating, 9);
        QVERIFY(bare.errors.isEmpty());
        QVERIFY(bare.improvements.isEmpty());
        QCOMPARE(bare.improvedVersion, QString());
    }

    // The ring shows the rating out of 10, whatever the model sent.
    void evaluationRatingIsHeldToTheRing_data()
    {
        // The value is pasted into the JSON as it stands, which is why the text row brings its own
        // quotes. 2147483647 still fits an int and is cut to 10.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rating");
        QTest::newRow("0") << u"0"_s << 0;
        QTest::newRow("10") << u"10"_s << 10;
        QTest::newRow("-1") << u"-1"_s << 0;
        QTest::newRow("11") << u"11"_s << 10;
        QTest::newRow("int max") << u"2147483647"_s << 10;
        QTest::newRow("text -3") << u"\"-3\""_s << 0;
    }
    void evaluationRatingIsHeldToTheRing()
    {
        QFETCH(QString, value);
        QFETCH(int, rating);
        const auto e =
            ModuleAnswers::WritingEvaluation::read(json(u"{\"rating\":"_s + value + u'}'));
        QCOMPARE(e.rating, rating);
    }

    void pastedError_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("sent");
        // CRLF becomes LF and the outer whitespace goes, but the tab and the indentation of the
        // second line stay, since they carry meaning in a traceback.
        QTest::newRow("traceback")
            << u"  Traceback:\r\n  line 1\tx\n"_s << u"Traceback:\n  line 1\tx"_s;
        QTest::newRow("control characters") << u"a\u0000b\u0007c\u001bd"_s << u"abcd"_s;
        QTest::newRow("noncharacters and lone surrogates")
            << QString(u"x\uFFFFy\uFFFDz"_s) + QChar(0xD800) + u"!"_s << u"xyz!"_s;
        // The emoji is stored as two surrogates; a filter that looked at single units would
        // destroy it.
        QTest::newRow("pairs kept") << u"ok 😀"_s << u"ok 😀"_s;
        QTest::newRow("only noise") << u"\u0000\u0001\u0002"_s << QString();
    }
    void pastedError()
    {
        QFETCH(QString, raw);
        QFETCH(QString, sent);
        QCOMPARE(ModulePrompts::pastedError(raw), sent);
    }

    void aLongErrorKeepsItsBeginningAndEnd()
    {
        // 6 + 204800 + 5 = 204811 characters. The extra 100 allowed below leaves room for the
        // notice about omitted characters, which has to sit between the two kept ends.
        const QString raw = u"FIRST "_s + QString(200 * 1024, u'x') + u" LAST"_s;
        const QString sent = ModulePrompts::pastedError(raw);
        QVERIFY(sent.size() < ModulePrompts::kPastedErrorLimit + 100);
        QVERIFY(sent.startsWith(u"FIRST "_s));
        QVERIFY(sent.endsWith(u" LAST"_s));
        QVERIFY(sent.contains(u"Zeichen ausgelassen"_s));
    }
};

QTEST_APPLESS_MAIN(TestModuleAnswers)
#include "tst_module_answers.moc"
