#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <stdexcept>

/// A model answer that is not JSON even after repair.
class JsonFormatError : public std::runtime_error
{
public:
    explicit JsonFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

/// The JSON value in a model's answer: code fences and prose around the value are dropped (a
/// fenced block holding an object or a list wins over brackets in the prose), and a value cut
/// off or left with trailing separators is repaired. Throws JsonFormatError.
QJsonValue extractJson(const QString &text);

/// Closes unterminated strings and open brackets and removes trailing separators.
QString repairJson(const QString &text);

namespace JsonRepair {
/// The repair on UTF-8 bytes (every character it looks at is ASCII).
QByteArray repair(const QByteArray &text);
/// Parses any JSON value, also a bare scalar at the top. Throws JsonFormatError.
QJsonValue parse(const QByteArray &utf8);
} // namespace JsonRepair
