#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

/// What outside text (AI answers, stored records) may not bring to the screen.
namespace TextClean {

/// True for the bidi embedding, override and isolate controls (U+202A–U+202E, U+2066–U+2069),
/// which reorder the text around them ("txt.exe" shown as "exe.txt").
bool isBidiControl(QChar c);

/// The text without bidi controls; the text itself, unshared, when it has none.
QString withoutBidiControls(const QString &text);

/// Every string in the value, however deeply nested, without bidi controls.
QJsonValue withoutBidiControls(const QJsonValue &value);
QJsonObject withoutBidiControls(const QJsonObject &object);

} // namespace TextClean
