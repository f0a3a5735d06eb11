/*
 * Writes the German texts for the coding module and the writing coach, and cleans an error message
 * the learner pasted. The path through the coding module is recommendation, outline, then one
 * request per step, with the outline's titles and goals fitting the step's parameters. The JSON
 * keys named here are the ones the readers in ModuleAnswers look up, so both sides must change
 * together. Only the help with an error asks for plain text instead of JSON.
 */
#include "module_prompts.h"

using namespace Qt::StringLiterals;

namespace ModulePrompts {

QString recommendInstruction()
{
    return u"Empfiehl die beste Programmiersprache für das Projekt. JSON: {\"recommended\": "
           u"string, \"reason\": string, \"alternatives\": [string, ...]}"_s;
}

QString recommendTask(const QString &description)
{
    return u"Projekt: "_s + description;
}

QString outlineInstruction(const QString &language)
{
    return u"Der Nutzer baut dieses Projekt in "_s + language +
           u". Gib NUR das Gerüst der Schritte, noch KEINEN Code. 5 bis 7 Schritte, die "
           u"aufeinander aufbauen: vom Einrichten bis zu einem lauffähigen Ergebnis. JSON: "
           u"{\"steps\": [{\"title\": string (kurz), \"goal\": string (ein Satz: was dieser "
           u"Schritt erzeugt)}]}"_s;
}

QString outlineTask(const QString &description, const QString &language)
{
    return u"Projekt: "_s + description + u"\nSprache: "_s + language;
}

// Four of the parameters are plain strings, so swapping goal and title would compile and only show
// in the text.
QString stepInstruction(const QString &language, const QStringList &doneTitles,
                        const QString &description, const QString &goal, const QString &title)
{
    QString text = u"Der Nutzer baut \""_s + description + u"\" in "_s + language + u". "_s;
    if (!doneTitles.isEmpty())
        text += u"Diese Schritte sind schon erledigt: "_s + doneTitles.join(u"; "_s) +
                u". Baue darauf auf, wiederhole sie nicht. "_s;
    text += u"Schreibe jetzt NUR den Schritt \""_s + title + u'"';
    if (!goal.isEmpty())
        text += u" ("_s + goal + u')';
    text += u". JSON: {\"code\": string (der exakte, lauffähige Code dieses Schritts, ohne "
            u"Backticks), \"explanation\": string (erklärt die wichtigen Zeilen in einfachen "
            u"Worten)}"_s;
    return text;
}

QString stepTask(const QString &title)
{
    return u"Schritt: "_s + title;
}

// Filters character by character, trims, and only then measures, so removed characters and outer
// blanks do not count towards the limit.
QString pastedError(const QString &raw)
{
    QString clean;
    clean.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // Valid pairs are handled first, since the test further down drops every surrogate, and
        // with it emoji.
        if (c.isHighSurrogate() && i + 1 < raw.size() && raw.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, raw.at(i + 1));
            if (!QChar::isNonCharacter(code)) {
                clean.append(c);
                clean.append(raw.at(i + 1));
            }
            // Steps over the low half, whether the pair was kept or dropped; otherwise it would be
            // looked at again as a lone surrogate.
            ++i;
            continue;
        }
        // U+FFFD goes too: decoders put it where bytes could not be read.
        if (c.isSurrogate() || c.isNonCharacter() || c == QChar::ReplacementCharacter)
            continue;
        if (c == u'\r')
            continue;
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.size() <= kPastedErrorLimit)
        return clean;
    // The end gets twice the share of the beginning: 4000 and 8000 characters. Of 15000
    // characters, 3000 are left out; the line naming that number comes on top of the limit.
    const qsizetype head = kPastedErrorLimit / 3;
    const qsizetype tail = kPastedErrorLimit - head;
    const qsizetype left = clean.size() - head - tail;
    return clean.left(head) + u"\n[… "_s + QString::number(left) + u" Zeichen ausgelassen …]\n"_s +
           clean.right(tail);
}

QString fixInstruction(const QString &language)
{
    return u"Der Nutzer hat einen Fehler in seinem "_s + language +
           u"-Code. Erkläre die Ursache in einfachen Worten und liefere die Korrektur. Antworte "
           u"als klarer Text (Markdown erlaubt)."_s;
}

QString fixMessage(const QString &description, const QString &error)
{
    // The error goes in as given, so pastedError has to be applied beforehand.
    return u"Projekt: "_s + description + u"\nFehler:\n"_s + error;
}

QString writingInstruction()
{
    // The scale asked for starts at 1, while the reader also yields 0 when no rating can be read.
    return u"Analysiere den Text des Nutzers. Er kann in jeder Sprache geschrieben sein; "
           u"antworte in der Sprache des Nutzers. Antworte als JSON: {\"rating\": int (1 bis "
           u"10), \"comment\": string, \"errors\": [{\"original\": string, \"correction\": "
           u"string, \"explanation\": string}], \"improvements\": [string, string, string], "
           u"\"improvedVersion\": string (die komplett verbesserte Version)}"_s;
}

QString writingTask(const QString &text)
{
    return u"Text:\n"_s + text;
}

} // namespace ModulePrompts
