/*
 * Works on plain values without network or stored state, in three groups. speechLanguageOf guesses
 * a language from the characters, and espeakVoiceFor maps such a code to one of the voices that
 * parseEspeakVoices read from a listing. wavDataOffset walks the chunks of a WAV file, and
 * withWavSizes uses it to find the sizes to correct. pronunciationMatches normalises word and
 * transcript alike and then tries ever looser comparisons, from equality to edit distance.
 */
#include "speech.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool containsAny(const QString &text, const QString &letters)
{
    return std::any_of(letters.begin(), letters.end(),
                       [&text](QChar c) { return text.contains(c); });
}

// Expects text whose letters are mainly Latin. The result is empty if no marker letter occurs: é
// is in none of the lists, so "café" stays undecided.
QString latinLanguage(const QString &text)
{
    const QString t = text.toLower();
    for (const QChar c : t) {
        const ushort u = c.unicode();
        // Latin Extended Additional holds Vietnamese's vowels with stacked tone marks.
        if (u >= 0x1EA0 && u <= 0x1EF9)
            return u"vi"_s;
    }
    // The order matters because languages share letters. Danish stands before Swedish, so a text
    // with both æ and å is Danish and å without æ or ø is Swedish; the Spanish vowels come last as
    // the weakest hint.
    static const QList<std::pair<QString, QString>> markers = {
        {u"vi"_s, u"ơưđ"_s},      {u"tr"_s, u"ğşı"_s},
        {u"pt"_s, u"ãõ"_s},       {u"es"_s, u"ñ¿¡"_s},
        {u"hu"_s, u"őű"_s},       {u"da"_s, u"æø"_s},
        {u"sv"_s, u"å"_s},        {u"de"_s, u"ßäöü"_s},
        {u"pl"_s, u"ąęłśźżćń"_s}, {u"cs"_s, u"řěů"_s},
        {u"ro"_s, u"șță"_s},      {u"is"_s, u"ðþ"_s},
        {u"it"_s, u"ìò"_s},       {u"fr"_s, u"œçèêëàâîïôûùÿ"_s},
        {u"es"_s, u"áíóú"_s},
    };
    for (const auto &[language, letters] : markers) {
        if (containsAny(t, letters))
            return language;
    }
    return {};
}

bool isMark(char32_t u)
{
    const QChar::Category c = QChar::category(u);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining ||
           c == QChar::Mark_Enclosing;
}

bool writtenWithoutSpaces(const QString &text)
{
    for (const char32_t u : text.toUcs4()) {
        const QChar::Script s = QChar::script(u);
        if (s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana ||
            s == QChar::Script_Thai)
            return true;
    }
    return false;
}

} // namespace

