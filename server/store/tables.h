#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RowStore;

/// How a column's values are stored and shown.
enum class ColumnType
{
    Text,
    Integer,
    Boolean,
    Json,
    Timestamp
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    bool generated = false; // filled by the server when a write leaves it out
};

/// A table that the REST layer serves: its columns (only those the database really has), the
/// column that names the owning user, the primary key and any further unique constraints.
struct TableDef
{
    QString name;
    QList<Column> columns;
    QString ownerColumn;
    QString primaryKey;
    QList<QStringList> uniqueColumns = {};

    const Column *column(const QString &name) const;
    QStringList columnNames() const;
    /// Whether an upsert may name these columns as its conflict target: the primary key, or
    /// the columns of a unique constraint in any order.
    bool isConflictTarget(const QStringList &columns) const;
};

/// The served tables, read against the store so that a profiles table without the learning
/// columns is described as it is.
QList<TableDef> servedTables(const RowStore &store);
