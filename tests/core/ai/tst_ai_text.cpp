/*
 * Checks the text handling around the AI model: mending cut-off JSON, pulling a JSON value out of
 * a model's reply, building the system prompt, and loading settings from an INI file. Most tests
 * are table-driven: a function ending in _data fills rows that Qt Test feeds one at a time to the
 * function of the same name. The repair rows compare raw text, since a repaired text need not be
 * valid JSON, while the extraction rows compare parsed values in compact form. The settings tests
 * each work on a file in their own temporary folder, so no state passes from one to another.
 */
#include "ai/json_repair.h"
#include "ai/model_settings.h"
#include "ai/system_prompt.h"
#include "config/app_settings.h"
#include "models/user_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Compact JSON of a value, for comparing whole results in one line.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // QJsonDocument holds only an object or an array at its top, so these two kinds can be written
    // directly and other values need the detour below.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A bare value is written as the only element of a list, then the two brackets are cut off: 42
    // becomes "[42]", and mid(1, 2) leaves "42". A string keeps its quotes, so "ja" and a bare ja
    // stay distinct.
    QJsonArray wrapped{value};
    const QString text = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

} // namespace

class TestAiText : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an input with the exact text expected back, blanks included. The repair works
    // on characters alone, so some expected results are still not JSON.
    void repair_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("repaired");

        QTest::newRow("valid stays")
            << u"{\"a\":[1,2],\"b\":\"x\"}"_s << u"{\"a\":[1,2],\"b\":\"x\"}"_s;
        // The dangling comma has to go before the closers are added; otherwise the result would be
        // [1,2,]} and unreadable.
        QTest::newRow("cut in nested list after comma")
            << u"{\"items\":[1,2,"_s << u"{\"items\":[1,2]}"_s;
        QTest::newRow("cut inside a string")
            << u"{\"title\":\"Photosynth"_s << u"{\"title\":\"Photosynth\"}"_s;
        QTest::newRow("trailing comma before brace") << u"{\"a\":1,}"_s << u"{\"a\":1}"_s;
        // Only the comma before the bracket goes; the blanks after it stay where they were.
        QTest::newRow("trailing comma, blanks, bracket") << u"[1,2, \n\t ]"_s << u"[1,2 \n\t ]"_s;
        // Inside a string, commas and brackets are plain text. Counting them would drop the comma
        // and close brackets that were never opened; only the open list and object at the end need
        // closing.
        QTest::newRow("comma and bracket inside a string")
            << u"{\"a\":\"x,]}\",\"b\":[1"_s << u"{\"a\":\"x,]}\",\"b\":[1]}"_s;
        QTest::newRow("escaped quote does not end the string")
            << u"{\"a\":\"say \\\"hi\\\", then"_s << u"{\"a\":\"say \\\"hi\\\", then\"}"_s;
        // The input reads ["a\\","b with two backslashes, so the quote after them ends the first
        // string. Taking that quote as escaped would leave b outside any string, and the closing
        // quote would be missing from the result.
        QTest::newRow("escaped backslash before the quote")
            << u"[\"a\\\\\",\"b"_s << u"[\"a\\\\\",\"b\"]"_s;
        // The dangling colon is removed but the key stays, which is not valid JSON. The same input
        // appears in the extraction rows, where it has to fail.
        QTest::newRow("cut after key and colon keeps the bare key")
            << u"{\"a\":1,\"b\":"_s << u"{\"a\":1,\"b\"}"_s;
        // At the end of the text, commas, colons and blanks are stripped in any mixture until
        // something else is reached, here the 1; then the list is closed.
        QTest::newRow("trailing commas, colons and blanks") << u"[1 , : ,"_s << u"[1]"_s;
        QTest::newRow("closing bracket without an opener") << u"1]"_s << u"1]"_s;
        // The brace closes the innermost open bracket, the list, without checking its kind. The
        // object is then still open and gets one more brace, giving {[}}.
        QTest::newRow("mismatched closer pops anyway") << u"{[}"_s << u"{[}}"_s;
        // Openers are [ { [ {, so the closers have to come as } ] } ], the reverse order.
        QTest::newRow("closers most recent first") << u"[{\"a\":[{"_s << u"[{\"a\":[{}]}]"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("non-ASCII text") << u"{\"ü\":\"日本"_s << u"{\"ü\":\"日本\"}"_s;
    }

    void repair()
    {
        QFETCH(QString, input);
        QFETCH(QString, repaired);
        QCOMPARE(repairJson(input), repaired);
    }

    // The replies imitate what a model sends: bare JSON, fenced blocks, prose around the value,
    // and text cut off midway.
    void extract_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("json"); // compact; empty: a format error

        QTest::newRow("plain object") << u"{\"a\":1}"_s << u"{\"a\":1}"_s;
        QTest::newRow("fence with language tag")
            << u"```json\n{\"topic\":\"Bäume\"}\n```"_s << u"{\"topic\":\"Bäume\"}"_s;
        QTest::newRow("fence without tag, blanks around")
            << u"  \n```\n[1,2]\n```  "_s << u"[1,2]"_s;
        QTest::newRow("prose around an object")
            << u"Hier ist dein Plan: {\"a\":[1]} Viel Erfolg!"_s << u"{\"a\":[1]}"_s;
        QTest::newRow("list surrounded by sentences")
            << u"Sure! [\"x\",\"y\"] Hope that helps."_s << u"[\"x\",\"y\"]"_s;
        // The list opens before the object does, so the whole list is the value, not the object
        // inside it.
        QTest::newRow("list before object") << u"note [1,{\"a\":2}] end"_s << u"[1,{\"a\":2}]"_s;
        QTest::newRow("truncated nested list")
            << u"```json\n{\"blocks\":[{\"t\":\"a\"},{\"t\":\"b\"},"_s
            << u"{\"blocks\":[{\"t\":\"a\"},{\"t\":\"b\"}]}"_s;
        QTest::newRow("truncated string")
            << u"{\"title\":\"Zellbio"_s << u"{\"title\":\"Zellbio\"}"_s;
        QTest::newRow("trailing comma") << u"{\"a\":[1,2,],}"_s << u"{\"a\":[1,2]}"_s;
        QTest::newRow("bare number") << u"42"_s << u"42"_s;
        QTest::newRow("bare text") << u"\"ja\""_s << u"\"ja\""_s;
        QTest::newRow("cut after key and colon fails") << u"{\"a\":1,\"b\":"_s << QString();
        QTest::newRow("prose only fails") << u"Das kann ich nicht."_s << QString();
        QTest::newRow("empty fails") << QString() << QString();
        // Without a bracket to start from, the whole text has to be one value, and two numbers
        // with a comma are not.
        QTest::newRow("two bare values fail") << u"1,2"_s << QString();
        // Fence marks are removed even within the string: the three backticks between a and b
        // vanish, and of the four before c one is left, giving ab`c.
        QTest::newRow("every other fence goes, also inside strings")
            << u"```JSON\n{\"code\":\"a```b````c\"}\n```"_s << u"{\"code\":\"ab`c\"}"_s;
        QTest::newRow("fence inside prose is not a fence")
            << u"Look: ```{\"a\":1}```"_s << u"{\"a\":1}"_s;
        // Taking the first bracket in the text would yield [1] from the prose, so the fenced block
        // has to be tried before it.
        QTest::newRow("fenced block wins over brackets in the prose")
            << u"Hier ist der Plan [1]:\n```json\n{\"a\":1}\n```\nDas ist {wichtig}."_s
            << u"{\"a\":1}"_s;
        QTest::newRow("fenced list after a brace in the prose")
            << u"Achtung {wichtig}:\n  ```\n[1,2]\n  ```"_s << u"[1,2]"_s;
        QTest::newRow("leading fence, brackets in the prose after it")
            << u"```json\n{\"a\":1}\n```\nSiehe [1]."_s << u"{\"a\":1}"_s;
        // The fence has no closing mark, so its content runs to the end of the text and is then
        // repaired: the comma goes and ]} is added.
        QTest::newRow("fenced block cut off after prose")
            << u"Plan [1]:\n```json\n{\"a\":[1,"_s << u"{\"a\":[1]}"_s;
        // A fenced block that holds no JSON is not the end of the search; the value after it still
        // counts.
        QTest::newRow("fenced prose gives way to the value after it")
            << u"Hinweis:\n```\nkein JSON\n```\n{\"a\":1}"_s << u"{\"a\":1}"_s;
    }

    void extract()
    {
        QFETCH(QString, text);
        QFETCH(QString, json);
        // An empty expectation can stand for failure because compact never returns an empty text
        // for a value; even null gives "null".
        if (json.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, extractJson(text));
            return;
        }
        QCOMPARE(compact(extractJson(text)), json);
    }

    void deepNestingFailsCleanly()
    {
        // The repair closes every bracket; the reader refuses the depth without crashing.
        const QString deep = QString(100000, u'[');
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, extractJson(deep));
        // 100000 openers and as many closers: the repaired text is balanced, so the exception
        // above comes from the depth and not from a missing bracket.
        QCOMPARE(repairJson(deep).size(), 200000);
    }

    // Each row gives the profile fields and the exact end of the prompt they must lead to,
    // including the wording used in place of empty fields.
    void systemPrompt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tail");

        // Shared ending of all rows; it follows directly after the language name, so a row differs
        // only in the name, style and language before it.
        const QString rest = u" – die gilt nur als Rückfall, wenn seine eigene Sprache nicht "
                             u"erkennbar ist (siehe SPRACHE)."_s;
        QTest::newRow("full profile")
            << u"Lena"_s << u"Beispiele"_s << u"en"_s
            << u"ZU DIESEM NUTZER: Er heißt Lena und lernt am besten durch Beispiele. "
               u"Seine eingestellte Sprache ist English"_s +
                   rest;
        QTest::newRow("empty name and style")
            << QString() << QString() << u"tr"_s
            << u"ZU DIESEM NUTZER: Er heißt der Nutzer und lernt am besten durch klare "
               u"Erklärungen. Seine eingestellte Sprache ist Turkish"_s +
                   rest;
        QTest::newRow("unknown language code names German")
            << u"Jo"_s << u"Bilder"_s << u"xx"_s
            << u"ZU DIESEM NUTZER: Er heißt Jo und lernt am besten durch Bilder. Seine "
               u"eingestellte Sprache ist German"_s +
                   rest;
    }

    // Pins the order of the prompt: the fixed introduction first, then the language rule, the
    // task, and the sentence about the user last.
    void systemPrompt()
    {
        QFETCH(QString, name);
        QFETCH(QString, style);
        QFETCH(QString, language);
        QFETCH(QString, tail);
        UserProfile::Changes changes;
        changes.name = name;
        changes.learningStyle = style;
        changes.language = language;
        // The address given here appears in no row, so the last check can tell whether it leaked
        // into the prompt.
        const UserProfile profile = UserProfile(u"u1"_s, u"a@b.de"_s).copyWith(changes);

        const QString prompt = buildSystemPrompt(profile, u"AUFGABE: erkläre."_s);
        QVERIFY(prompt.startsWith(
            u"Du bist Morvik Learning, ein enthusiastischer persönlicher KI-Lernassistent."_s));
        const QString rule = languageRule();
        QVERIFY(rule.startsWith(u"SPRACHE – diese Regel steht über allen anderen:"_s));
        // The rule, the task and the blank lines around them are matched as one piece, so nothing
        // can slip in between.
        QVERIFY(prompt.contains(u"\n\n"_s + rule + u"\n\nAUFGABE: erkläre.\n\n"_s));
        QVERIFY2(prompt.endsWith(tail), qPrintable(prompt.right(tail.size())));
        // Nothing else of the profile enters the prompt.
        QVERIFY(!prompt.contains(u"a@b.de"_s));
    }

    void modelSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.ini"_s);
        {
            // The inner block matters: the object is destroyed at its end and writes its pending
            // changes before the file is opened again.
            QSettings file(path, QSettings::IniFormat);
            file.setValue(u"models/lesson"_s, u"local/llama"_s);
            file.setValue(u"models/chat"_s, u"  "_s);
            const ModelSettings m = ModelSettings::load(file);
            QCOMPARE(m.lessonModel, u"local/llama"_s);
            QCOMPARE(m.chatModel, u"google/gemini-2.5-flash-lite"_s); // blank keeps default
            QCOMPARE(m.planModel, u"google/gemini-2.5-flash-lite"_s);
            QCOMPARE(m.defaultModel, u"google/gemma-4-31b-it:free"_s);
            QCOMPARE(m.visionFallbackModel, u"google/gemma-4-26b-a4b-it:free"_s);
        }
        // Missing slots were written with their defaults, so the file shows what can be set.
        QSettings reread(path, QSettings::IniFormat);
        // The test never set these two slots, so finding them in the file proves that load wrote
        // them.
        QCOMPARE(reread.value(u"models/vision"_s).toString(), u"google/gemini-3.1-flash-lite"_s);
        QCOMPARE(reread.value(u"models/blueprint"_s).toString(), u"z-ai/glm-5.2"_s);
    }

    // At start the app only reads its settings (the same values) and writes the missing
    // defaults later; reading alone leaves the file as it was.
    void appSettingsReadWithoutWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.ini"_s);
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue(u"models/lesson"_s, u"local/llama"_s);
            file.setValue(u"backend/url"_s, u"https://backend.example.org"_s);
        }
        // With false as second argument, defaults are filled into the result only.
        const AppSettings read = AppSettings::load(path, false);
        QCOMPARE(read.backendUrl, u"https://backend.example.org"_s);
        QCOMPARE(read.models.lessonModel, u"local/llama"_s);
        QCOMPARE(read.models.chatModel, u"google/gemini-2.5-flash-lite"_s);
        // Still just the two keys stored above; a written default would raise the count.
        QCOMPARE(QSettings(path, QSettings::IniFormat).allKeys().size(), 2);

        // Without the second argument the defaults are written too. The values returned have to
        // match the earlier read, and the user's own model has to survive the writing.
        const AppSettings written = AppSettings::load(path);
        QCOMPARE(written.backendUrl, read.backendUrl);
        QCOMPARE(written.models.chatModel, read.models.chatModel);
        QSettings reread(path, QSettings::IniFormat);
        QCOMPARE(reread.value(u"models/chat"_s).toString(), u"google/gemini-2.5-flash-lite"_s);
        QCOMPARE(reread.value(u"images/base_url"_s).toString(), u"https://commons.wikimedia.org"_s);
        QCOMPARE(reread.value(u"models/lesson"_s).toString(), u"local/llama"_s);
    }

    // The picture service's address: the default, the file's own, or the default again when
    // the file's entry was emptied.
    void imageSearchSetting_data()
    {
        // The column is a QVariant so that a row can tell an absent entry, an invalid variant,
        // from one that holds only blanks.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("absent") << QVariant() << u"https://commons.wikimedia.org"_s;
        // The blanks around the address are expected to be trimmed off.
        QTest::newRow("own mirror") << QVariant(u" http://pictures.school.example:8080 "_s)
                                    << u"http://pictures.school.example:8080"_s;
        QTest::newRow("emptied") << QVariant(u"  "_s) << u"https://commons.wikimedia.org"_s;
    }
    void imageSearchSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, used);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.ini"_s);
        // The temporary QSettings is destroyed at the end of the statement, so the entry is stored
        // before load reads the file.
        if (stored.isValid())
            QSettings(path, QSettings::IniFormat).setValue(u"images/base_url"_s, stored);
        QCOMPARE(AppSettings::load(path, false).imageSearchUrl, used);
    }
};

// Starts the tests without a GUI application, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAiText)
#include "tst_ai_text.moc"
