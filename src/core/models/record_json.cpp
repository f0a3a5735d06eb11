/*
 * Builds JSON text whose members stay in insertion order, and reads stored JSON values leniently.
 * On the writing side each value becomes compact text the moment it is added, so a nested object
 * or list is already a finished string and the outer one only joins the pieces. On the reading
 * side the functions for numbers, lists and objects test for absence first, which yields a
 * default, and for type second, where a mismatch ends in a DataFormatError from wrongType.
 */
#include "record_json.h"

#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// The brackets of the wrapping array are cut off again, so the text a goes through ["a"] and comes
// back as "a" with its quotes.
QByteArray compact(const QJsonValue &value)
{
    // A one-element array serialises a value of any type exactly as QJsonDocument would.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Keys pass through compact too, which quotes and escapes them. Values arrive as finished JSON
// text and must not be encoded a second time.
QByteArray joinMembers(const QList<std::pair<QString, QByteArray>> &members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += compact(members[i].first);
        out += ':';
        out += members[i].second;
    }
    out += '}';
    return out;
}

[[noreturn]] void wrongType(const QString &where, const char *expected)
{
    throw DataFormatError(
        QStringLiteral("%1: stored value is not %2").arg(where, QLatin1String(expected)));
}

} // namespace

// No search for an existing key is made: a key inserted twice appears twice in the text.
OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    m_members.append({key, compact(value)});
    return *this;
}

// Takes a snapshot, so members added to the nested object afterwards do not show up here.
OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value)
{
    m_members.append({key, value.toJson()});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonArray &value)
{
    m_members.append({key, value.toJson()});
    return *this;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    for (const auto &member : m_members)
        out.append(member.first);
    return out;
}

QByteArray OrderedJsonObject::toJson() const
{
    return joinMembers(m_members);
}

// Members are held only as text, so the object is obtained by parsing that text again.
QJsonObject OrderedJsonObject::toObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

OrderedJsonArray &OrderedJsonArray::append(const QJsonValue &value)
{
    m_elements.append(compact(value));
    return *this;
}

OrderedJsonArray &OrderedJsonArray::append(const OrderedJsonObject &value)
{
    m_elements.append(value.toJson());
    return *this;
}

QByteArray OrderedJsonArray::toJson() const
{
    return '[' + m_elements.join(',') + ']';
}

QJsonArray OrderedJsonArray::toArray() const
{
    return QJsonDocument::fromJson(toJson()).array();
}

namespace RecordJson {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString text(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Below 1e15 a double holds whole numbers exactly and the cast to qint64 fits. 3.0 gives
        // "3", while 2.5 and larger numbers take the shortest form that reads back as the same
        // double.
        const double d = value.toDouble();
        // Whole numbers print without a fraction, as JSON writes them.
        if (d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
    case QJsonValue::Array:
        return QString::fromUtf8(compact(value));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return fallback;
}

QString plainText(const QJsonValue &value, const QString &fallback)
{
    return value.isObject() || value.isArray() ? fallback : text(value, fallback);
}

// An empty text under the newer key still counts as present and wins over the older key.
QJsonValue newerOrOlder(const QJsonObject &object, const QString &newer, const QString &older)
{
    const QJsonValue value = object.value(newer);
    return isAbsent(value) ? object.value(older) : value;
}

int truncatedInt(const QJsonValue &value, int fallback, const QString &where)
{
    if (isAbsent(value))
        return fallback;
    // Numeric text is refused as well: "5" throws, while -2.7 becomes -2 and 3e9 becomes
    // 2147483647.
    if (!value.isDouble())
        wrongType(where, "a number");
    // Held to the int range first: converting an out-of-range double is undefined.
    const double d = std::trunc(value.toDouble());
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(d);
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

// One bad element rejects the whole list, so the caller gets every element or an exception, not a
// shortened list.
QList<QJsonObject> objectList(const QJsonValue &value, const QString &where)
{
    QList<QJsonObject> out;
    if (isAbsent(value))
        return out;
    if (!value.isArray())
        wrongType(where, "a list");
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            wrongType(where, "a list of objects");
        out.append(element.toObject());
    }
    return out;
}

QJsonObject object(const QJsonValue &value, const QString &where)
{
    if (isAbsent(value))
        return {};
    if (!value.isObject())
        wrongType(where, "an object");
    return value.toObject();
}

} // namespace RecordJson
