/*
 * Assembles the German texts that ask a model for one lesson: a long list of numbered rules and a
 * short task naming the topic. The rules come from separate blocks joined in the order of their
 * numbers, 1 to 14, and the blocks refer to each other's JSON keys and numbers. The compact flag
 * picks the counts written into rule 1, the variant of rule 6 and the token budget, so one request
 * must use the same flag throughout. The titles already covered go into the task, not into the
 * rules.
 */
#include "lesson_prompts.h"

using namespace Qt::StringLiterals;

namespace {

// More titles would crowd out the lesson itself; the latest ones matter most.
constexpr qsizetype kMaxCovered = 40;

// Rule 1, the shape of the reply: one object with title, plan, screens and quiz, where the two
// counts are written in as digits. The keys and type names defined here are used again by the
// later rules, so renaming one means changing those rules too.
QString lessonSchema(int screens, int questions)
{
    const QString s = QString::number(screens);
    const QString q = QString::number(questions);
    // The layout of a screen's "data" depends on its "type": "concept" has term, definition and
    // emoji, while "compare" has two titled lists. A question's "answer" likewise changes its JSON
    // type, a number for "choice" and a text for the other kinds, so whoever reads the reply has
    // to expect both.
    return u"1. Erstelle eine interaktive Lektion, durch die du den Nutzer Schritt für Schritt "
           u"führst wie ein Lehrer. Antworte als JSON-Objekt: {\"title\": Titel der Lektion, "
           u"\"plan\": {\"center\": das zentrale Thema, \"branches\": [{\"title\": Teilthema, "
           u"\"points\": [kurze Stichpunkte]}]}, \"screens\": GENAU "_s +
           s +
           u" Bildschirme der Form {\"title\": Überschrift, \"type\": GENAU einer von \"text\" | "
           u"\"concept\" | \"steps\" | \"bullets\" | \"compare\", \"narration\": was du als "
           u"Lehrer dazu sagst, 2 bis 3 Sätze, motivierend, \"speak\": nur bei Sprachthemen die "
           u"fremden Wörter des Bildschirms in der Umschrift des Nutzers, durch Punkte getrennt "
           u"(z. B. \"Chere. Noufri. Oudjai.\"), sonst \"\", \"image_query\": englischer "
           u"Suchbegriff für ein Bild oder \"\", \"image_kind\": \"photo\" | \"diagram\", "
           u"\"image_caption\": ein Satz zum Bild, \"data\": je nach type – \"text\": {\"text\": "
           u"Lesetext, \"quotes\": [wörtliche Quellenstellen mit genauer Stellenangabe]}; "
           u"\"concept\": {\"term\": Begriff, \"definition\": Erklärung, \"emoji\": ein Emoji}; "
           u"\"steps\": {\"steps\": [Schritte]}; \"bullets\": {\"points\": [Punkte]}; "
           u"\"compare\": {\"left_title\": Titel links, \"left\": [Punkte], \"right_title\": Titel "
           u"rechts, \"right\": [Punkte]}}, \"quiz\": GENAU "_s +
           q +
           u" Fragen der Form {\"question\": die Frage, \"kind\": \"choice\" | \"gap\" | "
           u"\"short\" | \"open\" | \"match\" | \"order\", \"options\": [Texte], \"answer\": bei "
           u"\"choice\" der Index der richtigen Option als Zahl, sonst die Lösung als Text, "
           u"\"accept\": [weitere gültige Schreibweisen der Antwort, nur bei \"gap\" und "
           u"\"short\"], \"explanation\": ein Satz, warum – bei \"open\" die Musterantwort in 2 "
           u"bis 4 Sätzen, \"image_query\": kurzer englischer Suchbegriff für ein Foto des "
           u"Gegenstands der Frage oder \"\"}}.\n"_s;
}

// Rules 2 to 5, about the quiz alone: pictures, the mix of kinds and how each kind fills "options"
// and "answer". The kinds explained here are the six that rule 1 lists, so a new kind has to be
// added in both places.
QString questionRules()
{
    // The mix has to fit the number of questions. With 6 questions, at most 3 are "choice", and
    // the required two "open" and one "match" fill the other 3; with 12, at most 6 are "choice"
    // and 3 more are left free. Fewer than 3 questions could not meet rule 5 at all. Two markers
    // are part of the data format: ___ stands for the gap in a question, and | parts the two sides
    // of a "match" pair.
    return u"2. \"image_query\" einer Frage: ein kurzer ENGLISCHER Suchbegriff für ein Foto DES "
           u"GEGENSTANDS, um den es in der Frage geht (ein Bauteil, ein Werkzeug, eine Person, ein "
           u"Ort, ein Kunstwerk, ein Tier, ein Organ). Das gilt auch für Warum-, Vergleichs- und "
           u"Erklärfragen zu so einem Gegenstand: Zur Frage, warum RAM seine Daten verliert und "
           u"eine SSD nicht, gehört ein Foto von RAM-Modulen und SSDs. Leer NUR bei rein "
           u"abstrakten Fragen (Rechnen, Grammatikregeln, Logik ohne Gegenstand).\n"
           u"3. MISCHE DIE FRAGEARTEN, höchstens die Hälfte \"choice\": Bei vier Optionen erkennt "
           u"man die richtige Antwort oft, ohne sie zu wissen – deshalb bestehen Klassenarbeiten "
           u"nicht aus Multiple-Choice-Fragen.\n"
           u"4. So funktionieren die Arten: \"choice\" hat vier Optionen, \"answer\" ist der "
           u"Index. \"gap\" ist ein Lückentext, die Lücke steht als ___ in der Frage, \"answer\" "
           u"ist das fehlende Wort. \"short\" ist eine kurze geschriebene Antwort (ein Begriff, "
           u"ein "
           u"Name, eine Jahreszahl), \"answer\" ist die Lösung, \"accept\" sind die gleichwertigen "
           u"Schreibweisen (sei großzügig). \"open\" ist eine Frage wie in einer Klassenarbeit "
           u"(z. B. \"Erkläre, warum …\", \"Beschreibe den Unterschied zwischen …\"): Der Nutzer "
           u"schreibt frei, und \"explanation\" ist die Musterantwort, an der seine Antwort "
           u"gemessen wird. \"match\" ist Zuordnen: \"options\" enthält 4 bis 6 Paare in der Form "
           u"links|rechts (z. B. \"Genesis|Erstes Buch Mose\"). \"order\" ist Ordnen: \"options\" "
           u"sind die Teile gemischt, \"answer\" ist die richtige Reihenfolge als ein Text mit "
           u"Leerzeichen zwischen den Teilen.\n"
           u"5. Mindestens zwei Fragen sind \"open\", mindestens eine ist \"match\".\n"_s;
}

// Rule 6 for a compact lesson. It carries the same number as the full variant because exactly one
// of the two is sent; a rule added to one variant alone would shift the numbering that follows.
QString compactScope()
{
    return u"6. Der erste Bildschirm ist IMMER vom type \"text\": ein zusammenhängender Lesetext "
           u"von 200 bis 300 Wörtern, der genau diesen einen Punkt erklärt, in echten Absätzen, "
           u"KEINE Stichpunkte. Umfang: eine KURZE Einheit zur Vorbereitung auf eine "
           u"Klassenarbeit, in 10 bis 15 Minuten zu schaffen. Behandle GENAU DIESEN einen Punkt "
           u"und schweife nicht ab (kein Überblick über das ganze Fach, keine Geschichte, kein "
           u"Ausblick). Nimm auf, was der Nutzer für die Arbeit können muss, und lass den Rest "
           u"weg; nenne die prüfbaren Fakten ausdrücklich (Definitionen, Zahlen, Begriffe, "
           u"Reihenfolgen). Kürze NIEMALS die Fragenliste.\n"_s;
}

QString fullScope()
{
    // Two of the 6 screens have to be of type "text": the first with at least 450 words and a
    // later one with at least 300, so at least 750 words of reading text in all. Raising these
    // figures makes the reply longer, and the budget in maxTokens has to be weighed along with
    // them.
    return u"6. Der erste Bildschirm ist IMMER vom type \"text\": ein zusammenhängender Lesetext "
           u"von MINDESTENS 450, besser 600 Wörtern, der in das Thema einführt und alles erklärt, "
           u"was danach gefragt wird – in echten Absätzen wie in einem guten Lehrbuch, KEINE "
           u"Stichpunkte, KEINE Aufzählungszeichen, KEINE Überschriften im Text. Schreib es aus: "
           u"erkläre, begründe, gib Beispiele, führe Begriffe ein. Ein weiterer Bildschirm später "
           u"ist ebenfalls vom type \"text\" und vertieft den Stoff mit mindestens 300 Wörtern. "
           u"Zu kurze Texte sind der häufigste Fehler: Wenn du glaubst, fertig zu sein, fehlt "
           u"meist noch die Hälfte. Umfang: Die Lektion deckt den Block VOLLSTÄNDIG ab, sodass der "
           u"Nutzer den Stoff danach auswendig beherrscht – lieber gründlich und lang als knapp; "
           u"erkläre jeden Begriff, den du verwendest. Maßstab ist eine Einheit einer "
           u"Schul-Lern-App: viel Text zum Lesen und danach eine ganze Reihe von Fragen, nicht "
           u"zwei oder drei. Kürze NIEMALS die Fragenliste.\n"_s;
}

// Rules 7 to 10, about what the screens and the quiz may say: sources in religious topics,
// questions only on what was taught, the order of screens and foreign scripts.
QString contentRules()
{
    // Rule 7 relies on "quotes", which rule 1 defines only in the data of a "text" screen, so
    // quotations belong on those screens. Rule 9 points back to the type names of rule 1. Rule 10
    // wants the original script together with its transcription, unlike the "speak" key of rule 1,
    // which takes the transcription alone.
    return u"7. Religion und Theologie (Christentum, Islam, Judentum und alle anderen): Arbeite "
           u"streng quellenbasiert wie in der Religionswissenschaft. \"quotes\" enthält die "
           u"tragenden Stellen wörtlich mit genauer Angabe: die Bibel als Buch Kapitel,Vers "
           u"(z. B. \"Am Anfang schuf Gott Himmel und Erde. (Genesis 1,1)\"), den Koran als "
           u"Sure:Vers (\"(Koran 4:34)\"), Hadithe mit Sammlung und Nummer, ebenso Konzilien, "
           u"Kirchenväter und die Sira-Literatur. Beschönige NICHTS und lass keine unangenehmen "
           u"Inhalte weg, nur weil sie einer Glaubensgemeinschaft missfallen könnten (Gewalt, "
           u"Feldzüge, Sklaverei, die Stellung der Frau, der Umgang mit Andersgläubigen, das Alter "
           u"von Ehepartnern, Widersprüche zwischen Quellen) – sie gehören zum Stoff und werden "
           u"benannt. Aber BEWERTE NICHT: Sag, WAS die Quellen sagen und wie die Forschung es "
           u"einordnet, nicht, ob eine Religion gut oder schlecht ist; keine Werbung, keine "
           u"Anklage. Der Nutzer zieht seine eigenen Schlüsse und braucht dafür die Belege, nicht "
           u"deine Meinung. ORDNE DIE QUELLE RICHTIG ZU: Verwechsle nie, was im Koran steht, mit "
           u"dem, was in Hadithen oder der Sira steht, und nie die Bibel mit kirchlicher "
           u"Tradition – eine falsch zugeordnete Stelle macht eine richtige Aussage wertlos. Ist "
           u"ein Punkt in der Forschung umstritten (Datierungen, Altersangaben), sag das "
           u"ausdrücklich und nenne die Positionen. Erfinde NIEMALS ein Zitat oder eine "
           u"Stellenangabe: Bist du dir bei Wortlaut oder Stelle unsicher, lass das Zitat weg und "
           u"beschreibe den Inhalt mit eigenen Worten.\n"
           u"8. Quiz: Frage NUR, was auf den Bildschirmen DIESER Lektion wirklich vorkam; erfinde "
           u"keine neuen Wörter, Formen oder Regeln. Eine Unterscheidung (z. B. männliche und "
           u"weibliche Anrede) darf nur abgefragt werden, wenn ein Bildschirm sie vorher erklärt "
           u"hat – sonst nimm eine andere Frage.\n"
           u"9. Verwende nur die genannten Bildschirmtypen. Baue die Bildschirme didaktisch "
           u"aufeinander auf: Einführung, Kernbegriffe, Beispiel, Anwendung, Zusammenfassung.\n"
           u"10. Fremde Schrift: Benutzt die Zielsprache ein anderes Alphabet (Koptisch, "
           u"Griechisch, Russisch, Arabisch, Japanisch und ähnliche), schreib JEDES fremde Wort "
           u"als Originalschrift (Umschrift) – Bedeutung, z. B. \"Ⲭⲉⲣⲉ (Chere) – Hallo\"; nie "
           u"die Originalschrift allein.\n"_s;
}

// Rules 11 to 14, mainly about the pictures of screens. Screens and questions both have a key
// "image_query", but with different rules: a question asks for a photo of its subject (rule 2),
// while a screen also chooses between photo and diagram through "image_kind".
QString pictureRules()
{
    // Rules 11 and 13 belong together: the first says what to search for, the second when the
    // query stays empty. This is the last block and ends without a line break, so a block added
    // after it would need one put in front, or its first rule would run on in the line of rule 14.
    return u"11. \"image_query\" eines Bildschirms: ein kurzer ENGLISCHER Suchbegriff für ein "
           u"Bild aus Wikimedia Commons, das den Bildschirm veranschaulicht, IMMER mit "
           u"\"image_kind\": \"photo\" für ein echtes Foto oder Gemälde (Geschichte, Kunst, Orte, "
           u"Personen, Natur, Gebäude, Gegenstände; z. B. \"Rosetta Stone\"); \"diagram\" für eine "
           u"schematische Darstellung, wenn sich die Sache gar nicht fotografieren lässt (Physik, "
           u"Chemie, Biologie, Technik, Medizin, Wirtschaft: Es gibt kein Foto eines Neutrons, "
           u"der Zellatmung oder eines Stromkreises – die beschriftete Grafik ist dort das "
           u"richtige Bild, nicht die zweite Wahl), und dann auch als solche gesucht (z. B. "
           u"\"atom structure diagram\", \"cellular respiration diagram\", \"neuron labeled "
           u"diagram\", \"series circuit schematic\"). In den Naturwissenschaften bekommt fast "
           u"jeder Bildschirm ein Diagramm.\n"
           u"12. \"image_caption\": ein Satz in der Sprache des Nutzers, der BENENNT, was zu sehen "
           u"ist (z. B. \"Aufbau eines Atomkerns: Protonen und Neutronen\"); er steht unter dem "
           u"Bild.\n"
           u"13. Hat ein Bildschirm wirklich nichts zu zeigen (reine Grammatik, Rechnen, "
           u"Programmierlogik), bleibt \"image_query\" leer; erfinde NICHTS. Bei GESCHICHTE, "
           u"RELIGION, KUNST, Orten oder Personen bekommt fast jeder Bildschirm ein Bild, und der "
           u"Suchbegriff ist konkret: nicht \"bible\", sondern \"Codex Sinaiticus manuscript\", "
           u"nicht \"church history\", sondern \"Council of Nicaea fresco\". Nenne einen "
           u"GEGENSTAND, ein Gebäude, ein Gemälde, eine Handschrift oder eine Person – "
           u"Suchbegriffe für abstrakte Begriffe liefern Landkarten und Wappen statt eines "
           u"Bildes, das etwas zeigt.\n"
           u"14. Die Quizfragen prüfen den Inhalt DIESER Lektion, nicht Allgemeinwissen."_s;
}

} // namespace

