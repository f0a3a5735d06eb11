#pragma once

#include "transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

/// The SQLite connection under SqliteStore (WAL mode) and its schema. All statements are
/// prepared with bound values.
class Database : public Transactional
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

    /// Runs a statement; on failure the query's lastError() says why.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {}) const;
    /// First column of the first row, or nothing.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &binds = {}) const;

    /// Column names of a table as the database has them.
    QStringList columnsOf(const QString &table) const;

    QSqlDatabase handle() const { return QSqlDatabase::database(m_name); }

private:
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    QString migrate(bool learningColumns);
    QString applyStep(const QStringList &statements);
    static QStringList schemaVersion1(bool learningColumns);
    static QStringList schemaVersion2();
    QString m_name;
};
