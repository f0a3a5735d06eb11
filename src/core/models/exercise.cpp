/*
 * Builds, stores and checks exercises and turns loosely typed quiz maps into them. A quiz map goes
 * through QuizQuestion::fromMap, which repairs what it can, then toExercise, which picks the type
 * and calls Exercise::build. Build derives the id from the content, whereas Exercise::fromJson
 * takes the stored id as it is. Both id making and answer checking use normalize, so changing it
 * alters new ids as well as which answers count as right.
 */
#include "exercise.h"

#include "record_json.h"
#include "text/text_clean.h"

#include <QJsonArray>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the numeric value of ExerciseType, so the order must follow the enum. These names are
// also the stored form: a renamed one would make older exercises read as flashcards.
constexpr std::array<QLatin1StringView, 11> kTypeNames{
    "multipleChoice"_L1, "fillBlank"_L1,   "translate"_L1,    "flashcard"_L1,
    "freeText"_L1,       "sentence"_L1,    "listen"_L1,       "match"_L1,
    "picture"_L1,        "shortAnswer"_L1, "openQuestion"_L1,
};

// Stored lists are written by us as texts only; anything else means the entry is broken.
QStringList storedTextList(const QJsonObject &map, const QString &key)
{
    const QJsonValue v = map.value(key);
    if (RecordJson::isAbsent(v))
        return {};
    if (!v.isArray())
        throw DataFormatError(u"exercise.%1: stored value is not a list"_s.arg(key));
    QStringList out;
    for (const QJsonValue &element : v.toArray()) {
        // One bad element rejects the whole exercise, unlike lenientTextList, which skips what it
        // cannot use.
        if (!element.isString())
            throw DataFormatError(u"exercise.%1: stored list holds a non-text element"_s.arg(key));
        out.append(element.toString());
    }
    return out;
}

// AI answers sometimes give years or counts as numbers; those are kept as text.
QStringList lenientTextList(const QJsonValue &v)
{
    QStringList out;
    if (!v.isArray())
        return out;
    for (const QJsonValue &element : v.toArray()) {
        // Nulls, lists and objects are left out, so later elements move up and an answer index
        // counts only the options that were kept.
        if (element.isString() || element.isDouble() || element.isBool())
            out.append(RecordJson::text(element));
    }
    return out;
}

// The 26 letters folded to their plain forms.
QStringView folded(char16_t c)
{
    switch (c) {
    case u'ä':
        return u"ae";
    case u'ö':
        return u"oe";
    case u'ü':
        return u"ue";
    case u'ß':
        return u"ss";
    case u'á':
    case u'à':
    case u'â':
    case u'ã':
    case u'å':
        return u"a";
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u"e";
    case u'í':
    case u'ì':
    case u'î':
    case u'ï':
        return u"i";
    case u'ó':
    case u'ò':
    case u'ô':
    case u'õ':
        return u"o";
    case u'ú':
    case u'ù':
    case u'û':
        return u"u";
    case u'ç':
        return u"c";
    case u'ñ':
        return u"n";
    default:
        return {};
    }
}

// The 25 punctuation marks that separate words without being part of them.
bool isBreak(char16_t c)
{
    switch (c) {
    case u'.':
    case u',':
    case u'!':
    case u'?':
    case u';':
    case u':':
    case u'¿':
    case u'¡':
    case u'"':
    case u'“':
    case u'”':
    case u'„':
    case u'\'':
    case u'’':
    case u'`':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'-':
    case u'–':
    case u'—':
    case u'/':
        return true;
    default:
        return false;
    }
}

} // namespace

QString exerciseTypeName(ExerciseType type)
{
    return kTypeNames[std::size_t(type)];
}

ExerciseType exerciseTypeFromName(const QString &name)
{
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (name == kTypeNames[i])
            return ExerciseType(i);
    }
    // An unknown or missing type name does not fail the load but gives a flashcard.
    return ExerciseType::flashcard;
}

Exercise Exercise::build(const QString &source, ExerciseType type, const QString &prompt,
                         const QString &answer, const Extras &extras)
{
    Exercise e;
    // Options, hints and type do not enter the id, so the same source, prompt and answer lead to
    // the same review card even when the rest differs.
    e.m_id = makeId(source, prompt, answer);
    e.m_type = type;
    e.m_prompt = prompt;
    e.m_options = extras.options;
    e.m_answer = answer;
    e.m_accept = extras.accept;
    e.m_explanation = extras.explanation;
    e.m_hint = extras.hint;
    e.m_audioText = extras.audioText;
    e.m_reading = extras.reading;
    e.m_source = source;
    e.m_imageQuery = extras.imageQuery;
    return e;
}

