/*
 * Pins down how exercises and quiz questions are read, written, graded and identified, and how the
 * answers of a session are summed up. Exercise::build derives the id from source, prompt and
 * answer, while Exercise::fromJson keeps the id it finds stored. QuizQuestion::fromMap reads
 * looser input, and toExercise turns the result into an Exercise whose type depends on the kind
 * and on the data that came with it. Where a slot has a partner ending in _data, Qt Test runs that
 * partner first and then the slot once per row.
 */
#include "models/exercise.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stops the whole run on a malformed fixture, because QVERIFY and QCOMPARE leave by a plain return
// and so cannot be used in a function that returns a value. A text whose top level is a list is
// refused as well.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", text.constData());
    return doc.object();
}

// Keeps the order of the columns, which a QJsonObject could not show because it sorts its keys.
// That is why the order of writing is checked on the ColumnMap.
QStringList names(const ColumnMap &columns)
{
    QStringList out;
    for (const auto &column : columns)
        out.append(column.first);
    return out;
}

// Gives each optional field a value that is not empty, since empty fields are left out on writing
// and a lost one would go unnoticed. A field added to Exercise needs a value here, a name in
// writesAllFieldsInOrder and so gets its round trip too.
Exercise full()
{
    return Exercise::build(u"vokabeln"_s, ExerciseType::translate, u"Guten Morgen"_s,
                           u"good morning"_s,
                           {.options = {u"a"_s, u"b"_s},
                            .accept = {u"morning"_s},
                            .explanation = u"Gruß am Vormittag"_s,
                            .hint = u"zwei Wörter"_s,
                            .audioText = u"Guten Morgen"_s,
                            .reading = u"ˈɡuːtn̩ ˈmɔʁɡn̩"_s,
                            .imageQuery = u"sunrise"_s});
}

} // namespace

// Lets the enum travel through the QVariant-based columns of Qt Test. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ExerciseType)

