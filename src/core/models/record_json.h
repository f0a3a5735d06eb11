#pragma once

#include "column_map.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class OrderedJsonArray;

/// A JSON object that keeps its keys in the order they were inserted, nested objects included.
/// QJsonObject sorts its keys, and the stored forms of the course records have a fixed key order.
class OrderedJsonObject
{
public:
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonArray &value);

    QStringList keys() const;
    /// Compact JSON text with the keys in insertion order.
    QByteArray toJson() const;
    /// The same content as a QJsonObject (which sorts the keys).
    QJsonObject toObject() const;

private:
    // Each value is kept as its compact JSON text, which preserves the order inside it.
    QList<std::pair<QString, QByteArray>> m_members;
};

class OrderedJsonArray
{
public:
    OrderedJsonArray &append(const QJsonValue &value);
    OrderedJsonArray &append(const OrderedJsonObject &value);

    qsizetype size() const { return m_elements.size(); }
    QByteArray toJson() const;
    QJsonArray toArray() const;

private:
    QList<QByteArray> m_elements;
};

/// The lenient reading rules shared by the stored records: absent and null values take their
/// defaults, texts take the text form of whatever is stored, and a stored value of a type that
/// cannot be read throws DataFormatError.
namespace RecordJson {

bool isAbsent(const QJsonValue &value);

/// A text as it is; a number or boolean as written in JSON ("3", "2.5", "true"); an object or
/// list as its compact JSON text; absent or null gives the fallback.
QString text(const QJsonValue &value, const QString &fallback = {});

/// A text where only a text belongs: as `text`, but an object or a list counts as absent, so a
/// model's nested answer never shows as JSON in a title.
QString plainText(const QJsonValue &value, const QString &fallback = {});

/// The value under the newer key, or under the older key when the newer one is absent or null.
QJsonValue newerOrOlder(const QJsonObject &object, const QString &newer, const QString &older);

/// Any JSON number truncated toward zero (held to the int range); absent or null gives the
/// fallback; any other value throws DataFormatError naming `where`.
int truncatedInt(const QJsonValue &value, int fallback, const QString &where);

/// True only for the JSON value true.
bool isTrue(const QJsonValue &value);

/// The elements of a stored list of objects; absent or null is an empty list. A value that is
/// not a list, or an element that is not an object, throws DataFormatError naming `where`.
QList<QJsonObject> objectList(const QJsonValue &value, const QString &where);

/// A stored object; absent or null is an empty object, any other value throws.
QJsonObject object(const QJsonValue &value, const QString &where);

} // namespace RecordJson
