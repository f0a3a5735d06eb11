#pragma once

#include "sql_connection.h"

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

/// The SQLite connection under SqliteStore (WAL mode) and its schema, on SQLite's own API. All
/// statements are prepared with bound values, once per text, and kept on the connection.
class Database : public SqlConnection
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    /// Opens or creates the file and brings the schema up to date. `learningColumns` decides,
    /// for a new database only, whether `profiles` gets the five learning columns.
    QString open(const QString &path, bool learningColumns);
    void close();

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    SqlResult exec(const QString &sql, const QVariantList &binds = {}) override;
    QStringList columnsOf(const QString &table) override;

private:
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    QString migrate(bool learningColumns);
    QString applyStep(const QStringList &statements);
    static QStringList schemaVersion1(bool learningColumns);
    static QStringList schemaVersion2();
    static QStringList schemaVersion3();
    struct Statement
    {
        sqlite3_stmt *handle = nullptr;
        QStringList columns; // named once, when prepared
    };
    const Statement *prepared(const QString &sql, SqlError &error);
    SqlError lastError() const;
    bool simple(const char *sql);

    sqlite3 *m_db = nullptr;
    QHash<QString, Statement> m_statements;
};
