#pragma once

#include "tables.h"
#include "transaction.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <utility>

/// A column, or a key inside a JSON column ("data->>topic").
struct ColumnRef
{
    QString column;
    QString jsonKey; // empty: the column itself
};

struct OrderTerm
{
    ColumnRef ref;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

/// A filter with its values in stored form. A JSON key compares as text; `is` keeps its word
/// (null, unknown, true, false) and `like`/`ilike` their pattern with "*" or "%" as wildcard.
struct RowFilter
{
    ColumnRef ref;
    QString op; // eq, neq, gt, gte, lt, lte, like, ilike, is, in
    bool negated = false;
    QVariantList values; // one value, or the list of `in`
};

struct RowQuery
{
    QList<RowFilter> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

/// Why a write was refused, in terms any engine can report.
struct RowFailure
{
    enum class Kind
    {
        Duplicate,
        MissingValue,
        Other
    };
    Kind kind = Kind::Other;
    QString column;     // MissingValue: the column left empty
    QString detail;     // Duplicate: the database's own words
    QString constraint; // Duplicate: the violated constraint
};

/// Rows by column name, values in stored form.
using Row = QVariantMap;
using ColumnValues = QList<std::pair<QString, QVariant>>;

struct RowResult
{
    QList<Row> rows;
    std::optional<RowFailure> failure;
};

/// The served tables' rows. Reads and changes see only the rows of `owner`; a Transaction over
/// the store makes several calls one change.
class RowStore : public Transactional
{
public:
    enum class OnConflict
    {
        Fail,
        Ignore,
        Merge
    };

    /// Column names of a table as the database has them.
    virtual QStringList columnsOf(const QString &table) const = 0;
    virtual RowResult select(const TableDef &table, const QString &owner,
                             const RowQuery &query) const = 0;
    virtual qint64 count(const TableDef &table, const QString &owner,
                         const QList<RowFilter> &filters) const = 0;
    /// One row; a conflict on `conflictColumns` fails, is skipped, or updates the existing row
    /// when it belongs to `owner`. Answers the row as written (none when skipped).
    virtual RowResult insert(const TableDef &table, const QString &owner,
                             const ColumnValues &values, const QStringList &conflictColumns,
                             OnConflict onConflict) = 0;
    virtual RowResult update(const TableDef &table, const QString &owner,
                             const QList<RowFilter> &filters, const ColumnValues &values) = 0;
    virtual RowResult remove(const TableDef &table, const QString &owner,
                             const QList<RowFilter> &filters) = 0;

    struct DeviceTouch
    {
        QString id; // used when the installation is new
        QString userId;
        QString installId;
        QString label;
        QString platform;
        QString appVersion;
        QString now;
    };
    /// touch_device: creates or refreshes the user's row of that installation. Answers whether
    /// the device was revoked, or nothing when the write failed.
    virtual std::optional<bool> touchDevice(const DeviceTouch &touch) = 0;

protected:
    ~RowStore() = default;
};
