#pragma once

#include "pg_connection.h"
#include "sql_store.h"

/// Every store over one PostgreSQL database, which several backend instances may share.
class PgStore : public SqlStore
{
public:
    PgStore() : SqlStore(m_pg) {}

    /// Connects and brings the schema up to date, once for all instances starting together.
    /// `learningColumns` decides, for a new database only, whether `profiles` gets the five
    /// learning columns.
    PgConnection::Failure open(const QString &url, const QString &password, bool learningColumns,
                               QString *error);

private:
    QString migrate(bool learningColumns);

    PgConnection m_pg;
};
