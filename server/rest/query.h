#pragma once

#include "store/row_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

/// A REST error in the protocol's shape.
struct RestError
{
    int status = 400;
    QString code;
    QString message;
    QString details;
    QString hint;
};

/// A filter as the query string gives it, its values still text.
struct Filter
{
    ColumnRef ref;
    QString op; // eq, neq, gt, gte, lt, lte, like, ilike, is, in
    bool negated = false;
    QStringList values; // one value, or the list of `in`
};

struct ParsedQuery
{
    QStringList select; // empty: every column
    QList<Filter> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
};

/// Reads the query string of a table request. Every column must be one of the table's, every
/// operator one of the supported ones; anything else is an error in the protocol's terms.
std::variant<ParsedQuery, RestError> parseQuery(const QList<std::pair<QString, QString>> &query,
                                                const TableDef &table);

/// Preferences from the Prefer header.
struct Preferences
{
    QString returning = QStringLiteral("minimal"); // minimal, representation, headers-only
    QString resolution;                            // ignore-duplicates, merge-duplicates
    bool countExact = false;
};

Preferences parsePrefer(const QByteArray &header);
