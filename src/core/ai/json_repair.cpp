#include "json_repair.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The characters the repair reacts to outside strings.
constexpr auto kStructural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {',', '"', '{', '}', '[', ']'})
        table[c] = true;
    return table;
}();

// Indented answers are mostly runs of spaces; eight at a time.
qsizetype skipSpaces(const char *data, qsizetype i, qsizetype n)
{
    constexpr quint64 kEightSpaces = 0x2020202020202020ULL;
    while (i + 8 <= n) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word != kEightSpaces)
            break;
        i += 8;
    }
    return i;
}

// Removes every run of three backticks in place.
void removeFences(QByteArray &text)
{
    char *data = text.data();
    const qsizetype n = text.size();
    qsizetype read = 0;
    qsizetype write = 0;
    while (read < n) {
        const void *tick = std::memchr(data + read, '`', size_t(n - read));
        const qsizetype at = tick ? static_cast<const char *>(tick) - data : n;
        std::memmove(data + write, data + read, size_t(at - read));
        write += at - read;
        read = at;
        if (read == n)
            break;
        if (read + 3 <= n && data[read + 1] == '`' && data[read + 2] == '`') {
            read += 3;
        } else {
            data[write++] = data[read++];
        }
    }
    text.truncate(write);
}

bool isTrailingJunk(char c)
{
    return c == ',' || c == ':' || isBlank(c) || c == '\f' || c == '\v';
}

const QString kFence = QStringLiteral("```");

// The position after a fence's language tag.
qsizetype afterTag(QStringView text, qsizetype at)
{
    while (at < text.size() && text.at(at).isLetter())
        ++at;
    return at;
}

// Whether only spaces and tabs stand between the line's start and `at`.
bool opensLine(QStringView text, qsizetype at)
{
    while (at > 0 && (text.at(at - 1) == u' ' || text.at(at - 1) == u'\t'))
        --at;
    return at == 0 || text.at(at - 1) == u'\n';
}

// The first fence at the start of a line opens a block: its content after the language tag,
// up to the next fence at the start of a line, or to the end of an answer cut off inside it.
// A fence inside a JSON string cannot start a line, because the string's line breaks are
// escaped.
std::optional<QStringView> fencedBlock(QStringView text)
{
    qsizetype open = text.indexOf(kFence);
    while (open >= 0 && !opensLine(text, open))
        open = text.indexOf(kFence, open + kFence.size());
    if (open < 0)
        return std::nullopt;
    const qsizetype from = afterTag(text, open + kFence.size());
    qsizetype close = text.indexOf(kFence, from);
    while (close >= 0 && !opensLine(text, close))
        close = text.indexOf(kFence, close + kFence.size());
    return close < 0 ? text.sliced(from) : text.sliced(from, close - from);
}

} // namespace

