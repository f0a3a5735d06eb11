#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

/// The backend's SQLite database (WAL mode). All statements are prepared with bound values.
class Database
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

    bool transaction();
    bool commit();
    bool rollback();

    /// Column names of a table as the database has them.
    QStringList columnsOf(const QString &table) const;

    QSqlDatabase handle() const { return QSqlDatabase::database(m_name); }

    /// Present time in UTC as stored (ISO 8601 with milliseconds and "+00:00").
    static QString now();
    static QString timestamp(const QDateTime &when);

private:
    QString migrate(bool learningColumns);
    QString applyStep(const QStringList &statements);
    static QStringList schemaVersion1(bool learningColumns);
    static QStringList schemaVersion2();
    QString m_name;
};
