/*
 * Sorts each request by a German phrase in its system text and answers with canned content in the
 * shape that call expects. ModuleWorld::reply is the entry point: moduleCallOf picks the branch,
 * and for a coding step the language and the titles already done are read back out of the prompt
 * to choose the code and its number. The world's fields are settings read anew for every reply,
 * and reply changes none of them. The phrases and patterns must keep matching the prompts'
 * wording, or requests fall through to a plain "ok".
 */
#pragma once

// A scripted AI provider's idea of the coding module and the writing coach: it tells the calls
// apart by their instructions and answers each with sample content, real code in the language
// asked for.

#include "../support/scripted_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The kinds of request ModuleWorld::reply can tell apart; `other` stands for a system text with
// none of the known phrases.
enum class ModuleCall
{
    recommend,
    outline,
    step,
    fix,
    writing,
    other
};

// Looks for case-sensitive substrings, and the first hit wins. A prompt containing two of the
// phrases is therefore classified by the earlier check.
inline ModuleCall moduleCallOf(const ProviderRequest &request)
{
    const QString system = request.system();
    if (system.contains(QStringLiteral("Empfiehl die beste Programmiersprache")))
        return ModuleCall::recommend;
    if (system.contains(QStringLiteral("Gib NUR das Gerüst")))
        return ModuleCall::outline;
    if (system.contains(QStringLiteral("Schreibe jetzt NUR den Schritt")))
        return ModuleCall::step;
    if (system.contains(QStringLiteral("einen Fehler in seinem")))
        return ModuleCall::fix;
    if (system.contains(QStringLiteral("Analysiere den Text des Nutzers")))
        return ModuleCall::writing;
    return ModuleCall::other;
}

/// The sentences of a request's system text that name the steps already done.
inline QString doneTitlesOf(const ProviderRequest &request)
{
    // The capture is greedy and ends at the last ". Baue darauf auf" on the line, so a full stop
    // inside a title does not cut it short. From "schon erledigt: A; B. Baue darauf auf" it takes
    // "A; B"; a first step, with no such sentence, gives an empty string.
    const QRegularExpression done(QStringLiteral("schon erledigt: (.*)\\. Baue darauf auf"));
    const QRegularExpressionMatch m = done.match(request.system());
    return m.hasMatch() ? m.captured(1) : QString();
}

/// The step title a step request asks for.
inline QString stepTitleOf(const ProviderRequest &request)
{
    return request.user().mid(QStringLiteral("Schritt: ").size());
}

