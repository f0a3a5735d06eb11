/*
 * Turns the query string of a table request into a ParsedQuery, and the Prefer header into
 * Preferences. parseQuery walks the parameters in order: a few names have a fixed meaning, and any
 * other name is taken as a column to filter on. Columns in filters and order terms go through
 * columnRef, which checks them against the table, and the lists of "in" go through inList. The
 * first error ends the parse and is returned in place of the result.
 */
#include "query.h"

#include <QRegularExpression>

namespace {

const QStringList kReserved = {QStringLiteral("select"),      QStringLiteral("order"),
                               QStringLiteral("limit"),       QStringLiteral("offset"),
                               QStringLiteral("on_conflict"), QStringLiteral("columns")};

const QStringList kOperators = {
    QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"),   QStringLiteral("gte"),
    QStringLiteral("lt"), QStringLiteral("lte"), QStringLiteral("like"), QStringLiteral("ilike"),
    QStringLiteral("is"), QStringLiteral("in")};

RestError parseError(const QString &message, const QString &details = {})
{
    return {400, QStringLiteral("PGRST100"), message, details, {}};
}

RestError missingColumn(const TableDef &table, const QString &column)
{
    return {400,
            QStringLiteral("42703"),
            QStringLiteral("column %1.%2 does not exist").arg(table.name, column),
            {},
            {}};
}

// "col", "col->>key" or "col->key"; the key is any text without quotes.
std::variant<ColumnRef, RestError> columnRef(const QString &text, const TableDef &table)
{
    ColumnRef ref;
    // For data->>name the arrow is at 4 and the key starts at 6, or at 7 once the second ">" is
    // skipped. Both arrow forms end in the same ColumnRef.
    qsizetype arrow = text.indexOf(QLatin1String("->"));
    if (arrow < 0) {
        ref.column = text.trimmed();
    } else {
        ref.column = text.left(arrow).trimmed();
        qsizetype keyStart = arrow + 2;
        if (text.mid(keyStart, 1) == QLatin1String(">"))
            ++keyStart;
        ref.jsonKey = text.mid(keyStart).trimmed();
        // The key is free text that no table definition can confirm, so quotes are refused here. A
        // second arrow is refused too: a->b->c would leave "b->c" as the key, and only one level
        // is supported.
        if (ref.jsonKey.isEmpty() || ref.jsonKey.contains(QLatin1Char('"')) ||
            ref.jsonKey.contains(QLatin1String("->")))
            return parseError(QStringLiteral("failed to parse json path"), text);
    }
    // From here on the column name is known to be one of the table's; the lookup is exact, after
    // trimming.
    const Column *column = table.column(ref.column);
    if (!column)
        return missingColumn(table, ref.column);
    if (!ref.jsonKey.isEmpty() && column->type != ColumnType::Json)
        return RestError{400,
                         QStringLiteral("42883"),
                         QStringLiteral("operator does not exist: %1 ->> unknown").arg(ref.column),
                         {},
                         {}};
    return ref;
}

// The items of in.(a,"b,c",d).
std::optional<QStringList> inList(const QString &text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringList items;
    QString current;
    bool quoted = false;
    // Remembers that the current item had quotes, even after they closed, so that its spaces are
    // kept when it is stored. Unquoted items are trimmed.
    bool wasQuoted = false;
    const QString inner = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (quoted) {
            // A backslash inside quotes takes the next character as it is, so \" does not end the
            // item.
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current += inner[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            items.append(wasQuoted ? current : current.trimmed());
            current.clear();
            // The next item starts unquoted; otherwise it would escape trimming because of its
            // neighbour.
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // A quote left open makes the whole list invalid, and parseQuery answers with an error.
    if (quoted)
        return std::nullopt;
    // The last item has no comma after it and is added here. "()" gives an empty list, while
    // "(a,)" gives "a" and an empty string.
    if (!inner.isEmpty())
        items.append(wasQuoted ? current : current.trimmed());
    return items;
}

} // namespace

std::variant<ParsedQuery, RestError> parseQuery(const QList<std::pair<QString, QString>> &query,
                                                const TableDef &table)
{
    ParsedQuery out;
    for (const auto &[key, value] : query) {
        if (key == QLatin1String("select")) {
            // Empty parts are skipped, so "select=" adds nothing and leaves the list empty, which
            // stands for every column.
            for (const QString &raw : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString item = raw.trimmed();
                if (item == QLatin1String("*")) {
                    // Starts over with the full list, so that "id,*" does not name id twice; names
                    // after the star are dropped by the contains check below.
                    out.select.clear();
                    out.select.append(table.columnNames());
                    continue;
                }
                // Static, so the pattern is compiled once. It also refuses JSON paths, which
                // filters and order terms do accept.
                static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                if (!plain.match(item).hasMatch())
                    return parseError(
                        QStringLiteral("failed to parse select parameter (%1)").arg(value),
                        QStringLiteral("only plain column names are supported"));
                if (!table.column(item))
                    return missingColumn(table, item);
                if (!out.select.contains(item))
                    out.select.append(item);
            }
        } else if (key == QLatin1String("order")) {
            for (const QString &raw : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // "name.desc.nullslast" splits into name, desc and nullslast; takeFirst removes
                // the column and leaves the modifiers.
                QStringList parts = raw.trimmed().split(QLatin1Char('.'));
                const auto ref = columnRef(parts.takeFirst(), table);
                if (std::holds_alternative<RestError>(ref))
                    return std::get<RestError>(ref);
                // Ascending unless told otherwise. nullsFirst stays unset when no modifier
                // mentions nulls, which differs from an explicit false. If modifiers contradict
                // each other, the last one counts.
                OrderTerm term{std::get<ColumnRef>(ref), false, std::nullopt};
                for (const QString &modifier : parts) {
                    if (modifier == QLatin1String("desc"))
                        term.descending = true;
                    else if (modifier == QLatin1String("asc"))
                        term.descending = false;
                    else if (modifier == QLatin1String("nullsfirst"))
                        term.nullsFirst = true;
                    else if (modifier == QLatin1String("nullslast"))
                        term.nullsFirst = false;
                    else
                        return parseError(QStringLiteral("failed to parse order (%1)").arg(value));
                }
                out.order.append(term);
            }
        } else if (key == QLatin1String("limit") || key == QLatin1String("offset")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // ok is false for empty text, for anything that is not a number and for values beyond
            // 64 bits. A repeated limit or offset replaces the earlier one.
            if (!ok || n < 0)
                return parseError(QStringLiteral("failed to parse %1 (%2)").arg(key, value));
            (key == QLatin1String("limit") ? out.limit : out.offset) = n;
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString &column : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!table.column(column.trimmed()))
                    return missingColumn(table, column.trimmed());
                out.onConflict.append(column.trimmed());
            }
        } else if (kReserved.contains(key)) {
            // Of the reserved names only "columns" gets this far, the others having branches
            // above. It is ignored; without this branch it would be looked up as a column to
            // filter on.
            continue;
        } else {
            const auto ref = columnRef(key, table);
            if (std::holds_alternative<RestError>(ref))
                return std::get<RestError>(ref);
            Filter filter;
            filter.ref = std::get<ColumnRef>(ref);
            QString rest = value;
            if (rest.startsWith(QLatin1String("not."))) {
                filter.negated = true;
                // Drops the four characters of "not.", so "not.eq.5" goes on as "eq.5" with
                // negated set.
                rest = rest.mid(4);
            }
            // Only the first dot separates operator and operand: "eq.1.5" means eq with "1.5".
            // Without a dot there is no operand, and the filter is refused.
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            filter.op = dot < 0 ? rest : rest.left(dot);
            if (dot < 0 || !kOperators.contains(filter.op))
                return parseError(QStringLiteral("failed to parse filter (%1)").arg(value),
                                  QStringLiteral("unknown or unsupported operator"));
            const QString operand = rest.mid(dot + 1);
            if (filter.op == QLatin1String("in")) {
                const auto items = inList(operand);
                if (!items)
                    return parseError(QStringLiteral("failed to parse filter (%1)").arg(value));
                filter.values = *items;
            } else if (filter.op == QLatin1String("is")) {
                // Lowered first, so "is.NULL" is accepted and stored as "null".
                const QString v = operand.toLower();
                if (v != QLatin1String("null") && v != QLatin1String("true") &&
                    v != QLatin1String("false") && v != QLatin1String("unknown"))
                    return parseError(QStringLiteral("failed to parse filter (%1)").arg(value));
                filter.values = {v};
            } else {
                filter.values = {operand};
            }
            // Filters add up, even on one column: age=gte.18&age=lt.65 yields two.
            out.filters.append(filter);
        }
    }
    return out;
}

Preferences parsePrefer(const QByteArray &header)
{
    Preferences p;
    // Items are split at commas and trimmed, so "return=representation, count=exact" sets both
    // fields. Unknown items are passed over, and fields not mentioned keep their defaults. All
    // three count forms set countExact.
    for (const QByteArray &raw : header.split(',')) {
        const QByteArray item = raw.trimmed();
        if (item.startsWith("return="))
            p.returning = QString::fromLatin1(item.mid(7));
        else if (item.startsWith("resolution="))
            p.resolution = QString::fromLatin1(item.mid(11));
        else if (item == "count=exact" || item == "count=planned" || item == "count=estimated")
            p.countExact = true;
    }
    return p;
}
