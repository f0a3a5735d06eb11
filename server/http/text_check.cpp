/*
 * Finds the first character in a text that rules it out and returns a sentence about it, or an
 * empty string. Both textProblem and jsonProblem assemble code points from UTF-16 units and pass
 * them to problemWith. For JSON this happens twice: over the decoded text, then over what its
 * escapes stand for.
 */
#include "text_check.h"

#include <QStringDecoder>

namespace TextCheck {

namespace {

QString problemWith(char32_t c)
{
    if (c == 0)
        return QStringLiteral("text contains a NUL character (\\u0000)");
    // Every character of every request passes here: the wording is made only for a problem.
    if (!QChar::isSurrogate(c) && !QChar::isNonCharacter(c))
        return {};
    const QString hex = QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (QChar::isSurrogate(c))
        return QStringLiteral("text contains an unpaired surrogate (\\u%1)").arg(hex);
    if (QChar::isNonCharacter(c))
        return QStringLiteral("text contains the noncharacter U+%1").arg(hex);
    return {};
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape at `at` (pointing at the backslash), or -1.
int escapeAt(QStringView s, qsizetype at)
{
    // The length test comes first, so the reads below stay inside the text.
    if (at + 6 > s.size() || s[at] != QLatin1Char('\\') || s[at + 1] != QLatin1Char('u'))
        return -1;
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString textProblem(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A pair becomes one code point, D83D DE00 giving 1F600; a surrogate without its partner
        // stays in c and is reported.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (const QString problem = problemWith(c); !problem.isEmpty())
            return problem;
    }
    return {};
}

QString jsonProblem(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of keeping it for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens while the QString is filled, so hasError has to be asked afterwards.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return QStringLiteral("text is not valid UTF-8");
    if (const QString problem = textProblem(text); !problem.isEmpty())
        return problem;
    // What JSON escapes stand for; QJsonDocument would change some of them silently.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\'))
            continue;
        const int unit = escapeAt(text, i);
        if (unit < 0) {
            ++i; // any other escape, including an escaped backslash
            continue;
        }
        char32_t c = char32_t(unit);
        // Moves to the last hex digit; the loop's own step then leaves the escape.
        i += 5;
        if (QChar::isHighSurrogate(c)) {
            const int low = escapeAt(text, i + 1);
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                c = QChar::surrogateToUcs4(char16_t(unit), char16_t(low));
                i += 6;
            }
        }
        if (const QString problem = problemWith(c); !problem.isEmpty())
            return problem;
    }
    return {};
}

QString queryProblem(const QList<std::pair<QString, QString>> &query)
{
    for (const auto &[key, value] : query) {
        if (QString problem = textProblem(key); !problem.isEmpty())
            return problem;
        if (QString problem = textProblem(value); !problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace TextCheck
