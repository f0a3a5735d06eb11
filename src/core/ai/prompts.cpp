/*
 * Holds German instruction texts for general use: a demand for bare JSON, short questions while
 * learning, and step-by-step guides. The guide text describes its own JSON format but does not
 * include the demand for bare JSON, so a caller who wants both has to join them.
 */
#include "prompts.h"

using namespace Qt::StringLiterals;

namespace Prompts {

QString jsonOnly()
{
    return u"Antworte AUSSCHLIESSLICH mit gültigem JSON, ohne Markdown-Codeblöcke, ohne "
           u"erklärenden Text davor oder danach."_s;
}

QString askInstruction()
{
    return u"Der Nutzer stellt beim Lernen eine kurze Zwischenfrage. Antworte kurz und konkret: "
           u"höchstens 120 Wörter, keine Begrüßung, keine Zusammenfassung am Ende, kein Angebot "
           u"weiterer Hilfe – nur die Antwort auf die Frage. Bei einer Rechnung oder einem "
           u"Vorgehen: nummerierte Schritte. Kein Markdown außer Listen."_s;
}

QString guideInstruction(const QString &context)
{
    QString text;
    // A blank context adds no sentence; " Python " is trimmed and gives "arbeitet gerade mit
    // Python. ".
    if (!context.trimmed().isEmpty())
        text = u"Kontext: Der Nutzer arbeitet gerade mit "_s + context.trimmed() + u". "_s;
    text += u"Erstelle eine interaktive Schritt-für-Schritt-Anleitung. Format: ein JSON-Objekt "
            u"mit dem Schlüssel \"steps\" (eine Liste), jeder Eintrag {\"id\": string, "
            u"\"title\": string (kurz, höchstens 5 Wörter), \"description\": string (eine "
            u"präzise Anweisung, die genau sagt, was zu tun ist)}. 5 bis 8 Schritte. Sehr "
            u"konkret und umsetzbar."_s;
    return text;
}

} // namespace Prompts
