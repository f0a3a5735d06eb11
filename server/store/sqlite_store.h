#pragma once

#include "database.h"
#include "sql_store.h"

/// Every store over one SQLite database file: the embedded and stand-alone default.
class SqliteStore : public SqlStore
{
public:
    SqliteStore() : SqlStore(m_db) {}

    /// Opens or creates the file and brings the schema up to date. `learningColumns` decides,
    /// for a new database only, whether `profiles` gets the five learning columns.
    QString open(const QString &path, bool learningColumns)
    {
        return m_db.open(path, learningColumns);
    }

private:
    Database m_db;
};
