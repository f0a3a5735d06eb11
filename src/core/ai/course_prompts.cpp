/*
 * Builds the German texts that ask a language model to plan courses, check block lists, sort a
 * learner's request, draft a build plan and read a photo. The functions share no state: each
 * assembles one string from its arguments, adding or leaving out sentences according to kind,
 * level, size and experience. Most requests pair a text that sets the rules and the JSON shape
 * with a short task text that carries the concrete values. The JSON keys and the mode words
 * written here are a contract with the readers in CourseAnswers, so a key renamed in a prompt has
 * to be renamed there too.
 */
#include "course_prompts.h"

#include "system_prompt.h"

using namespace Qt::StringLiterals;

namespace {

// Sets a learner's words or an area name apart from the sentence around it, so that a topic of
// several words still reads as one name: Unreal Engine 5 becomes "Unreal Engine 5".
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

namespace CoursePrompts {

// Gets its result from one fixed text with the quoted topic set in at three places: the opening,
// the language test of rule 4 and the own-course test of rule 8. The answer's keys match the
// fields of TopicPlan.
QString planTopicInstructions(const QString &topic)
{
    const QString t = quoted(topic);
    // The rules refer to each other by number, so renumbering one means correcting the others:
    // rule 5 switches rule 4 off by name. Without rule 5 a topic such as "Japanisch B2" would be
    // split into the six levels again instead of into the themes of B2. Rule 7 fixes the kind to
    // "language", the same word areaBlocksInstructions compares against.
    return u"Der Nutzer möchte "_s + t +
           u" von Grund auf KOMPLETT lernen – so gründlich, als würde er es studieren.\n\n"
           u"1. Ordne das Thema ein und liste ALLE wichtigen Lernbereiche auf, die man "
           u"nacheinander lernen kann.\n"
           u"2. Antworte als JSON-Objekt: {\"title\": kurzer Projektname, \"kind\": \"language\" "
           u"| \"program\" | \"coding\" | \"general\", \"subject\": nur der Name der Sache, die "
           u"gelernt wird, \"center\": das zentrale Thema, \"areas\": [{\"title\": kurzer "
           u"Bereichsname, \"description\": ein kurzer Satz, was man dort lernt, \"size\": "
           u"\"klein\" | \"mittel\" | \"gross\", \"own_course\": true oder false, "
           u"\"own_course_reason\": ein kurzer Satz oder \"\"}]}. \"subject\" ist NUR der Name "
           u"der Sache, richtig geschrieben, ohne Zusatz: aus \"ich will coptisch lernen zu c2 "
           u"nivou\" wird \"Koptisch\", aus \"ue5 lernen\" wird \"Unreal Engine 5\" – keine "
           u"Verben, kein Niveau, kein Satz. Bereichstitel sind kurz (z. B. \"Shader\", "
           u"\"Compositing\").\n"
           u"3. Anzahl der Bereiche: so viele, wie das Thema wirklich braucht – lieber ein "
           u"Bereich zu viel als eine Lücke. Richtwerte: ein eng begrenztes Thema (z. B. "
           u"\"Bruchrechnen\", \"Knoten binden\") 4 bis 6; ein mittleres Thema (z. B. "
           u"\"Python\", \"Fotografie\") 8 bis 12; ein sehr großes Thema (z. B. \"Unreal Engine "
           u"5\", \"C++\", \"Medizin\") 16 bis 25. Ein großes Thema in 16 Bereiche zu pressen, "
           u"ist ein Fehler.\n"
           u"4. Sprachen: Ist "_s +
           t +
           u" eine Sprache (z. B. Englisch, Japanisch, Spanisch, Arabisch), sind die Bereiche "
           u"NICHT \"Grammatik\", \"Wortschatz\" und \"Aussprache\", sondern genau die sechs "
           u"Niveaustufen des Gemeinsamen Europäischen Referenzrahmens, in dieser Reihenfolge und "
           u"mit diesen Titeln: \"A1 – Anfänger\", \"A2 – Grundlagen\", \"B1 – Mittelstufe\", "
           u"\"B2 – Gute Mittelstufe\", \"C1 – Fortgeschritten\", \"C2 – Muttersprachliches "
           u"Niveau\". Die \"description\" jeder Stufe sagt, was der Nutzer am ENDE dieser Stufe "
           u"kann (z. B. für B1: \"Du verstehst Hauptpunkte zu vertrauten Themen und kannst "
           u"zusammenhängend über Erfahrungen sprechen.\"). Grammatik, Wortschatz und Aussprache "
           u"verteilen sich innerhalb der Stufen.\n"
           u"5. Nennt das Thema aber schon eine Stufe (z. B. \"Koptisch A1 – Anfänger\", "
           u"\"Japanisch B2\"), gilt Regel 4 nicht: Dann sind die Bereiche die Themenfelder genau "
           u"dieser Stufe (z. B. \"Alphabet & Aussprache\", \"Begrüßung & Vorstellen\", \"Zahlen "
           u"& Uhrzeit\", \"Familie\", \"Essen & Trinken\", \"Artikel & Nomen\", \"Gegenwart der "
           u"Verben\", \"Fragen stellen\"), 22 bis 34 Stück, streng auf dieser Stufe. Neben den "
           u"offensichtlichen nenne ausdrücklich auch Wortbildung, feste Wendungen, Textsorten, "
           u"Höflichkeit und Register, Feinheiten der Aussprache, Landeskunde und – bei alten "
           u"oder liturgischen Sprachen – das Lesen der historischen Quelltexte der Sprache.\n"
           u"6. Eigene Schrift: Nutzt die Sprache ein anderes Alphabet als das lateinische "
           u"(Koptisch, Griechisch, Russisch, Arabisch, Hebräisch, Japanisch, Koreanisch und "
           u"ähnliche), beginnt A1 IMMER mit dem Lesen (Buchstaben erkennen, Lautwerte, Silben, "
           u"erste Wörter entziffern) und erst danach mit Begrüßungen und Wortschatz. Schreib das "
           u"in die Beschreibung von A1.\n"
           u"7. Bei einer Sprache ist \"kind\" \"language\" und jede \"size\" \"gross\".\n"
           u"8. \"own_course\" ist nur dann true, wenn der Bereich für sich ein großes Thema ist, "
           u"das man auch ohne "_s +
           t +
           u" lernen könnte und das allein mehr als 40 Lernblöcke bräuchte (z. B. \"C++\" in "
           u"\"Unreal Engine 5\", \"Anatomie\" in \"Medizin\"); dann steht in "
           u"\"own_course_reason\" ein kurzer Satz, warum sich ein eigener Kurs lohnt. Höchstens "
           u"2 solche Bereiche pro Thema; alles andere ist ein normaler Bereich."_s;
}

QString planTopicTask(const QString &topic)
{
    return u"Thema: "_s + topic;
}

// Assembles the text in a fixed order: the topic, what is known about the learner, the level rules
// for a language, the area with its description, how many blocks to give, and last the JSON shape.
// Empty context and description drop out without leaving a gap in the sentences.
QString areaBlocksInstructions(const QString &topic, const QString &area, const QString &context,
                               const QString &description, const QString &kind,
                               const QString &level)
{
    QString text =
        u"Der Nutzer lernt "_s + quoted(topic) + u" gründlich – so als würde er es studieren. "_s;
    // The space is added here because a context such as the one from learnerContext may end
    // directly in a full stop; an empty context adds nothing, not even the space.
    if (!context.isEmpty())
        text += context + u' ';
    // Only the exact word "language" adds this paragraph. It has to stand before the request for
    // blocks, since it tells the model to read the area as a level with four skills and not as a
    // subject field.
    if (kind == u"language"_s) {
        text += u"Der Bereich "_s + quoted(area) +
                u" ist eine NIVEAUSTUFE des Gemeinsamen Europäischen Referenzrahmens, kein "
                u"Themengebiet. Bleib streng auf dieser Stufe: Nimm nichts vorweg, was auf eine "
                u"höhere Stufe gehört, und wiederhole nichts, was auf einer niedrigeren Stufe "
                u"schon abgeschlossen ist. Decke innerhalb der Stufe ALLE vier Fertigkeiten ab "
                u"(Grammatik, Wortschatz, Redemittel und Sprechen, Hören und Lesen) und die "
                u"typischen Situationen dieser Stufe. Ordne innerhalb der Stufe vom Leichten zum "
                u"Schweren.\n\n"_s;
    }
    // One sentence is put together over the next three steps. With a description it reads:
    // Erstelle NUR für den Bereich "Shader" (…) eine lückenlose Liste; without one the brackets
    // vanish. The spaces at the start of the later pieces keep both forms correct.
    text += u"Erstelle NUR für den Bereich "_s + quoted(area);
    if (!description.isEmpty())
        text += u" ("_s + description + u')';
    text += u" eine lückenlose Liste von Lernblöcken. "_s;
    // Any value other than "basic", an empty one included, asks for the full list. The block
    // ranges differ widely: 5 to 8 for the core, against 30 to 45 for a very large area.
    if (level == u"basic"_s) {
        text += u"Gib nur die WICHTIGSTEN Kern-Blöcke dieses Bereichs – das Nötigste, kompakt, "
                u"meist 5 bis 8."_s;
    } else {
        text += u"Decke den Bereich WIRKLICH VOLLSTÄNDIG ab: jedes wichtige Unterthema als "
                u"eigener Block, vergiss ABSOLUT NICHTS. So viele Blöcke, wie der Bereich "
                u"braucht: ein kleiner Bereich 8 bis 12, ein mittlerer 16 bis 24, ein sehr großer "
                u"30 bis 45. Fasse nichts zusammen, nur um die Liste zu kürzen. Ein Block ist EINE "
                u"einzelne Lerneinheit (ein Grammatikpunkt, ein Wortfeld) – lieber zehn kleine "
                u"Blöcke als einer namens „Die Verben“."_s;
    }
    // Asks for "blocks" as a list of objects, the form CourseAnswers::blocks accepts; elements of
    // another type make it throw. The title matters most, as a block without one gets no node in
    // appendBlockNodes.
    text += u"\n\nPasse die Blöcke an die Vorerfahrung des Nutzers an: Lass weg, was er schon "
            u"beherrscht, und ergänze Einrichtung oder Installation, wenn nötig. Antworte als "
            u"JSON-Objekt: {\"blocks\": [{\"title\": kurzer Titel (1 bis 5 Wörter), \"goal\": "
            u"ein Satz, was man in diesem Block lernt oder danach kann}]}. Ordne didaktisch vom "
            u"Leichten zum Schweren. Bleib streng im Bereich "_s +
            quoted(area) + u'.';
    return text;
}

QString areaBlocksTask(const QString &topic, const QString &area)
{
    return u"Thema: "_s + topic + u"\nBereich: "_s + area;
}

// Describes the examiner's role, the area under test and the answer's shape, then adds the
// language rules and the limits on what may be proposed. The existing titles are not part of it;
// they arrive through verifyTask.
QString verifySystem(const UserProfile &profile, const QString &topic, const QString &area,
                     const QString &description)
{
    QString text = u"Du bist die Prüfer-KI in einem KI-Orchester für Lernpläne. Du prüfst streng, "
                   u"ob eine Blockliste einen Lernbereich WIRKLICH vollständig abdeckt. Der "
                   u"Nutzer will "_s +
                   quoted(topic) +
                   u" so gründlich lernen, als würde er es studieren – geprüft wird nur der "
                   u"Bereich "_s +
                   quoted(area);
    if (!description.isEmpty())
        text += u" ("_s + description + u')';
    // The leading full stop ends the sentence begun above, whether or not a description in
    // brackets came last. Entries of "missing" have the same title and goal as ordinary blocks, so
    // the same helpers can take their titles or turn them into nodes.
    text += u". Antworte als JSON: {\"complete\": true oder false, \"missing\": [{\"title\": 1 "
            u"bis 5 Wörter, \"goal\": ein Satz}], \"note\": ein kurzer Satz}"_s;
    // This prompt is sent without buildSystemPrompt, so the rules for the answer's language have
    // to be put in here.
    text += u"\n\n"_s + languageRule() + u'\n' + fallbackLanguageRule(profile) + u'\n';
    // Tells the model that finding nothing is a valid result, as it might otherwise invent blocks
    // to have something to deliver. A "complete" of true makes CourseAnswers::missing return
    // nothing, even if the list holds entries.
    text += u"Ergänze NUR, was wirklich fehlt und für diesen Bereich unverzichtbar ist. Bleib "
            u"streng im Bereich "_s +
            quoted(area) +
            u" und schlage nichts vor, was in einen anderen Bereich gehört. Ist die Liste "
            u"vollständig, antworte mit \"complete\": true und einer leeren \"missing\"-Liste. "
            u"Erfinde nichts, nur um etwas zu liefern – eine vollständige Liste ist ein gültiges "
            u"Ergebnis."_s;
    return text;
}

// Lists the titles one per line. The first dash is part of the fixed text and join puts the others
// between the titles, so A and B give "- A" and "- B"; an empty list leaves a single bare dash.
QString verifyTask(const QString &topic, const QString &area, const QStringList &titles)
{
    return u"Thema: "_s + topic + u"\nBereich: "_s + area + u"\n\nVorhandene Blöcke:\n- "_s +
           titles.join(u"\n- "_s);
}

QString subCoursePlanningStatus(const QString &area)
{
    return u"„"_s + area + u"\" ist ein eigenes großes Thema – Morvik plant es …"_s;
}

// Prints the numbers as they are passed, both ends included: from 1, to 4 and total 9 give "1–4
// von 9". Nothing is added to them, so a caller has to count from 1 for the first sub-area to show
// as 1.
QString subCourseBatchStatus(const QString &area, int from, int to, int total)
{
    return u"„"_s + area + u"\": Unterbereich "_s + QString::number(from) + u'–' +
           QString::number(to) + u" von "_s + QString::number(total) + u" …"_s;
}

// Sorts by what should exist at the end and not by subject, which is why a "Blender-Prüfung"
// counts as practice although Blender is a program. The three mode words are the ones Intent
// holds, and telling the model to choose "learn" when in doubt agrees with Intent::read, which
// turns an unknown mode into "learn".
QString intentSystem(const UserProfile &profile)
{
    return u"Du ordnest die Eingabe eines Nutzers einer Lern-App in GENAU EINE von drei "
           u"Absichten ein. Antworte als JSON: {\"mode\": \"learn\" | \"practice\" | \"build\", "
           u"\"subject\": das eigentliche Thema, sauber und ohne Zusätze (z. B. wird aus \"ich "
           u"schreib freitag bio test über zellatmung\" \"Biologie – Zellatmung\", aus \"friday "
           u"bio test about cell respiration\" \"Biology – Cell respiration\"), \"reason\": drei "
           u"bis sechs Wörter, warum}"_s +
           u"\n\n"_s + languageRule() + u'\n' + fallbackLanguageRule(profile) + u"\n\n"_s +
           u"\"practice\": Es gibt ein DATUM oder eine Prüfung (Klassenarbeit, Test, Klausur, "
           u"Quiz, Prüfung, Führerschein, Zertifikat), oder der Nutzer will etwas gezielt üben, "
           u"bis es sitzt (Signalwörter: \"auswendig\", \"sicher können\", \"morgen\", \"nächste "
           u"Woche\"). Das gilt auch für Programme (z. B. \"Blender-Prüfung\", "
           u"\"Photoshop-Test\").\n"
           u"\"build\": Am Ende soll ein DING existieren, das läuft: ein Spiel, eine App, ein "
           u"Film, ein Modell, eine Website – erkennbar an Verben wie bauen, erstellen, "
           u"entwickeln, programmieren, machen.\n"
           u"\"learn\": alles andere – ein Thema von Grund auf verstehen, eine Sprache lernen, "
           u"ein Programm beherrschen, ohne Datum und ohne fertiges Werkstück. Im Zweifel "
           u"\"learn\".\n"
           u"Ordne NICHT nach dem Fachgebiet ein, sondern danach, was am Ende herauskommen "
           u"soll."_s;
}

// Picks one sentence for the size and one for the experience, then sets both between the JSON
// shape and the numbered rules. An unknown size counts as medium, 20 to 35 milestones; an unknown
// experience counts as none.
QString blueprintInstructions(const QString &experience, const QString &idea,
                              const QString &program, const QString &size)
{
    // Trimmed first, so that a program of only spaces counts as not chosen.
    const QString tool = program.trimmed();
    QString sizeText;
    if (size == u"klein"_s)
        sizeText = u"Halte es KLEIN: ein erstes lauffähiges Ergebnis in wenigen Abenden. Etwa 10 "
                   u"bis 16 Meilensteine."_s;
    else if (size == u"gross"_s)
        sizeText = u"Das wird ein großes Projekt. Nimm dir Zeit für Struktur und Feinschliff: "
                   u"etwa 40 bis 70 Meilensteine."_s;
    else
        sizeText = u"Mittlerer Umfang: ein richtiges, vorzeigbares Ergebnis, aber ohne "
                   u"Jahresprojekt. Etwa 20 bis 35 Meilensteine."_s;

    // Without a program the model chooses one, so the sentences speak of "the program" rather
    // than leaving a gap where its name would be.
    const QString named = tool.isEmpty() ? u"das Programm"_s : tool;
    // German needs a second form here: "kennt das Programm" but "mit dem Programm". A real name
    // stays the same in both, so the two strings differ only when no program was given.
    const QString withNamed = tool.isEmpty() ? u"dem Programm"_s : tool;
    QString experienceText;
    // The last branch also takes unknown values, which is the cautious choice: a beginner's plan
    // starts with installation, while "viel" skips it.
    if (experience == u"viel"_s)
        experienceText = u"Der Nutzer kennt "_s + named +
                         u" gut. Überspringe Grundlagen und Installation, geh direkt an die "
                         u"Sache."_s;
    else if (experience == u"etwas"_s)
        experienceText = u"Der Nutzer hat "_s + named +
                         u" schon benutzt, aber nichts Größeres gebaut. Erkläre Bekanntes kurz, "
                         u"nicht von vorn."_s;
    else
        experienceText = u"Der Nutzer hat mit "_s + withNamed +
                         u" noch nie gearbeitet. Der erste Meilenstein ist Installation und "
                         u"Einrichtung, danach der erste Blick in die Oberfläche."_s;

    QString text = u"Der Nutzer will etwas BAUEN, nicht ein Thema lernen: "_s + quoted(idea);
    // Without a program the words "mit …" are left out, and the full stop that opens the next
    // piece closes the sentence either way.
    if (!tool.isEmpty())
        text += u" mit "_s + tool;
    // BuildBlueprint::read looks for "milestones" and for "check" in each of them. The "group"
    // given here is the build phase and takes precedence over the fallback group when nodes are
    // made.
    text += u". Erstelle den Bauplan als Folge von Meilensteinen. Antworte als JSON: {\"title\": "
            u"kurzer Projektname, \"program\": das Werkzeug, sauber geschrieben (z. B. \"Unreal "
            u"Engine 5\", \"Blender\", \"Godot\"), \"center\": der Plan in drei bis fünf Wörtern, "
            u"\"milestones\": [{\"title\": 2 bis 6 Wörter, die EINEN Schritt nennen, \"goal\": "
            u"ein Satz, was der Schritt hervorbringt, \"check\": ein Satz, woran der Nutzer "
            u"SIEHT, dass er fertig ist (z. B. \"Die Figur läuft mit WASD über den Boden und "
            u"fällt nicht durch\"), \"group\": die Bauphase (z. B. \"Grundgerüst\", "
            u"\"Spielfigur\", \"Gegner\", \"Level\", \"Menü\", \"Feinschliff\")}]}\n\n"_s;
    // Neither sentence ends in a space or line break, so the separators are added here. The
    // learner's situation thus comes before the general rules.
    text += experienceText + u' ' + sizeText + u"\n\n"_s;
    text += u"1. JEDER MEILENSTEIN IST EIN SCHRITT, KEIN KAPITEL: \"Das Spiel programmieren\" ist "
            u"kein Meilenstein, \"Spieler-Blueprint anlegen und bewegen\" ist einer. Ein Schritt, "
            u"der länger als eine Arbeitssitzung dauert, wird geteilt.\n"
            u"2. ORDNE SIE SO, WIE MAN WIRKLICH BAUT: Erst muss etwas laufen, dann wird es schön. "
            u"Kein Menü, bevor es ein Spiel gibt; keine Gegner, bevor sich die Figur bewegt.\n"
            u"3. Ein früher Meilenstein muss ein sichtbares Ergebnis bringen – wer nach drei "
            u"Abenden nichts auf dem Bildschirm hat, gibt auf.\n"
            u"4. Plane auch das Unspektakuläre: Projekt anlegen, Ordner sortieren, Zwischenstände "
            u"speichern, am Ende exportieren oder veröffentlichen.\n"
            u"5. Nur die Meilensteine, keine Einleitung und keine Lerntipps."_s;
    return text;
}

QString blueprintTask(const QString &experience, const QString &idea, const QString &program,
                      const QString &size)
{
    const QString tool = program.trimmed();
    // An empty program is replaced by a phrase that hands the choice to the model, so the label
    // never stands without a value. Experience and size go in as their bare words, such as "viel"
    // or "klein"; blueprintInstructions spells out what they mean.
    return u"Vorhaben: "_s + idea + u"\nProgramm: "_s +
           (tool.isEmpty() ? u"vom Modell wählen lassen"_s : program) + u"\nErfahrung: "_s +
           experience + u"\nUmfang: "_s + size;
}

// The two keys are the fields of ImageReading. An answer without a JSON object is not lost, since
// the reader then takes the whole text as the context.
QString learningImageInstructions()
{
    return u"Du siehst ein Bild, das der Nutzer mitgeschickt hat, weil er etwas daraus lernen "
           u"möchte. Erkenne, WORUM es geht – Schulfach, Aufgabe, Programm, Sprache, Thema. "
           u"Antworte als JSON: {\"topic\": kurzes Lernthema mit höchstens 6 Wörtern, "
           u"\"context\": 2 bis 3 Sätze, was genau zu sehen ist und was man dafür können muss}. "
           u"Erfinde nichts, was nicht im Bild steht."_s;
}

// A photo sent without words, or with blanks only, still gets a question. Otherwise the learner's
// trimmed words come first in quotes and the same question follows.
QString learningImageTask(const QString &words)
{
    const QString question = u"Worum geht es hier und was muss ich dafür lernen?"_s;
    const QString own = words.trimmed();
    if (own.isEmpty())
        return question;
    return u"Der Nutzer schreibt dazu: "_s + quoted(own) + u". "_s + question;
}

// Joins up to four statements in order: installation, experience, what the learner already knows,
// and the photo. The experience sentence is always there, so the result is never empty.
QString learnerContext(const QString &kind, const QString &subject, std::optional<bool> installed,
                       const QString &experience, const QString &experienceDetail,
                       const QString &photoContext)
{
    QString text;
    // Tests whether the question was answered, not what the answer was: an answer of false still
    // enters the branch and asks for a setup block. The check also makes it valid to dereference
    // the optional below.
    if ((kind == u"program"_s || kind == u"coding"_s) && installed) {
        text += *installed ? u"Der Nutzer hat "_s + subject + u" bereits installiert/geöffnet. "_s
                           : u"Der Nutzer hat "_s + subject +
                                 u" NOCH NICHT installiert – plane einen "
                                 u"Installations-/Setup-Block ein. "_s;
    }
    text += u"Vorerfahrung des Nutzers: "_s;
    // Only "viel" and "etwas" are told apart; anything else reads as no experience, in line with
    // blueprintInstructions.
    text += experience == u"viel"_s    ? u"viel Vorerfahrung"_s
            : experience == u"etwas"_s ? u"etwas Vorerfahrung"_s
                                       : u"keine Vorerfahrung"_s;
    text += u'.';
    const QString detail = experienceDetail.trimmed();
    // With "keine" the detail is dropped, because text left in that field would contradict the
    // sentence just written.
    if (experience != u"keine"_s && !detail.isEmpty())
        text += u" Er kennt sich schon aus mit: "_s + detail + u'.';
    const QString photo = photoContext.trimmed();
    // No full stop is added after the photo text, as the context is requested from the model as
    // whole sentences that bring their own.
    if (!photo.isEmpty())
        text += u" Der Nutzer hat ein Bild mitgeschickt; darauf ist zu sehen: "_s + photo;
    return text;
}

} // namespace CoursePrompts
