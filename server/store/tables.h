#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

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
/// column that names the owning user and the primary key.
struct TableDef
{
    QString name;
    QList<Column> columns;
    QString ownerColumn;
    QString primaryKey;

    const Column *column(const QString &name) const;
    QStringList columnNames() const;
};

/// The served tables, read against the database so that a profiles table without the learning
/// columns is described as it is.
QList<TableDef> servedTables(const Database &db);