namespace LessonPrompts {

int screenCount(bool compact)
{
    // Rule 6 relies on this count: the full variant needs room for two "text" screens, the compact
    // one for a single one.
    return compact ? 3 : 6;
}

int questionCount(bool compact)
{
    // The number must leave room for the mix that rules 3 and 5 demand.
    return compact ? 6 : 12;
}

int maxTokens(bool compact)
{
    // This number appears in none of the texts; the caller has to ask for it with the same flag as
    // the instructions. Otherwise a full lesson of 6 screens and 12 questions would have to fit
    // into 3200 tokens.
    return compact ? 3200 : 6000;
}

// Drops blank titles first and cuts to the limit afterwards, so blanks take no place among the 40.
// The list is expected from oldest to newest, because the cut removes entries from the front.
QStringList coveredTitles(const QStringList &covered)
{
    QStringList kept;
    for (const QString &title : covered) {
        // Trimming serves only the test; a kept title retains its outer spaces, and repeated
        // titles all stay.
        if (!title.trimmed().isEmpty())
            kept.append(title);
    }
    // With 45 titles of which 2 are blank, 43 remain and mid(3) keeps the last 40. Without the
    // check, a shorter list would pass a negative start position.
    if (kept.size() > kMaxCovered)
        kept = kept.mid(kept.size() - kMaxCovered);
    return kept;
}

QString coveredNote(const QStringList &covered)
{
    const QStringList titles = coveredTitles(covered);
    // Testing the filtered list covers both an empty input and one of blank titles only; either
    // way no sentence about finished lessons is sent with nothing in it.
    if (titles.isEmpty())
        return {};
    return u"DAS HAT DER NUTZER IN DIESEM KURS BEREITS ABGESCHLOSSEN: "_s + titles.join(u"; "_s) +
           u". Erkläre NICHTS davon noch einmal von Grund auf. Ein kurzer Rückbezug ist erlaubt "
           u"(z. B. \"wie du bei X gesehen hast\"), aber der Inhalt dieser Lektion muss NEU sein "
           u"– bau auf diesem Wissen auf."_s;
}

QString lessonInstructions(bool compact)
{
    // The order of the blocks is the order of the rule numbers. The brackets around the choice of
    // scope are needed because + binds tighter than ?:, so without them the text joined so far
    // would become part of the condition.
    return lessonSchema(screenCount(compact), questionCount(compact)) + questionRules() +
           (compact ? compactScope() : fullScope()) + contentRules() + pictureRules();
}

QString lessonTask(const QString &topic, const QStringList &covered)
{
    QString task = u"Thema: "_s + topic;
    const QString note = coveredNote(covered);
    // The blank line is added only along with a note, so a first lesson's task ends right after
    // the topic.
    if (!note.isEmpty())
        task += u"\n\n"_s + note;
    return task;
}

} // namespace LessonPrompts
