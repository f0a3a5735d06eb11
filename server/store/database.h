#pragma once

#include "sql_connection.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

/// The SQLite connection under SqliteStore (WAL mode) and its schema. All statements are
/// prepared with bound values, once per text.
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

    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }

private:
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    QString migrate(bool learningColumns);
    QString applyStep(const QStringList &statements);
    static QStringList schemaVersion1(bool learningColumns);
    static QStringList schemaVersion2();
    static QStringList schemaVersion3();
    QSqlQuery *prepared(const QString &sql, SqlError &error);

    QString m_name;
    QSqlDatabase m_handle;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
};
