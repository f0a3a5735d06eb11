#pragma once

#include "transaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

/// Why a statement failed, in terms both engines report.
struct SqlError
{
    enum class Kind
    {
        None,
        Duplicate,
        MissingValue,
        Other
    };
    Kind kind = Kind::None;
    QString state;      // the SQLSTATE on PostgreSQL, the result code on SQLite
    QString constraint; // Duplicate: the violated constraint, as PostgreSQL would name it
    QString column;     // MissingValue: the column left empty
    QString message;
    QString detail;

    bool isValid() const { return kind != Kind::None; }
};

/// A finished statement: every row it returned, or why it failed.
struct SqlResult
{
    QStringList columns;
    QList<QVariantList> rows;
    SqlError error;

    bool ok() const { return !error.isValid(); }
    /// First column of the first row, or nothing.
    std::optional<QVariant> scalar() const
    {
        if (!ok() || rows.isEmpty() || rows.first().isEmpty())
            return std::nullopt;
        return rows.first().first();
    }
};

enum class SqlDialect
{
    Sqlite,
    Postgres
};

/// One connection to a store's database. Statements take "?" placeholders with bound values
/// and stay prepared on the connection, so a statement's text is parsed once.
class SqlConnection : public Transactional
{
public:
    virtual SqlDialect dialect() const = 0;
    virtual SqlResult exec(const QString &sql, const QVariantList &binds = {}) = 0;
    /// Column names of a table as the database has them.
    virtual QStringList columnsOf(const QString &table) = 0;

protected:
    ~SqlConnection() = default;

private:
    // The store over the connection makes its own calls one change.
    friend class SqlStore;
    bool begin() override = 0;
    bool commit() override = 0;
    bool rollback() override = 0;
};
