/*
 * Checks the translation tables and the rules for reading them: which languages exist, which keys
 * each table holds, and what a lookup returns when a language or key is missing. The shipped
 * tables are compared with a key list on disk and with English, so a faulty translation is
 * reported by language and key. The fallback rule and repeated placeholders are tested on small
 * tables passed to lookup, which keeps those results independent of the shipped texts.
 */
#include "l10n/app_strings.h"
#include "l10n/languages.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns a set, so order and repetition do not count: "{x} and {x} and {y}" yields x and y. A
// translation may therefore move or repeat a placeholder, but not drop, add or rename one.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(u"\\{(\\w+)\\}"_s);
    QSet<QString> names;
    for (const auto &match : pattern.globalMatch(text))
        names.insert(match.captured(1));
    return names;
}

// The directory comes from a macro joined to the file name at compile time. Empty parts are
// skipped so that a final newline does not add an empty key.
QStringList expectedKeys()
{
    QFile file(QStringLiteral(MORVIK_TEST_DATA "/l10n_keys.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing key list");
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestAppStrings : public QObject
{
    Q_OBJECT

private slots:
    void languageList()
    {
        QCOMPARE(kLanguages.size(), 20);
        QStringList codes;
        for (const auto &language : kLanguages)
            codes.append(language.code);
        // The joined text fixes the order as well as the codes; the checks below rely on Arabic at
        // index 11 and French at index 3.
        QCOMPARE(codes.join(u','),
                 u"de,en,es,fr,it,pt,nl,pl,tr,ru,uk,ar,hi,zh,ja,ko,id,sw,sv,el"_s);
        QCOMPARE(kLanguages[11].nativeName, u"العربية"_s);
        // Equality and hashing go by code alone.
        const AppLanguage renamed{u"fr"_s, u"x"_s, u"y"_s, u"z"_s};
        QCOMPARE(renamed, kLanguages[3]);
        QCOMPARE(qHash(renamed), qHash(kLanguages[3]));
    }

    // An unknown or empty code gives two different defaults: the language entry falls back to
    // German, the texts to English.
    void languageByCodeFallsBackToGerman()
    {
        QCOMPARE(languageByCode(u"ja"_s).englishName, u"Japanese"_s);
        QCOMPARE(languageByCode(u"xx"_s).code, u"de"_s);
        QCOMPARE(languageByCode(QString()).code, u"de"_s);
        // ...while texts for the same unknown code are English.
        QCOMPARE(AppStrings(u"xx"_s).t(u"login"_s), u"Log in"_s);
    }

    void germanAndEnglishHoldEveryKey_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("de") << u"de"_s;
        QTest::newRow("en") << u"en"_s;
    }
    void germanAndEnglishHoldEveryKey()
    {
        QFETCH(QString, lang);
        const QStringList keys = expectedKeys();
        QCOMPARE(keys.size(), 437);
        const auto &table = AppStrings::table(lang);
        QCOMPARE(table.size(), 437);
        // value() gives an empty string for a missing key, so this catches both absent and blank
        // texts. Together with the equal sizes it also rules out extra keys, as long as the list
        // has no duplicates.
        for (const QString &key : keys)
            QVERIFY2(!table.value(key).isEmpty(), qPrintable(lang + u": "_s + key));
    }

    // Every language: only known keys, no empty texts, the English placeholders key by key.
    void everyLanguageMatchesEnglish_data()
    {
        QTest::addColumn<QString>("lang");
        for (const auto &language : kLanguages)
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void everyLanguageMatchesEnglish()
    {
        QFETCH(QString, lang);
        const auto &english = AppStrings::table(u"en"_s);
        const auto &table = AppStrings::table(lang);
        QVERIFY2(!table.isEmpty(), "language has no table");
        // Walks the language's own table, so a key it lacks is no failure here; lookups for it
        // fall back to English.
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QString where = lang + u": "_s + it.key();
            QVERIFY2(english.contains(it.key()), qPrintable(where + u" is not a key"_s));
            QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(where + u" is empty"_s));
            QVERIFY2(placeholders(it.value()) == placeholders(english.value(it.key())),
                     qPrintable(where + u" has other placeholders: "_s + it.value()));
        }
        // Reads the table directly, without the fallback. A missing entry would split into one
        // empty part and fail, so each language must supply its own seven weekday names, and
        // likewise the app name.
        QCOMPARE(table.value(u"weekdaysShort"_s).split(u',').size(), 7);
        QCOMPARE(table.value(u"appName"_s), u"Morvik Learning"_s);
    }

    void quotedTextsStandExactly_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("tagline") << u"de"_s << u"tagline"_s << u"Lerne alles. Ohne Grenzen."_s;
        QTest::newRow("German quotation marks")
            << u"de"_s << u"whatDoesItMean"_s << u"Was bedeutet „{word}\"?"_s;
        QTest::newRow("line break and symbols")
            << u"de"_s << u"imagesReadyToRead"_s << u"{n} Bild(er) – auf ↑ tippen zum Auslesen"_s;
        QTest::newRow("weekdays") << u"de"_s << u"weekdaysShort"_s << u"Mo,Di,Mi,Do,Fr,Sa,So"_s;
        QTest::newRow("English curly quotes")
            << u"en"_s << u"signOutDeviceDone"_s << u"“{name}” is being signed out."_s;
        QTest::newRow("English percent")
            << u"en"_s << u"correctOfTotal"_s << u"{correct} of {total} correct · {percent}%"_s;
    }
    void quotedTextsStandExactly()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // No parameters are passed, so the placeholders are expected to remain in the text.
        QCOMPARE(AppStrings(lang).t(key), text);
    }

    void lookupRule_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The rows follow the lookup step by step: own language, then English, then the key
        // itself. French lacks onlyDeEn and gets the English text, not the German one.
        QTest::newRow("own language") << u"de"_s << u"hello"_s << u"Hallo"_s;
        QTest::newRow("key only in German and English, asked in French")
            << u"fr"_s << u"onlyDeEn"_s << u"English only"_s;
        QTest::newRow("language without a table") << u"xx"_s << u"hello"_s << u"Hello"_s;
        QTest::newRow("unknown key") << u"de"_s << u"noSuchKey"_s << u"noSuchKey"_s;
    }
    void lookupRule()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const AppStrings::Tables tables{
            {u"en"_s, {{u"hello"_s, u"Hello"_s}, {u"onlyDeEn"_s, u"English only"_s}}},
            {u"de"_s, {{u"hello"_s, u"Hallo"_s}, {u"onlyDeEn"_s, u"Nur Deutsch"_s}}},
            {u"fr"_s, {{u"hello"_s, u"Bonjour"_s}}},
        };
        QCOMPARE(AppStrings::lookup(tables, lang, key), text);
    }

    void placeholdersAreReplacedTextually()
    {
        const AppStrings de(u"de"_s);
        QCOMPARE(de.t(u"hey"_s, {{u"name"_s, u"Lena"_s}}), u"Hey Lena"_s);
        // A parameter without a placeholder changes nothing; a missing one stays visible.
        QCOMPARE(de.t(u"hey"_s, {{u"nom"_s, u"Lena"_s}}), u"Hey {name}"_s);
        QCOMPARE(de.t(u"durationHoursMin"_s, {{u"h"_s, u"1"_s}}), u"1 Std {m} Min"_s);

        const AppStrings::Tables tables{{u"en"_s, {{u"twice"_s, u"{x} and {x} and {y}"_s}}}};
        QCOMPARE(
            AppStrings::lookup(tables, u"en"_s, u"twice"_s, {{u"x"_s, u"A"_s}, {u"y"_s, u"B"_s}}),
            u"A and A and B"_s);
        // Replacement follows parameter order, so a value may fill a later placeholder.
        QCOMPARE(
            AppStrings::lookup(tables, u"en"_s, u"twice"_s, {{u"x"_s, u"{y}"_s}, {u"y"_s, u"B"_s}}),
            u"B and B and B"_s);
    }
};

QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"