inline QByteArray compactJson(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The adjustable state behind the scripted answers. A test can change a field to get a different
// reply without touching the classification.
struct ModuleWorld
{
    // Number of steps in the outline reply. Up to 7 have titles of their own, later ones get a
    // numbered filler, and 0 gives an empty list.
    int outlineSteps = 5;
    QStringList alternatives{QStringLiteral("JavaScript"), QStringLiteral("C++")};
    // Markdown with bold text, a numbered list and a fenced code block; it is sent as it stands,
    // not wrapped in JSON.
    QString fixAnswer = QStringLiteral(
        "**Ursache:** In Zeile 3 fehlt ein Doppelpunkt nach `for i in range(3)`.\n\n"
        "**Korrektur:**\n\n1. Setze den Doppelpunkt ans Zeilenende.\n2. Rücke den Block ein.\n\n"
        "```python\nfor i in range(3):\n    print(i)\n```");
    // The error originals quote the text ModuleScenes::evaluatedOn enters, the last one differing
    // in the case of its first letter. Parse errors are not reported: a slip in this literal would
    // leave an empty object, and the writing reply would be "{}".
    QJsonObject evaluation = QJsonDocument::fromJson(R"({
        "rating": 4,
        "comment": "Der Text ist verständlich, hat aber viele Rechtschreib- und Grammatikfehler.",
        "errors": [
          {"original": "Gestern bin ich in die Stadt gegangt", "correction": "Gestern bin ich in die Stadt gegangen", "explanation": "Das Partizip von „gehen“ ist unregelmäßig: gegangen."},
          {"original": "weil es hat geregnet", "correction": "weil es geregnet hat", "explanation": "Nach „weil“ steht das Verb am Ende."},
          {"original": "ein schöne Kleid", "correction": "ein schönes Kleid", "explanation": "Kleid ist sächlich: ein schönes Kleid."},
          {"original": "Ich habe mir gefreut", "correction": "Ich habe mich gefreut", "explanation": "„sich freuen“ steht mit dem Akkusativ."}
        ],
        "improvements": ["Verbinde kurze Sätze mit „und“ oder „aber“.", "Nutze das Präteritum für Erzählungen: ging, kaufte.", "Beschreibe Gefühle genauer statt nur „schön“."],
        "improvedVersion": "Gestern ging ich in die Stadt, weil es geregnet hatte und ich einen Schirm brauchte. Dort kaufte ich ein schönes Kleid und habe mich sehr darüber gefreut."
    })")
                                 .object();

    // Picks a listing by the start of the language name, ignoring case, so "Python 3" also gets
    // the Python one. The step number lands in the first comment line through %1.
    static QString codeFor(const QString &language, int step)
    {
        const QString l = language.toLower();
        // The listing includes an overlong line so that the code box has something to scroll
        // sideways.
        if (l.startsWith(QStringLiteral("python")))
            return QStringLiteral(
                       "# Schritt %1: Aufgaben speichern\nimport json\n\n"
                       "TASKS_FILE = \"tasks.json\"\n\n\ndef load_tasks():\n"
                       "    \"\"\"Liest die Liste, leer beim ersten Start.\"\"\"\n    try:\n"
                       "        with open(TASKS_FILE, encoding=\"utf-8\") as f:\n"
                       "            return json.load(f)\n    except FileNotFoundError:\n"
                       "        return []\n\n\nif __name__ == \"__main__\":\n"
                       "    print(len(load_tasks()), \"Aufgaben geladen\")  # eine sehr lange "
                       "Zeile, damit der Kasten seitwärts scrollt\n")
                .arg(step);
        // Tests for the full word, so plain "Java" does not match and takes the C++ listing below.
        if (l.startsWith(QStringLiteral("javascript")))
            return QStringLiteral(
                       "// Schritt %1: Die Liste im Browser\nconst list = "
                       "document.querySelector('#tasks');\nlet count = 0;\n\n"
                       "function addTask(text) {\n  const item = document.createElement('li');\n"
                       "  item.textContent = `${++count}. ${text}`;\n  list.appendChild(item);\n"
                       "  return item;\n}\n\naddTask('Milch kaufen'); /* erster Eintrag */\n")
                .arg(step);
        // The fallback for C++, for any unrecognised language and for an empty name.
        return QStringLiteral("// Schritt %1: Der Einstieg\n#include <iostream>\n#include "
                              "<vector>\n\nint main() {\n    std::vector<int> scores{3, 7, 12};\n"
                              "    int total = 0;\n    for (int s : scores)\n        total += s;\n"
                              "    std::cout << \"Summe: \" << total << '\\n';\n    return 0;\n}\n")
            .arg(step);
    }

    ScriptedProvider::Reply reply(const ProviderRequest &request) const
    {
        switch (moduleCallOf(request)) {
        case ModuleCall::recommend: {
            QJsonArray alternatives;
            // The local array has the same name as the field, so `this->` is needed to reach the
            // configured list.
            for (const QString &a : this->alternatives)
                alternatives.append(a);
            const QJsonObject o{
                {QStringLiteral("recommended"), QStringLiteral("Python")},
                {QStringLiteral("reason"),
                 QStringLiteral("Python ist leicht zu lesen und hat für Dateien und Listen alles "
                                "an Bord – ideal für eine erste kleine App.")},
                {QStringLiteral("alternatives"), alternatives}};
            return ScriptedProvider::chat(QString::fromUtf8(compactJson(o)));
        }
        case ModuleCall::outline: {
            const QStringList titles{
                QStringLiteral("Projekt einrichten"), QStringLiteral("Daten speichern"),
                QStringLiteral("Aufgaben anzeigen"),  QStringLiteral("Aufgaben hinzufügen"),
                QStringLiteral("Erledigt markieren"), QStringLiteral("Aufräumen"),
                QStringLiteral("Starten und testen")};
            QJsonArray steps;
            // value() supplies the filler title past the end of the list: with outlineSteps = 8,
            // the last index is 7 and the title becomes "Schritt 8". The default of 5 stops at
            // "Erledigt markieren".
            for (int i = 0; i < outlineSteps; ++i)
                steps.append(QJsonObject{
                    {QStringLiteral("title"),
                     titles.value(i, QStringLiteral("Schritt %1").arg(i + 1))},
                    {QStringLiteral("goal"), QStringLiteral("Ziel von Schritt %1.").arg(i + 1)}});
            return ScriptedProvider::chat(
                QString::fromUtf8(compactJson({{QStringLiteral("steps"), steps}})));
        }
        case ModuleCall::step: {
            // Reads the language between a closing quote followed by " in " and the next full
            // stop, so `"…" in C++. ` yields "C++". A name with a full stop in it does not match,
            // and no match gives an empty language.
            const QRegularExpression in(QStringLiteral("\" in ([^.]+)\\. "));
            const QString language = in.match(request.system()).captured(1);
            const QString done = doneTitlesOf(request);
            // Titles are separated by semicolons, so n finished titles hold n - 1 of them and the
            // current step is n + 1. "A; B" has one semicolon and gives step 3; no titles give
            // step 1. A semicolon inside a title would be counted as well.
            const int number = done.isEmpty() ? 1 : int(done.count(QLatin1Char(';'))) + 2;
            const QJsonObject o{
                {QStringLiteral("code"), codeFor(language, number)},
                {QStringLiteral("explanation"),
                 QStringLiteral("Die erste Zeile ist ein Kommentar. Danach holen wir, was wir "
                                "brauchen, und schreiben die Funktion für diesen Schritt.")}};
            return ScriptedProvider::chat(QString::fromUtf8(compactJson(o)));
        }
        case ModuleCall::fix:
            return ScriptedProvider::chat(fixAnswer);
        case ModuleCall::writing:
            return ScriptedProvider::chat(QString::fromUtf8(compactJson(evaluation)));
        case ModuleCall::other:
            break;
        }
        return ScriptedProvider::chat(QStringLiteral("ok"));
    }
};
