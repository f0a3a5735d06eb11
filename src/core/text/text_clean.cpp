/*
 * Removes bidirectional control characters from texts and, by recursion, from the texts inside
 * JSON values. The object and value overloads call each other until they reach a string, which the
 * text overload cleans.
 */
#include "text_clean.h"

#include <QJsonArray>
#include <algorithm>

namespace TextClean {

// Covers the embedding, override and isolate controls. The marks U+200E and U+200F are outside
// both ranges and stay.
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString withoutBidiControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isBidiControl))
        return text;
    QString out = text;
    out.removeIf(isBidiControl);
    return out;
}

// Only values are cleaned; keys stay as they are. The loop walks the original, so inserting into
// the copy cannot disturb its iterators.
QJsonObject withoutBidiControls(const QJsonObject &object)
{
    QJsonObject out = object;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue cleaned = withoutBidiControls(it.value());
        // Only a changed member detaches the copy.
        if (cleaned != it.value())
            out.insert(it.key(), cleaned);
    }
    return out;
}

QJsonValue withoutBidiControls(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return withoutBidiControls(value.toString());
    case QJsonValue::Object:
        return withoutBidiControls(value.toObject());
    case QJsonValue::Array: {
        QJsonArray out = value.toArray();
        for (qsizetype i = 0; i < out.size(); ++i) {
            const QJsonValue cleaned = withoutBidiControls(out.at(i));
            if (cleaned != out.at(i))
                out.replace(i, cleaned);
        }
        return out;
    }
    default:
        return value;
    }
}

} // namespace TextClean
