/*
 * Assembles the German system prompt for a learner. buildSystemPrompt joins the persona and
 * languageRule, the task's instructions, and a closing paragraph about the learner that ends with
 * fallbackLanguageRule. The two language texts belong together: the first says when the set
 * language counts, the second names it.
 */
#include "system_prompt.h"

#include "l10n/languages.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

QString languageRule()
{
    return u"SPRACHE – diese Regel steht über allen anderen: Antworte in der Sprache, in der "
           u"der Nutzer selbst schreibt. Schreibt er Englisch, ist alles Englisch – auch "
           u"Überschriften, Erklärungen, Aufgaben, Antwortoptionen, Beispiele, Begründungen und "
           u"jeder Text in einem JSON-Feld. Schreibt er Türkisch, ist alles Türkisch. Mische nie "
           u"zwei Sprachen. Diese Anweisungen, die Feldnamen und der Aufgabentext sind nur "
           u"deshalb Deutsch, weil sie an dich als Modell gerichtet sind – das ist Technik, keine "
           u"Sprachwahl. Maßgeblich ist allein der Text, den der Nutzer selbst geschrieben hat "
           u"(sein Thema, seine Frage, seine Beschreibung). Nur wenn sich daraus keine Sprache "
           u"erkennen lässt (ein einzelner Eigenname, eine Zahl, gar kein Text), nimm seine "
           u"eingestellte Sprache."_s;
}

QString fallbackLanguageRule(const UserProfile &profile)
{
    // languageByCode yields German for an unknown code, so this sentence names a language even
    // then. "SPRACHE" points to the heading word that opens languageRule; rename both together,
    // and use this sentence only in a prompt that also holds that rule.
    return u"Seine eingestellte Sprache ist "_s + languageByCode(profile.language()).englishName +
           u" – die gilt nur als Rückfall, wenn seine eigene Sprache nicht erkennbar ist "
           u"(siehe SPRACHE)."_s;
}

QString buildSystemPrompt(const UserProfile &profile, const QString &instructions)
{
    const QString persona =
        u"Du bist Morvik Learning, ein enthusiastischer persönlicher KI-Lernassistent. Du machst "
        u"Lernen spannend und motivierend, und es gibt kein Thema, das du nicht erklären "
        u"kannst.\n\n"_s +
        languageRule();
    const QString name = profile.name().isEmpty() ? u"der Nutzer"_s : profile.name();
    const QString style =
        profile.learningStyle().isEmpty() ? u"klare Erklärungen"_s : profile.learningStyle();
    return persona + u"\n\n"_s + instructions + u"\n\nZU DIESEM NUTZER: Er heißt "_s + name +
           u" und lernt am besten durch "_s + style + u". "_s + fallbackLanguageRule(profile);
}
