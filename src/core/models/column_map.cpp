/*
 * Turns a column list into JSON, either as an object with sorted keys or as text that keeps the
 * order.
 */
#include "column_map.h"

#include <QJsonDocument>

QJsonObject toJsonObject(const ColumnMap &columns)
{
    QJsonObject object;
    for (const auto &[name, value] : columns)
        object.insert(name, value);
    return object;
}

QByteArray toJsonBytes(const ColumnMap &columns)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[name, value] : columns) {
        if (!first)
            out += ',';
        first = false;
        // A one-entry object serialises the key and value exactly as QJsonDocument would.
        QByteArray pair = QJsonDocument(QJsonObject{{name, value}}).toJson(QJsonDocument::Compact);
        // Drops the pair's own braces, so {"a":1} adds just "a":1.
        out += pair.mid(1, pair.size() - 2);
    }
    out += '}';
    return out;
}