QString Exercise::makeId(const QString &source, const QString &prompt, const QString &answer)
{
    const QString key = source + u'|' + normalize(prompt) + u'|' + normalize(answer);
    // Each step multiplies by 33 and adds the character code: a first 'a' (97) takes 5381 to
    // 177670. Unsigned arithmetic may wrap, and the mask keeps 31 bits. Stored cards are found by
    // this id, so another start value, factor or mask would cut new exercises off from their
    // existing cards.
    quint32 hash = 5381;
    for (const QChar c : key)
        hash = (hash * 33u + c.unicode()) & 0x7fffffffu;
    return QString::number(hash, 36);
}

QString Exercise::normalize(const QString &text)
{
    // For " Straße, GRÜN! " the loop works on "straße, grün!", folds ß and ü, and turns the comma
    // and exclamation mark into spaces; simplified() then leaves "strasse gruen". Marks become
    // spaces rather than vanish so that "well-known" matches "well known" and not "wellknown".
    const QString lowered = text.trimmed().toLower();
    QString out;
    out.reserve(lowered.size());
    for (const QChar qc : lowered) {
        const char16_t c = qc.unicode();
        if (const QStringView plain = folded(c); !plain.isEmpty())
            out += plain;
        else if (isBreak(c))
            out += u' ';
        else
            out += qc;
    }
    return out.simplified();
}

bool Exercise::check(const QString &given) const
{
    // Free answers have no fixed solution to compare with, so whatever is given counts as right,
    // even nothing.
    if (m_type == ExerciseType::freeText || m_type == ExerciseType::openQuestion)
        return true;
    const QString g = normalize(given);
    // Input made only of spaces or punctuation is empty after normalising; without this test it
    // would match an accepted answer that is just as empty.
    if (g.isEmpty())
        return false;
    if (g == normalize(m_answer))
        return true;
    return std::any_of(m_accept.begin(), m_accept.end(),
                       [&](const QString &a) { return g == normalize(a); });
}

Exercise Exercise::fromJson(const QJsonObject &raw)
{
    // The controls are removed from the whole map before the first field is read, so no field can
    // miss the step.
    const QJsonObject map = TextClean::withoutBidiControls(raw);
    Exercise e;
    e.m_id = RecordJson::plainText(map.value(u"id"_s));
    e.m_type = exerciseTypeFromName(RecordJson::plainText(map.value(u"type"_s)));
    e.m_prompt = RecordJson::plainText(map.value(u"prompt"_s));
    e.m_options = storedTextList(map, u"options"_s);
    e.m_answer = RecordJson::plainText(map.value(u"answer"_s));
    e.m_accept = storedTextList(map, u"accept"_s);
    e.m_explanation = RecordJson::plainText(map.value(u"explanation"_s));
    e.m_hint = RecordJson::plainText(map.value(u"hint"_s));
    e.m_audioText = RecordJson::plainText(map.value(u"audio_text"_s));
    e.m_reading = RecordJson::plainText(map.value(u"reading"_s));
    e.m_source = RecordJson::plainText(map.value(u"source"_s));
    e.m_imageQuery = RecordJson::plainText(map.value(u"image_query"_s));
    return e;
}

// The one place that fixes the field order for both toColumns and toJson. Id, type and prompt are
// passed on even when empty; the other fields only when they hold something, and fromJson reads a
// missing list as an empty one.
template<typename Sink> void Exercise::writeFields(Sink &&sink) const
{
    const auto text = [&](const QString &key, const QString &value) {
        if (!value.isEmpty())
            sink(key, QJsonValue(value));
    };
    const auto list = [&](const QString &key, const QStringList &value) {
        if (!value.isEmpty())
            sink(key, QJsonValue(QJsonArray::fromStringList(value)));
    };
    sink(u"id"_s, QJsonValue(m_id));
    sink(u"type"_s, QJsonValue(exerciseTypeName(m_type)));
    sink(u"prompt"_s, QJsonValue(m_prompt));
    list(u"options"_s, m_options);
    text(u"answer"_s, m_answer);
    list(u"accept"_s, m_accept);
    text(u"explanation"_s, m_explanation);
    text(u"hint"_s, m_hint);
    text(u"audio_text"_s, m_audioText);
    text(u"reading"_s, m_reading);
    text(u"source"_s, m_source);
    text(u"image_query"_s, m_imageQuery);
}

ColumnMap Exercise::toColumns() const
{
    ColumnMap out;
    writeFields([&](const QString &key, QJsonValue value) { out.append({key, std::move(value)}); });
    return out;
}

QJsonObject Exercise::toJson() const
{
    QJsonObject out;
    writeFields([&](const QString &key, QJsonValue value) { out.insert(key, std::move(value)); });
    return out;
}

