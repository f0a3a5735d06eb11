#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <stdexcept>
#include <utility>

/// Columns of a table row in a fixed order. QJsonObject sorts its keys, so rows that are written
/// column by column in a given order are kept as a list of pairs.
using ColumnMap = QList<std::pair<QString, QJsonValue>>;

QJsonObject toJsonObject(const ColumnMap &columns);

/// The row as a compact JSON object text with the columns in their order.
QByteArray toJsonBytes(const ColumnMap &columns);

/// A stored value of the wrong type: the stored data is broken, not the reader.
class DataFormatError : public std::runtime_error
{
public:
    explicit DataFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