QString speechLanguageOf(const QString &text)
{
    QHash<QString, int> counts;
    int latin = 0;
    int kana = 0;
    const QString lower = text.toLower();
    // Walks code points, not UTF-16 units, so a rare Han character stored as a surrogate pair
    // counts as one letter.
    for (const char32_t u : lower.toUcs4()) {
        if (!QChar::isLetter(u))
            continue;
        switch (QChar::script(u)) {
        case QChar::Script_Latin:
            ++latin;
            break;
        case QChar::Script_Cyrillic:
            ++counts[u"ru"_s];
            break;
        case QChar::Script_Greek:
            ++counts[u"el"_s];
            break;
        case QChar::Script_Arabic:
            ++counts[u"ar"_s];
            break;
        case QChar::Script_Hebrew:
            ++counts[u"he"_s];
            break;
        case QChar::Script_Devanagari:
            ++counts[u"hi"_s];
            break;
        case QChar::Script_Bengali:
            ++counts[u"bn"_s];
            break;
        case QChar::Script_Tamil:
            ++counts[u"ta"_s];
            break;
        case QChar::Script_Hangul:
            ++counts[u"ko"_s];
            break;
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            ++kana;
            ++counts[u"zh"_s]; // counted with Han; kana turns it into Japanese below
            break;
        case QChar::Script_Han:
            ++counts[u"zh"_s];
            break;
        case QChar::Script_Thai:
            ++counts[u"th"_s];
            break;
        case QChar::Script_Georgian:
            ++counts[u"ka"_s];
            break;
        case QChar::Script_Armenian:
            ++counts[u"hy"_s];
            break;
        default:
            break;
        }
    }
    QString best;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // QHash has no fixed iteration order, so equal counts are settled by the smaller code.
        // With as many Greek as Cyrillic letters the result is "el" on every run.
        if (it.value() > bestCount || (it.value() == bestCount && it.key() < best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    // Latin must be strictly ahead to win. "USB порт" has 3 Latin and 4 Cyrillic letters and is
    // Russian; digits alone leave both counts at 0 and give an empty text.
    if (bestCount == 0 || latin > bestCount)
        return latin > 0 ? latinLanguage(text) : QString();
    // "日本の" counts 3 for "zh" with 1 kana among them, which is enough for Japanese.
    if (best == u"zh"_s && kana > 0)
        return u"ja"_s;
    if (best == u"ru"_s && containsAny(lower, u"іїєґ"_s))
        return u"uk"_s;
    if (best == u"ar"_s && containsAny(lower, u"پچژگ"_s))
        return u"fa"_s;
    return best;
}

QSet<QString> parseEspeakVoices(const QByteArray &listing)
{
    QSet<QString> voices;
    static const QRegularExpression other(u"\\(([A-Za-z0-9-]+) \\d+\\)"_s);
    const QList<QByteArray> lines = listing.split('\n');
    // Starts at 1 to skip the heading row of the listing.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        // simplified() collapses the padding between columns, so field 1 is the language code. The
        // pattern runs on the unsplit line because a bracket such as "(en 3)" contains a space
        // itself.
        const QStringList fields = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        voices.insert(fields.at(1).toLower());
        auto matches = other.globalMatch(line);
        while (matches.hasNext())
            voices.insert(matches.next().captured(1).toLower());
    }
    return voices;
}

// Tries the whole code, then its base. "de-AT" becomes "de-at" and, if that is not listed, "de".
// The names in voices must be lower case, as parseEspeakVoices delivers them.
QString espeakVoiceFor(const QString &language, const QSet<QString> &voices)
{
    QString wanted = language.toLower();
    if (wanted == u"zh"_s || wanted.startsWith(u"zh-"_s))
        wanted = u"cmn"_s;
    if (wanted == u"no"_s)
        wanted = u"nb"_s;
    if (!wanted.isEmpty() && voices.contains(wanted))
        return wanted;
    const QString base = wanted.section(u'-', 0, 0);
    if (!base.isEmpty() && voices.contains(base))
        return base;
    return voices.contains(u"en"_s) ? u"en"_s : QString();
}

std::optional<qsizetype> wavDataOffset(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    qsizetype at = 12;
    // A chunk is a 4-byte name, a 4-byte little-endian length and the payload. The condition keeps
    // the read of the length inside the buffer.
    while (at + 8 <= wav.size()) {
        const quint32 length = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (wav.mid(at, 4) == "data")
            return at + 8;
        // Chunks are padded to an even length. A 16-byte "fmt " chunk at 12 leads to 36, so a data
        // chunk there has its audio at 44; a length of 5 would advance by 14.
        at += 8 + qsizetype(length) + qsizetype(length % 2);
    }
    return std::nullopt;
}

QByteArray withWavSizes(QByteArray wav)
{
    const auto data = wavDataOffset(wav);
    if (!data)
        return wav;
    // The RIFF size leaves out its own first 8 bytes, and the data size sits in the 4 bytes before
    // the audio. For 1044 bytes with audio at 44 the values are 1036 and 1000.
    qToLittleEndian<quint32>(quint32(wav.size() - 8), wav.data() + 4);
    qToLittleEndian<quint32>(quint32(wav.size() - *data), wav.data() + *data - 4);
    return wav;
}

namespace {

// The text as the pronunciation check compares it: Unicode NFKD, accents of Latin, Greek and
// Cyrillic letters removed (other scripts keep their marks, which carry sounds there), ß as
// "ss", lower case, everything but letters and digits turned into spaces, spaces collapsed.
QString normalizeForJudging(const QString &text)
{
    QString lowered = text.toLower();
    // NFKD does not split ß, so it is replaced by hand. Lowering first turns a capital ẞ into ß,
    // which is then covered too.
    lowered.replace(u"ß"_s, u"ss"_s);
    const QString decomposed = lowered.normalized(QString::NormalizationForm_KD);
    QString out;
    QChar::Script base = QChar::Script_Unknown;
    for (const char32_t u : decomposed.toUcs4()) {
        if (isMark(u)) {
            // Depends on the script of the letter before the mark: "é" splits into e and an accent
            // and ends as "e", while a Hindi vowel sign stays.
            if (base == QChar::Script_Latin || base == QChar::Script_Greek ||
                base == QChar::Script_Cyrillic)
                continue;
            out.append(QString::fromUcs4(&u, 1));
            continue;
        }
        if (QChar::isLetterOrNumber(u)) {
            // Lowered again because the decomposition can bring in capitals: "™" becomes "TM".
            const char32_t lower = QChar::toLower(u);
            out.append(QString::fromUcs4(&lower, 1));
            base = QChar::script(u);
        } else {
            out.append(u' ');
            base = QChar::Script_Unknown;
        }
    }
    return out.simplified();
}

// Edit distance (insertions, deletions, substitutions) between two texts, per UTF-16 unit.
int levenshtein(const QString &a, const QString &b)
{
    // Two rows are enough, as a cell needs only its left, upper and upper-left neighbours. After
    // the swap, previous holds the finished row, so the result is read from there.
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitute = previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

bool pronunciationMatches(const QString &word, const QString &transcript)
{
    const QString w = normalizeForJudging(word);
    const QString t = normalizeForJudging(transcript);
    // Without this, two texts of nothing but punctuation would be equal and count as right.
    if (w.isEmpty() || t.isEmpty())
        return false;
    if (w == t)
        return true;
    // The added spaces make this a whole-word test: "art" is found in "modern art" but not in
    // "party".
    if ((u' ' + t + u' ').contains(u' ' + w + u' '))
        return true;
    QString wJoined = w;
    wJoined.remove(u' ');
    if (writtenWithoutSpaces(w)) {
        QString tJoined = t;
        tJoined.remove(u' ');
        if (tJoined.contains(wJoined))
            return true;
    }
    const qsizetype letters = wJoined.size();
    // Short words have to match by the rules above, since a single permitted edit would accept
    // "sea" for "tea".
    if (letters < 4)
        return false;
    // Integer division: 4 to 9 letters allow 1 edit, 10 to 14 allow 2. Spaces are not counted as
    // letters.
    const int allowed = int(std::max<qsizetype>(1, letters / 5));
    if (levenshtein(w, t) <= allowed)
        return true;
    const qsizetype wordCount = w.count(u' ') + 1;
    const QStringList words = t.split(u' ');
    // Slides a window of as many words as w has. For "guten tag" in "ja guten tak" the second
    // window is one edit away, which 8 letters allow. A transcript with fewer words gets no
    // window.
    for (qsizetype i = 0; i + wordCount <= words.size(); ++i) {
        if (levenshtein(w, words.mid(i, wordCount).join(u' ')) <= allowed)
            return true;
    }
    return false;
}