QuizQuestion QuizQuestion::fromMap(const QJsonObject &raw)
{
    const QJsonObject map = TextClean::withoutBidiControls(raw);
    QuizQuestion q;
    q.question = RecordJson::plainText(map.value(u"question"_s));
    q.options = lenientTextList(map.value(u"options"_s));

    const QJsonValue answer = map.value(u"answer"_s);
    qint64 index = 0;
    if (answer.isDouble()) {
        const double d = answer.toDouble();
        // Whole numbers only; clamping below keeps huge ones in range.
        if (std::isfinite(d) && d == std::floor(d))
            index = qint64(std::clamp(d, -1.0, double(q.options.size())));
    } else if (answer.isString()) {
        // indexOf gives -1 for a text that is not among the options, which is raised to 0.
        index = std::max<qint64>(q.options.indexOf(answer.toString()), 0);
    }
    q.correctIndex =
        q.options.isEmpty() ? 0 : int(std::clamp<qint64>(index, 0, q.options.size() - 1));

    q.explanation = RecordJson::plainText(map.value(u"explanation"_s));
    const QJsonValue kind = map.value(u"kind"_s);
    if (!RecordJson::isAbsent(kind))
        q.kind = RecordJson::plainText(kind, q.kind).toLower();
    // A text answer serves twice: as the option to look up and as the typed solution for gaps,
    // short answers and word orders. With a numeric answer the solution comes from "answer_text".
    q.answerText =
        answer.isString() ? answer.toString() : RecordJson::plainText(map.value(u"answer_text"_s));
    q.accept = lenientTextList(map.value(u"accept"_s));
    q.imageQuery = RecordJson::plainText(map.value(u"image_query"_s));
    return q;
}

bool QuizQuestion::askable(const QJsonObject &map)
{
    const QuizQuestion q = fromMap(map);
    if (q.question.trimmed().isEmpty())
        return false;
    // Asking the conversion itself keeps this test in step with it: a "gap" without answer text
    // turns into multiple choice and is then judged by its options. The source has no bearing on
    // type or answer.
    const Exercise exercise = q.toExercise({});
    // Typed answers, open questions, pairs and word orders can always be given.
    if (exercise.type() != ExerciseType::multipleChoice)
        return true;
    if (q.options.size() < 2 || Exercise::normalize(exercise.answer()).isEmpty())
        return false;
    // An index that names no option is a broken answer key, not the last option.
    const QJsonValue answer = map.value(u"answer"_s);
    if (!answer.isDouble())
        return true;
    const double index = answer.toDouble();
    // Tests the raw number, since fromMap has already forced correctIndex into range: with 4
    // options an index of 4 would look like a valid 3.
    return index == std::floor(index) && index >= 0 && index < double(q.options.size());
}

Exercise QuizQuestion::toExercise(const QString &source) const
{
    // Each kind is taken only when it has the data it needs; a question that fails its test falls
    // through to multiple choice at the end.
    if (kind == u"gap" && !answerText.isEmpty())
        return Exercise::build(
            source, ExerciseType::fillBlank, question, answerText,
            {.accept = accept, .explanation = explanation, .imageQuery = imageQuery});
    if (kind == u"short" && !answerText.isEmpty())
        return Exercise::build(
            source, ExerciseType::shortAnswer, question, answerText,
            {.accept = accept, .explanation = explanation, .imageQuery = imageQuery});
    if (kind == u"open")
        return Exercise::build(source, ExerciseType::openQuestion, question, answerText,
                               {.explanation = explanation.isEmpty() ? answerText : explanation,
                                .imageQuery = imageQuery});
    if (kind == u"match" && options.size() >= 3 && options.first().contains(u'|'))
        return Exercise::build(source, ExerciseType::match, question, u"ok"_s,
                               {.options = options, .explanation = explanation});
    if (kind == u"order" && options.size() >= 3 && !answerText.isEmpty())
        return Exercise::build(source, ExerciseType::sentence, question, answerText,
                               {.options = options, .explanation = explanation});
    // value() gives an empty text for an index outside the list, where operator[] would not allow
    // it.
    const QString right = options.isEmpty() ? QString() : options.value(correctIndex);
    return Exercise::build(
        source, ExerciseType::multipleChoice, question, right,
        {.options = options, .explanation = explanation, .imageQuery = imageQuery});
}

int SessionResult::correctCount() const
{
    return int(std::count_if(results.begin(), results.end(),
                             [](const ExerciseResult &r) { return r.correct; }));
}

QList<Exercise> SessionResult::solved() const
{
    QList<Exercise> out;
    for (const ExerciseResult &r : results) {
        if (r.correct)
            out.append(r.exercise);
    }
    return out;
}

bool SessionResult::isPerfect() const
{
    // Without the first test an empty session would count as perfect, as 0 equals 0.
    return !results.isEmpty() && correctCount() == results.size();
}

double SessionResult::accuracy() const
{
    if (results.isEmpty())
        return 0.0;
    // Converted before dividing, because 3 / 4 in integers would be 0 instead of 0.75.
    return double(correctCount()) / double(results.size());
}