namespace JsonRepair {

QByteArray repair(const QByteArray &text)
{
    // Copies runs of untouched input at once; most answers need no change at all, and then
    // the input itself is returned without a copy.
    QByteArray out;
    qsizetype copied = 0; // text[0, copied) is in `out`
    bool edited = false;  // something dropped inside the text
    std::string closers;  // expected closing brackets, innermost last
    bool inString = false;
    const qsizetype n = text.size();
    const char *data = text.constData();
    qsizetype i = 0;
    while (i < n) {
        if (inString) {
            // The string ends at the next quote that is not escaped: one after an even run of
            // backslashes (they escape each other in pairs).
            const void *quote = std::memchr(data + i, '"', size_t(n - i));
            if (!quote) {
                i = n;
                break;
            }
            const qsizetype q = static_cast<const char *>(quote) - data;
            qsizetype slashes = 0;
            while (q - slashes - 1 >= i && data[q - slashes - 1] == '\\')
                ++slashes;
            i = q + 1;
            if (slashes % 2 == 0)
                inString = false;
            continue;
        }
        i = skipSpaces(data, i, n);
        while (i < n && !kStructural[static_cast<unsigned char>(data[i])])
            ++i;
        if (i == n)
            break;
        const char c = data[i];
        switch (c) {
        case ',': {
            qsizetype j = skipSpaces(data, i + 1, n);
            while (j < n && isBlank(data[j]))
                ++j;
            if (j == n || data[j] == '}' || data[j] == ']') {
                out.append(data + copied, i - copied);
                copied = i + 1;
                edited = true;
            }
            i = j - 1; // the blanks change nothing
            break;
        }
        case '"':
            inString = true;
            break;
        case '{':
            closers.push_back('}');
            break;
        case '[':
            closers.push_back(']');
            break;
        case '}':
        case ']':
            if (!closers.empty())
                closers.pop_back();
            break;
        default:
            break;
        }
        ++i;
    }
    if (edited)
        out.append(data + copied, n - copied);
    else
        out = text;
    if (inString)
        out.append('"');
    qsizetype end = out.size();
    while (end > 0 && isTrailingJunk(out.at(end - 1)))
        --end;
    out.truncate(end);
    for (auto it = closers.rbegin(); it != closers.rend(); ++it)
        out.append(*it);
    return out;
}

QJsonValue parse(const QByteArray &utf8)
{
    QJsonParseError error;
    qsizetype first = 0;
    while (first < utf8.size() && isBlank(utf8.at(first)))
        ++first;
    const bool container = first < utf8.size() && (utf8.at(first) == '{' || utf8.at(first) == '[');
    if (container) {
        const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
        if (error.error == QJsonParseError::NoError)
            return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    } else {
        // The document reader wants a container at the top; a bare value goes in a list.
        const QJsonDocument doc = QJsonDocument::fromJson('[' + utf8 + ']', &error);
        if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
            return doc.array().first();
        if (error.error == QJsonParseError::NoError)
            error.error = QJsonParseError::GarbageAtEnd;
    }
    throw JsonFormatError(u"Invalid JSON: %1 at offset %2"_s.arg(error.errorString())
                              .arg(container ? error.offset : qMax(0, error.offset - 1)));
}

} // namespace JsonRepair

QString repairJson(const QString &text)
{
    return QString::fromUtf8(JsonRepair::repair(text.toUtf8()));
}

QJsonValue extractJson(const QString &input)
{
    const QString text = input.trimmed();
    QByteArray utf8;
    const std::optional<QStringView> block = fencedBlock(text);
    // A fenced block that holds a container is the answer, whatever brackets the prose
    // around it has ("[1]", "{wichtig}").
    const bool blockWins = block && (block->contains(u'{') || block->contains(u'['));
    if (blockWins || text.startsWith(kFence)) {
        if (blockWins) {
            utf8 = block->toUtf8();
        } else {
            // A leading fence with its language tag, then every other fence.
            utf8 = QStringView(text).mid(afterTag(text, kFence.size())).toUtf8();
        }
        removeFences(utf8);
        qsizetype first = 0;
        while (first < utf8.size() && isBlank(utf8.at(first)))
            ++first;
        qsizetype last = utf8.size();
        while (last > first && isBlank(utf8.at(last - 1)))
            --last;
        utf8.truncate(last);
        utf8.remove(0, first);
        // Without any bracket the blanks around a bare value count, and those may be any
        // of Unicode's.
        if (!utf8.contains('{') && !utf8.contains('['))
            utf8 = QString::fromUtf8(utf8).trimmed().toUtf8();
    } else {
        utf8 = text.toUtf8();
    }

    // Brackets and quotes are ASCII, so byte positions stand for character positions here.
    const qsizetype brace = utf8.indexOf('{');
    const qsizetype bracket = utf8.indexOf('[');
    const qsizetype start =
        brace >= 0 && bracket >= 0 ? qMin(brace, bracket) : qMax(brace, bracket);
    if (start > 0)
        utf8.remove(0, start);
    const qsizetype end = qMax(utf8.lastIndexOf('}'), utf8.lastIndexOf(']'));
    if (end >= 0 && end < utf8.size() - 1)
        utf8.truncate(end + 1);

    // Text that parses as it is reads as the same value after the repair (the fuzz target
    // checks this), so one parse of the repaired text does what "parse, else repair and parse
    // again" does, without parsing a cut-off answer twice.
    return JsonRepair::parse(JsonRepair::repair(utf8));
}