class TestExercise : public QObject
{
    Q_OBJECT

private slots:
    // The names are written out by hand instead of being taken from the code under test, so a
    // renamed type shows up as a failure. A new enumerator is covered once it has a row here.
    void typeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ExerciseType>("type");
        QTest::newRow("multipleChoice") << u"multipleChoice"_s << ExerciseType::multipleChoice;
        QTest::newRow("fillBlank") << u"fillBlank"_s << ExerciseType::fillBlank;
        QTest::newRow("translate") << u"translate"_s << ExerciseType::translate;
        QTest::newRow("flashcard") << u"flashcard"_s << ExerciseType::flashcard;
        QTest::newRow("freeText") << u"freeText"_s << ExerciseType::freeText;
        QTest::newRow("sentence") << u"sentence"_s << ExerciseType::sentence;
        QTest::newRow("listen") << u"listen"_s << ExerciseType::listen;
        QTest::newRow("match") << u"match"_s << ExerciseType::match;
        QTest::newRow("picture") << u"picture"_s << ExerciseType::picture;
        QTest::newRow("shortAnswer") << u"shortAnswer"_s << ExerciseType::shortAnswer;
        QTest::newRow("openQuestion") << u"openQuestion"_s << ExerciseType::openQuestion;
    }
    void typeNames()
    {
        QFETCH(QString, name);
        QFETCH(ExerciseType, type);
        // Both directions are compared because the names are what gets stored: a type written
        // under one name has to come back as the same type. For flashcard the way back would also
        // succeed through the fallback for unknown names, so there it is the first comparison that
        // pins the spelling.
        QCOMPARE(exerciseTypeName(type), name);
        QCOMPARE(exerciseTypeFromName(name), type);
    }

    // The lookup takes the name exactly as it is. A capital letter or a leading space is enough to
    // miss, and a miss gives flashcard instead of an error.
    void unknownTypeNameIsFlashcard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("capitalised") << u"MultipleChoice"_s;
        QTest::newRow("unknown") << u"essay"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("padded") << u" match"_s;
    }
    void unknownTypeNameIsFlashcard()
    {
        QFETCH(QString, name);
        QCOMPARE(exerciseTypeFromName(name), ExerciseType::flashcard);
    }

    // The expected texts follow from lower-casing, folding accented letters, turning marks into
    // spaces and then squeezing and trimming white space. "  Straße!  " becomes "strasse" this
    // way, equal to what someone without ß on the keyboard types.
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("sharp s and spaces") << u"  Straße!  "_s << u"strasse"_s;
        QTest::newRow("already plain") << u"strasse"_s << u"strasse"_s;
        QTest::newRow("cedilla and spaced mark") << u"Ça va ?"_s << u"ca va"_s;
        QTest::newRow("plain ca va") << u"ca va"_s << u"ca va"_s;
        // The hyphen and apostrophe on either side of the n turn into two spaces each, and the
        // squeezing afterwards leaves one. Dropping the marks instead would give "rocknroll".
        QTest::newRow("hyphens and typographic apostrophes")
            << u"rock-’n’-roll"_s << u"rock n roll"_s;
        // Ä has to become ä before it can become "ae". Folding before lower-casing would need
        // entries for the capitals too.
        QTest::newRow("capital umlaut folds after lower-casing") << u"Äpfel"_s << u"aepfel"_s;
        // The four German letters grow to two characters each and the other 22 keep to one, so 26
        // letters give 30. The result can therefore be longer than the input.
        QTest::newRow("all 26 letters")
            << u"äöüßáàâãåéèêëíìîïóòôõúùûçñ"_s << u"aeoeuessaaaaaeeeeiiiioooouuucn"_s;
        // Takes two steps: ẞ is lower-cased to ß, and ß is then written as "ss".
        QTest::newRow("capital sharp s") << u"GROẞ"_s << u"gross"_s;
        // Letters outside the folding set are still lower-cased but keep their form, so Ø becomes
        // ø and not o.
        QTest::newRow("other letters stay")
            << u"Ørsted Æble ł ű Привет"_s << u"ørsted æble ł ű привет"_s;
        // One mark stands between each two letters of the alphabet. A mark that was deleted would
        // join its neighbours, and one that was missed would remain visible, so a failure points
        // at the mark concerned.
        QTest::newRow("all 25 marks become spaces")
            << u"a.b,c!d?e;f:g¿h¡i\"j“k”l„m'n’o`p(q)r[s]t{u}v-w–x—y/z"_s
            << u"a b c d e f g h i j k l m n o p q r s t u v w x y z"_s;
        // The closing quote ’ is in the set because it doubles as an apostrophe, while the opening
        // ‘ is not. So ‘y’ loses just its right-hand quote.
        QTest::newRow("marks outside the set stay")
            << u"«x» ‘y’ 1+1=2 a_b"_s << u"«x» ‘y 1+1=2 a_b"_s;
        // The no-break space at the end counts as white space and is trimmed like the tab at the
        // start.
        QTest::newRow("runs of white space") << u"\tder \n\n  Hund\u00a0 "_s << u"der hund"_s;
        // Nothing is left of a text made of marks. Exercise::check has to deal with this case, see
        // "marks only is wrong" in check_data.
        QTest::newRow("only marks") << u"?!"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(Exercise::normalize(text), normalized);
    }

    // The ids are fixed texts, so any change to the way they are computed fails here. That matters
    // because stored exercises keep the id they were saved with, and a newly built twin would no
    // longer match.
    void makeId_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("id");
        QTest::newRow("the documented example")
            << u"vokabeln"_s << u"hallo"_s << u"hello"_s << u"3lj91v"_s;
        // "  Hallo!" and "HELLO." normalise to "hallo" and "hello", which gives the id of the row
        // above. Small corrections of case or punctuation thus leave an exercise its identity.
        QTest::newRow("same up to normalisation")
            << u"vokabeln"_s << u"  Hallo!"_s << u"HELLO."_s << u"3lj91v"_s;
        // Empty parts still give an id that is not empty, in contrast to an Exercise read from an
        // empty object, whose id stays empty.
        QTest::newRow("empty key parts") << QString() << QString() << QString() << u"3hosd"_s;
    }
    void makeId()
    {
        QFETCH(QString, source);
        QFETCH(QString, prompt);
        QFETCH(QString, answer);
        QFETCH(QString, id);
        QCOMPARE(Exercise::makeId(source, prompt, answer), id);
        // build has to come to the same id as makeId. The type takes no part in it, so two
        // exercises that differ in type alone share an id.
        QCOMPARE(Exercise::build(source, ExerciseType::translate, prompt, answer).id(), id);
    }

    void makeIdSeparatesWhatDiffers()
    {
        const QString base = Exercise::makeId(u"vokabeln"_s, u"hallo"_s, u"hello"_s);
        // The source is taken as it is, not normalised.
        QVERIFY(Exercise::makeId(u"Vokabeln"_s, u"hallo"_s, u"hello"_s) != base);
        // Prompt and answer swapped make another exercise, so their order counts.
        QVERIFY(Exercise::makeId(u"vokabeln"_s, u"hello"_s, u"hallo"_s) != base);
        // Joined by a mere space, "hallo" with "hello" and "hallo hello" with an empty answer
        // would be the same text. The key has to keep the border between prompt and answer.
        QVERIFY(Exercise::makeId(u"vokabeln"_s, u"hallo hello"_s, QString()) != base);
        // Long keys stay within 31 bits: at most six base-36 digits, all lower case.
        const QString longId = Exercise::makeId(QString(5000, u'z'), QString(5000, u'ü'), u"x"_s);
        // Six digits are enough because 36^6 is 2176782336, just above 2^31 = 2147483648, while
        // 36^5 is 60466176 and too small.
        QVERIFY(longId.size() <= 6);
        QCOMPARE(longId, longId.toLower());
        QVERIFY(longId.toLongLong(nullptr, 36) < (qint64(1) << 31));
    }

    // check compares the normalised input with the normalised answer and with the accepted
    // spellings. Two types skip the comparison, and input with nothing left after normalising is
    // wrong for the typed kinds shown here.
    void check_data()
    {
        QTest::addColumn<ExerciseType>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("right");
        const QStringList none;
        const QStringList colour{u"Color"_s, u"Farbe"_s};
        QTest::newRow("exact") << ExerciseType::shortAnswer << u"Straße"_s << none << u"strasse"_s
                               << true;
        QTest::newRow("punctuation and case")
            << ExerciseType::fillBlank << u"ca va"_s << none << u"Ça va ?"_s << true;
        QTest::newRow("wrong") << ExerciseType::translate << u"dog"_s << none << u"cat"_s << false;
        // The input matches "Color" from the accept list, which is normalised like the answer
        // itself: both sides end up as "color".
        QTest::newRow("an accepted spelling")
            << ExerciseType::translate << u"colour"_s << colour << u"color!"_s << true;
        // There is no tolerance for typing errors. "colr" is one letter away from "color" and
        // still wrong.
        QTest::newRow("not among accepted")
            << ExerciseType::translate << u"colour"_s << colour << u"colr"_s << false;
        // Both sides normalise to an empty text and would compare equal. Without a check for
        // emptiness, any row of marks would solve such an exercise.
        QTest::newRow("marks only is wrong")
            << ExerciseType::shortAnswer << u"?!"_s << none << u"?!"_s << false;
        // An exercise without an answer must not be solved by submitting nothing.
        QTest::newRow("empty answer cannot be typed")
            << ExerciseType::fillBlank << QString() << none << QString() << false;
        QTest::newRow("empty answer, something typed")
            << ExerciseType::fillBlank << QString() << none << u"x"_s << false;
        // Multiple choice is graded by the text of the option, not by its index, so shuffling the
        // options for display does not affect the result.
        QTest::newRow("multiple choice by option text")
            << ExerciseType::multipleChoice << u"Berlin"_s << none << u"Berlin"_s << true;
        QTest::newRow("sentence from chips")
            << ExerciseType::sentence << u"ich bin müde"_s << none << u"Ich bin müde."_s << true;
        // "?!" is the input that was wrong for shortAnswer above. Here it is right, so the type is
        // looked at before the check for empty input.
        QTest::newRow("free text takes anything")
            << ExerciseType::freeText << u"x"_s << none << u"?!"_s << true;
        // Even an empty text is right, and the stored answer "Modell" plays no part in the
        // grading.
        QTest::newRow("open question takes anything")
            << ExerciseType::openQuestion << u"Modell"_s << none << QString() << true;
        QTest::newRow("flashcard still compares")
            << ExerciseType::flashcard << u"Hund"_s << none << u"Katze"_s << false;
    }
    void check()
    {
        QFETCH(ExerciseType, type);
        QFETCH(QString, answer);
        QFETCH(QStringList, accept);
        QFETCH(QString, given);
        QFETCH(bool, right);
        const Exercise e = Exercise::build(u"s"_s, type, u"p"_s, answer, {.accept = accept});
        QCOMPARE(e.check(given), right);
    }

    // Leaves out the last argument of build, so the optional fields must all come out empty and
    // the id must still be derived.
    void buildDefaults()
    {
        const Exercise e =
            Exercise::build(u"lang:deutsch"_s, ExerciseType::flashcard, u"Hund"_s, u"dog"_s);
        QCOMPARE(e.source(), u"lang:deutsch"_s);
        QCOMPARE(e.prompt(), u"Hund"_s);
        QCOMPARE(e.answer(), u"dog"_s);
        QVERIFY(e.options().isEmpty() && e.accept().isEmpty());
        QVERIFY(e.explanation().isEmpty() && e.hint().isEmpty() && e.audioText().isEmpty());
        QVERIFY(e.reading().isEmpty() && e.imageQuery().isEmpty());
        QCOMPARE(e.id(), Exercise::makeId(u"lang:deutsch"_s, u"Hund"_s, u"dog"_s));
    }

    // Compares the column names as a list, so a missing, additional or moved column fails alike.
    void writesAllFieldsInOrder()
    {
        const Exercise e = full();
        QCOMPARE(names(e.toColumns()),
                 QStringList({u"id"_s, u"type"_s, u"prompt"_s, u"options"_s, u"answer"_s,
                              u"accept"_s, u"explanation"_s, u"hint"_s, u"audio_text"_s,
                              u"reading"_s, u"source"_s, u"image_query"_s}));
        // The object made from the columns and the one from toJson must hold the same data, so a
        // field added to one way of writing has to reach the other.
        QCOMPARE(toJsonObject(e.toColumns()), e.toJson());
        const QJsonObject o = e.toJson();
        QCOMPARE(o.value(u"type"_s).toString(), u"translate"_s);
        QCOMPARE(o.value(u"audio_text"_s).toString(), u"Guten Morgen"_s);
        QCOMPARE(o.value(u"image_query"_s).toString(), u"sunrise"_s);
        QCOMPARE(o.value(u"options"_s).toArray(), QJsonArray({u"a"_s, u"b"_s}));
    }

    // An empty field is written by leaving its key out, and a missing key is read as empty. The
    // two halves of this rule belong together: the comparison at the end fails if either changes
    // alone.
    void leavesOutDefaults()
    {
        const Exercise e = Exercise::build(QString(), ExerciseType::freeText, QString(), QString());
        // id, type and prompt always; nothing else when empty.
        QCOMPARE(names(e.toColumns()), QStringList({u"id"_s, u"type"_s, u"prompt"_s}));
        const QJsonObject o = e.toJson();
        QCOMPARE(o.value(u"prompt"_s).toString(), QString());
        QVERIFY(!o.contains(u"options"_s));
        QCOMPARE(Exercise::fromJson(o), e);
    }

    // The column holds an index into the list built in the test itself, so the rows and that list
    // have to keep the same order and length.
    void roundTripIsLossless_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("every field") << 0;
        QTest::newRow("no extras") << 1;
        QTest::newRow("match pairs") << 2;
    }
    void roundTripIsLossless()
    {
        QFETCH(int, which);
        const QList<Exercise> cases{
            full(),
            Exercise::build(u"pruefung:p1"_s, ExerciseType::openQuestion, u"Warum?"_s,
                            u"Weil „so\" ist."_s),
            Exercise::build(u"lektion:farben"_s, ExerciseType::match, u"Paare"_s, u"ok"_s,
                            {.options = {u"rot|red"_s, u"blau|blue"_s, u"grün|green"_s}}),
        };
        // The reference points into the list, which is const and lives until the end of the test.
        const Exercise &e = cases[which];
        QCOMPARE(Exercise::fromJson(e.toJson()), e);
        // Through the written text as well.
        const QByteArray text = toJsonBytes(e.toColumns());
        // The text form adds escaping and UTF-8 to the test. The second case has a straight quote
        // inside its answer, which must be escaped, and the others contain umlauts and phonetic
        // signs.
        QCOMPARE(Exercise::fromJson(json(text)), e);
        QCOMPARE(Exercise::fromJson(json(text)).toJson(), e.toJson());
    }

    // "legacy-7" has a hyphen, which no base-36 id contains, so it cannot be the product of
    // makeId. Recomputing ids on reading would cut stored exercises off from whatever refers to
    // them by id.
    void storedIdIsKept()
    {
        const Exercise e = Exercise::fromJson(
            json(R"({"id":"legacy-7","type":"translate","prompt":"Hund","answer":"dog"})"));
        QCOMPARE(e.id(), u"legacy-7"_s);
        // The source is missing from the stored text and reads as empty, hence the empty first
        // argument.
        QVERIFY(e.id() != Exercise::makeId(QString(), u"Hund"_s, u"dog"_s));
    }

    // Numbers and booleans turn into text where a text is expected, while null, objects and lists
    // count as absent. The column "field" names an entry of the table in lenientReading.
    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing type") << QByteArray(R"({"id":"a"})") << u"type"_s << u"flashcard"_s;
        QTest::newRow("unknown type")
            << QByteArray(R"({"type":"essay"})") << u"type"_s << u"flashcard"_s;
        QTest::newRow("type that is not text")
            << QByteArray(R"({"type":3})") << u"type"_s << u"flashcard"_s;
        QTest::newRow("null text") << QByteArray(R"({"prompt":null})") << u"prompt"_s << QString();
        QTest::newRow("number as text")
            << QByteArray(R"({"answer":1989})") << u"answer"_s << u"1989"_s;
        // The value is beyond a 32-bit int, and QString::number with its default precision of six
        // digits would turn the double into "1.23457e+12".
        QTest::newRow("large whole number as text")
            << QByteArray(R"({"answer":1234567890123})") << u"answer"_s << u"1234567890123"_s;
        QTest::newRow("fraction as text")
            << QByteArray(R"({"answer":2.5})") << u"answer"_s << u"2.5"_s;
        QTest::newRow("boolean as text")
            << QByteArray(R"({"hint":true})") << u"hint"_s << u"true"_s;
        QTest::newRow("numeric id") << QByteArray(R"({"id":42})") << u"id"_s << u"42"_s;
        // A null in place of the list is fine and reads as empty. A null inside the list is an
        // error, see brokenListsAreErrors_data.
        QTest::newRow("null list")
            << QByteArray(R"({"options":null})") << u"options"_s << QString();
        QTest::newRow("empty list") << QByteArray(R"({"accept":[]})") << u"accept"_s << QString();
        QTest::newRow("object as text reads as absent")
            << QByteArray(R"({"prompt":{"de":"Hund"}})") << u"prompt"_s << QString();
        QTest::newRow("list as text reads as absent")
            << QByteArray(R"({"answer":["dog"]})") << u"answer"_s << QString();
        QTest::newRow("type that is an object")
            << QByteArray(R"({"type":{"name":"match"}})") << u"type"_s << u"flashcard"_s;
        QTest::newRow("unknown keys are ignored")
            << QByteArray(R"({"id":"x","weight":3,"audio_text":"hi"})") << u"audio_text"_s
            << u"hi"_s;
    }
    void lenientReading()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Exercise e = Exercise::fromJson(json(stored));
        // Lists are joined with a bar so that one text column can hold any expected value. A field
        // name without an entry here would look up as an empty text, so a row for a new field
        // needs its entry first.
        const QHash<QString, QString> values{
            {u"type"_s, exerciseTypeName(e.type())},
            {u"prompt"_s, e.prompt()},
            {u"answer"_s, e.answer()},
            {u"hint"_s, e.hint()},
            {u"id"_s, e.id()},
            {u"options"_s, e.options().join(u'|')},
            {u"accept"_s, e.accept().join(u'|')},
            {u"audio_text"_s, e.audioText()},
        };
        QCOMPARE(values.value(field), expected);
    }

    void emptyMapReadsAsEmptyExercise()
    {
        const Exercise e = Exercise::fromJson({});
        QCOMPARE(e, Exercise());
        // The id is not made up on reading: makeId with three empty parts would give "3hosd".
        QVERIFY(e.id().isEmpty());
        QCOMPARE(e.type(), ExerciseType::flashcard);
    }

    // Lists are read strictly, unlike the single texts in lenientReading. The number 1 among the
    // options is not turned into "1", and a text is not taken as a list of one; both raise
    // DataFormatError.
    void brokenListsAreErrors_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("number among options") << QByteArray(R"({"id":"a","options":["x",1]})");
        QTest::newRow("object among accept") << QByteArray(R"({"id":"a","accept":[{}]})");
        QTest::newRow("null among options") << QByteArray(R"({"id":"a","options":[null]})");
        QTest::newRow("options as text") << QByteArray(R"({"id":"a","options":"x"})");
        QTest::newRow("accept as map") << QByteArray(R"({"id":"a","accept":{"0":"x"}})");
    }
    void brokenListsAreErrors()
    {
        QFETCH(QByteArray, stored);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Exercise::fromJson(json(stored)));
    }

    // "answer" can be a number, taken as an index into the options, or a text, taken as the answer
    // and looked up among the options. Input that fits neither ends at index 0 instead of an
    // error.
    void quizFromMap_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<int>("correctIndex");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<QStringList>("options");
        const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("index") << QByteArray(R"({"options":["a","b","c","d"],"answer":2})") << 2
                               << u"choice"_s << QString() << abcd;
        // With four options the last index is 3, so 7 becomes 3.
        QTest::newRow("index clamped to last")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":7})") << 3 << u"choice"_s
            << QString() << abcd;
        // Converting a double outside the range of int is undefined in C++, so the value has to be
        // clamped before it is converted.
        QTest::newRow("huge index clamped")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":1e300})") << 3 << u"choice"_s
            << QString() << abcd;
        QTest::newRow("negative index")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":-2})") << 0 << u"choice"_s
            << QString() << abcd;
        // 1.5 is neither cut down to 1 nor rounded to 2. It counts as no index at all, which
        // leaves 0.
        QTest::newRow("fractional index")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":1.5})") << 0 << u"choice"_s
            << QString() << abcd;
        QTest::newRow("text found") << QByteArray(R"({"options":["a","b","c","d"],"answer":"c"})")
                                    << 2 << u"choice"_s << u"c"_s << abcd;
        // The index falls back to 0, but the text "x" is kept in answerText for the kinds that are
        // answered by typing.
        QTest::newRow("text not found")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":"x"})") << 0 << u"choice"_s
            << u"x"_s << abcd;
        QTest::newRow("first equal option")
            << QByteArray(R"({"options":["a","c","c"],"answer":"c"})") << 1 << u"choice"_s << u"c"_s
            << QStringList({u"a"_s, u"c"_s, u"c"_s});
        // Index 0 points at nothing when there are no options, so code that uses correctIndex has
        // to check for an empty list.
        QTest::newRow("index without options")
            << QByteArray(R"({"answer":3})") << 0 << u"choice"_s << QString() << QStringList();
        // A list is no usable answer, so answer_text steps in. It is not looked up among the
        // options: "b" stands at 1, yet the index stays 0.
        QTest::newRow("answer of another kind")
            << QByteArray(R"({"options":["a","b"],"answer":[1],"answer_text":"b"})") << 0
            << u"choice"_s << u"b"_s << QStringList({u"a"_s, u"b"_s});
        QTest::newRow("kind lower-cased, answer_text used")
            << QByteArray(R"({"kind":"GAP","answer_text":"Haus"})") << 0 << u"gap"_s << u"Haus"_s
            << QStringList();
        QTest::newRow("answer text wins over answer_text")
            << QByteArray(R"({"kind":"short","answer":"1989","answer_text":"x"})") << 0
            << u"short"_s << u"1989"_s << QStringList();
        // Of the six entries the three that can be written as text remain. Null, objects and lists
        // are dropped silently, where Exercise::fromJson would throw.
        QTest::newRow("numbers among options become text")
            << QByteArray(R"({"options":[1989,"1990",true,null,{"x":1},[2]],"answer":1})") << 1
            << u"choice"_s << QString() << QStringList({u"1989"_s, u"1990"_s, u"true"_s});
        // The text is not split at its comma.
        QTest::newRow("options that are no list") << QByteArray(R"({"options":"a, b"})") << 0
                                                  << u"choice"_s << QString() << QStringList();
        QTest::newRow("kind and answer_text that are no texts read as absent")
            << QByteArray(R"({"kind":{"a":1},"answer_text":["Haus"]})") << 0 << u"choice"_s
            << QString() << QStringList();
    }
    void quizFromMap()
    {
        QFETCH(QByteArray, map);
        QFETCH(int, correctIndex);
        QFETCH(QString, kind);
        QFETCH(QString, answerText);
        QFETCH(QStringList, options);
        const QuizQuestion q = QuizQuestion::fromMap(json(map));
        QCOMPARE(q.correctIndex, correctIndex);
        QCOMPARE(q.kind, kind);
        QCOMPARE(q.answerText, answerText);
        QCOMPARE(q.options, options);
    }

    void quizFromEmptyMap()
    {
        const QuizQuestion q = QuizQuestion::fromMap({});
        // A default-built question and one read from an empty object must agree, so the default
        // kind "choice" has to be the same in both places.
        QCOMPARE(q, QuizQuestion());
        QCOMPARE(q.kind, u"choice"_s);
        QVERIFY(q.question.isEmpty() && q.options.isEmpty() && q.accept.isEmpty());
        QVERIFY(q.explanation.isEmpty() && q.answerText.isEmpty() && q.imageQuery.isEmpty());
    }

    // A kind has to bring what it needs: answer text for gap and order, three or more pairs for
    // match. Otherwise the question becomes multiple choice. The column "options" holds the number
    // of options that remain.
    void quizToExercise_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<ExerciseType>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("imageQuery");
        QTest::newRow("choice with index clamped")
            << QByteArray(R"({"question":"?","options":["a","b","c","d"],"answer":7,
                             "explanation":"e","image_query":"q"})")
            << ExerciseType::multipleChoice << u"d"_s << 4 << u"e"_s << u"q"_s;
        QTest::newRow("choice by text")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":"c"})")
            << ExerciseType::multipleChoice << u"c"_s << 4 << QString() << QString();
        // The answer comes from the option at the fallback index 0, so it is "a". The unmatched
        // "x" does not reach the exercise.
        QTest::newRow("choice, text not found")
            << QByteArray(R"({"options":["a","b","c","d"],"answer":"x"})")
            << ExerciseType::multipleChoice << u"a"_s << 4 << QString() << QString();
        QTest::newRow("choice without options")
            << QByteArray(R"({"question":"?"})") << ExerciseType::multipleChoice << QString() << 0
            << QString() << QString();
        QTest::newRow("gap") << QByteArray(R"({"kind":"gap","question":"Das ___ ist rot.",
                                               "answer":"Haus","accept":["haus"],
                                               "explanation":"e","image_query":"q"})")
                             << ExerciseType::fillBlank << u"Haus"_s << 0 << u"e"_s << u"q"_s;
        // The number 1 is an index and fills no answer text, so there is nothing to type. As
        // multiple choice the same number picks "y".
        QTest::newRow("gap without answer falls back")
            << QByteArray(R"({"kind":"gap","options":["x","y"],"answer":1})")
            << ExerciseType::multipleChoice << u"y"_s << 2 << QString() << QString();
        QTest::newRow("short") << QByteArray(
                                      R"({"kind":"short","answer":"1989","image_query":"q"})")
                               << ExerciseType::shortAnswer << u"1989"_s << 0 << QString()
                               << u"q"_s;
        QTest::newRow("open with explanation")
            << QByteArray(R"({"kind":"open","answer_text":"Modell","explanation":"Lang"})")
            << ExerciseType::openQuestion << u"Modell"_s << 0 << u"Lang"_s << QString();
        // For an open question the model answer doubles as the explanation when none is given.
        QTest::newRow("open, explanation falls back to answer")
            << QByteArray(R"({"kind":"open","answer":"Modell","image_query":"q"})")
            << ExerciseType::openQuestion << u"Modell"_s << 0 << u"Modell"_s << u"q"_s;
        QTest::newRow("open without any answer")
            << QByteArray(R"({"kind":"open"})") << ExerciseType::openQuestion << QString() << 0
            << QString() << QString();
        // The pairs travel as options, and "ok" stands in as the answer because the solution lies
        // in the pairs themselves. The image query is dropped.
        QTest::newRow("match, no picture")
            << QByteArray(R"({"kind":"match","options":["a|1","b|2","c|3"],"explanation":"e",
                             "image_query":"q"})")
            << ExerciseType::match << u"ok"_s << 3 << u"e"_s << QString();
        // Two pairs are too few for a match. The texts are then shown as ordinary options, bar
        // included, and the first of them is the answer.
        QTest::newRow("match with two pairs is multiple choice")
            << QByteArray(R"({"kind":"match","options":["a|1","b|2"]})")
            << ExerciseType::multipleChoice << u"a|1"_s << 2 << QString() << QString();
        QTest::newRow("match whose first option has no bar")
            << QByteArray(R"({"kind":"match","options":["a","b|2","c|3"]})")
            << ExerciseType::multipleChoice << u"a"_s << 3 << QString() << QString();
        QTest::newRow("order, no picture")
            << QByteArray(R"({"kind":"order","options":["bin","ich","müde"],
                             "answer":"ich bin müde","image_query":"q"})")
            << ExerciseType::sentence << u"ich bin müde"_s << 3 << QString() << QString();
        QTest::newRow("order without answer")
            << QByteArray(R"({"kind":"order","options":["bin","ich","müde"]})")
            << ExerciseType::multipleChoice << u"bin"_s << 3 << QString() << QString();
        QTest::newRow("unknown kind")
            << QByteArray(R"({"kind":"riddle","options":["a","b"],"answer":1})")
            << ExerciseType::multipleChoice << u"b"_s << 2 << QString() << QString();
    }
    void quizToExercise()
    {
        QFETCH(QByteArray, map);
        QFETCH(ExerciseType, type);
        QFETCH(QString, answer);
        QFETCH(int, options);
        QFETCH(QString, explanation);
        QFETCH(QString, imageQuery);
        const QuizQuestion q = QuizQuestion::fromMap(json(map));
        const Exercise e = q.toExercise(u"lektion:farben"_s);
        QCOMPARE(e.type(), type);
        QCOMPARE(e.answer(), answer);
        QCOMPARE(e.options().size(), options);
        QCOMPARE(e.explanation(), explanation);
        QCOMPARE(e.imageQuery(), imageQuery);
        QCOMPARE(e.source(), u"lektion:farben"_s);
        QCOMPARE(e.prompt(), q.question);
        // The id comes from the answer that ended up in the exercise, not from the one in the map.
        // For "choice, text not found" that is "a" and not "x".
        QCOMPARE(e.id(), Exercise::makeId(u"lektion:farben"_s, q.question, answer));
    }

    void quizAcceptCarriedForTypedKinds()
    {
        // The number 89 in the accept list becomes the text "89", since fromMap converts numbers
        // in lists, and it then counts as a right answer.
        const Exercise e = QuizQuestion::fromMap(json(R"({"kind":"short","question":"Jahr?",
            "answer":"1989","accept":["neunzehnhundertneunundachtzig", 89]})"))
                               .toExercise(u"s"_s);
        QCOMPARE(e.accept(), QStringList({u"neunzehnhundertneunundachtzig"_s, u"89"_s}));
        QVERIFY(e.check(u"89"_s));
    }

    void sameQuestionTwoSources()
    {
        const QuizQuestion q =
            QuizQuestion::fromMap(json(R"({"question":"2+2?","options":["3","4"],"answer":1})"));
        // The source is part of the id, so a question used in a lesson and in an exam gives two
        // exercises that are kept apart even though their content is the same.
        const Exercise lesson = q.toExercise(u"lektion:mathe"_s);
        const Exercise exam = q.toExercise(u"pruefung:p7"_s);
        QVERIFY(lesson.id() != exam.id());
        QCOMPARE(lesson.answer(), exam.answer());
    }

    void sessionResultValues_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("correct");
        QTest::addColumn<bool>("perfect");
        QTest::addColumn<double>("accuracy");
        // A session without answers is not perfect, and its accuracy is 0 instead of a division by
        // zero.
        QTest::newRow("none") << QList<bool>{} << 0 << false << 0.0;
        QTest::newRow("one right") << QList<bool>{true} << 1 << true << 1.0;
        QTest::newRow("one wrong") << QList<bool>{false} << 0 << false << 0.0;
        // Three right out of four give 3 / 4 = 0.75.
        QTest::newRow("retried") << QList<bool>{true, false, true, true} << 3 << false << 0.75;
    }
    void sessionResultValues()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, correct);
        QFETCH(bool, perfect);
        QFETCH(double, accuracy);
        SessionResult r{.results = {}, .completed = true};
        for (qsizetype i = 0; i < answers.size(); ++i) {
            // The prompt holds the position in the list, so the last loop can trace a solved
            // exercise back to its answer.
            const Exercise e =
                Exercise::build(u"s"_s, ExerciseType::translate, QString::number(i), u"a"_s);
            r.results.append({.exercise = e, .correct = answers[i]});
        }
        QCOMPARE(r.correctCount(), correct);
        QCOMPARE(r.isPerfect(), perfect);
        QCOMPARE(r.accuracy(), accuracy);
        QCOMPARE(r.solved().size(), correct);
        for (const Exercise &e : r.solved())
            QVERIFY(answers[e.prompt().toInt()]);
    }
};

// Runs with a QCoreApplication and needs no display. The moc output is included below because the
// class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExercise)
#include "tst_exercise.moc"
