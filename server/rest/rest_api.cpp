/*
 * Serves tables over REST in the manner of PostgREST: a method, path, query and body become store
 * calls, and the rows or failures that come back become JSON. RestApi::handle is the way in; it
 * refuses a bad token first, then text that cannot be kept, and only then picks the procedure call
 * or one of the four table methods. Values pass through storedValue on the way in and shownValue
 * on the way out. Table writes happen inside a Transaction whose commit comes after the checks
 * that can still turn the answer into an error. Helpers hand problems back as RestError, which
 * restError turns into the response.
 */
#include "rest_api.h"

#include "crypto.h"
#include "http/text_check.h"
#include "store/stored_time.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Looked for as a substring of the Accept header, so it is also found in a list of media types or
// with parameters after it.
const QByteArray kSingleObject = "application/vnd.pgrst.object+json";

// Uses the two-argument form of arg, which fills both places in one pass; a "%1" inside the
// caller's value is therefore shown as it is and not replaced.
RestError typeError(const QString &type, const QString &value)
{
    return {400,
            QStringLiteral("22P02"),
            QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(type, value),
            {},
            {}};
}

// A filter or body value in the column's stored form.
std::variant<QVariant, RestError> storedValue(const Column &column, const QJsonValue &value)
{
    // Null passes for every column type. Whether the column may hold it is left to the store,
    // whose MissingValue failure rowError translates.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    // Values come from JSON bodies with their own types, but from storedFilters always as strings.
    // That is why the integer and boolean cases also read text.
    switch (column.type) {
    case ColumnType::Text:
        if (value.isString())
            return value.toString();
        // A scalar of another type is accepted as its text: true is kept as "true" and 5 as "5".
        if (value.isDouble() || value.isBool())
            return value.toVariant().toString();
        // Only objects and arrays are left here. QJsonDocument takes no bare value at the top
        // level, hence the array around it.
        return typeError(
            QStringLiteral("text"),
            QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)));
    case ColumnType::Integer: {
        if (value.isDouble()) {
            const double d = value.toDouble();
            // Whole numbers only: 3.0 is stored as 3 and 3.5 is refused. The bound lies just under
            // 2^63 (about 9.22e18), since casting a larger double to qint64 would be undefined.
            if (d == std::floor(d) && std::abs(d) < 9.2e18)
                return qint64(d);
            return typeError(QStringLiteral("bigint"), QString::number(d));
        }
        bool ok = false;
        // Text may have spaces around it but must be a plain integer: " 42 " gives 42, "4.0" is
        // refused. For a value that is not a string, toString() is empty and ok stays false.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (value.isString() && ok)
            return n;
        return typeError(QStringLiteral("bigint"), value.toVariant().toString());
    }
    case ColumnType::Boolean: {
        // Booleans are stored as the integers 1 and 0, which shownValue and rowsJson read back by
        // comparing with 0.
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        const QString s = value.toString().trimmed().toLower();
        // Case does not matter, so "TRUE" and "t" both give 1. A JSON number is not a string and
        // reads as empty text here, so 1 without quotes is refused while "1" is accepted.
        if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1"))
            return 1;
        if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("0"))
            return 0;
        return typeError(QStringLiteral("boolean"), value.toVariant().toString());
    }
    case ColumnType::Json:
        if (value.isObject())
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        {
            // Scalars are kept as JSON text too.
            const QByteArray wrapped =
                QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            // Cuts the brackets of the wrapping array off again: the string a becomes ["a"] and
            // then "a" with its quotes, and 5 becomes [5] and then 5. A filter value on a JSON
            // column takes this path too, as it arrives as a string.
            return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
        }
    case ColumnType::Timestamp: {
        // A value that is not a string reads as empty text, which is no valid date, so numbers are
        // refused as well. The error has its own code, 22007, instead of the one typeError gives.
        const QDateTime when = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!value.isString() || !when.isValid())
            return RestError{400,
                             QStringLiteral("22007"),
                             QStringLiteral("invalid input syntax for type timestamp with time "
                                            "zone: \"%1\"")
                                 .arg(value.toVariant().toString()),
                             {},
                             {}};
        return StoredTime::of(when);
    }
    }
    // Reached only if the column type is none of the cases above, each of which returns.
    return QVariant();
}

// The way back from storedValue: the column type, not the type the store hands over, decides which
// JSON type the client sees.
QJsonValue shownValue(const Column &column, const QVariant &stored)
{
    // Has to come before the switch, because toLongLong() on a null gives 0 and the client would
    // see 0 or false instead of null.
    if (stored.isNull())
        return QJsonValue::Null;
    switch (column.type) {
    case ColumnType::Integer:
        return stored.toLongLong();
    case ColumnType::Boolean:
        return stored.toLongLong() != 0;
    case ColumnType::Json: {
        const QByteArray text = stored.toString().toUtf8();
        // The brackets let a stored scalar parse as well, since they make the text an array whose
        // first element is the value. Text that does not parse, or is empty, is shown as null.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
        return doc.isArray() && !doc.array().isEmpty() ? doc.array().first() : QJsonValue();
    }
    case ColumnType::Text:
    case ColumnType::Timestamp:
        break;
    }
    return stored.toString();
}

// The filters with their values in stored form; a JSON key compares as text, and the words of
// `is` and the patterns of `like` and `ilike` are kept as written.
std::variant<QList<RowFilter>, RestError> storedFilters(const TableDef &t,
                                                        const QList<Filter> &filters)
{
    QList<RowFilter> out;
    for (const Filter &f : filters) {
        // Converting these would refuse valid requests: on an integer column, the word null after
        // `is` or a pattern with wildcards is no bigint.
        const bool verbatim = !f.ref.jsonKey.isEmpty() || f.op == QLatin1String("is") ||
                              f.op == QLatin1String("like") || f.op == QLatin1String("ilike");
        RowFilter stored{f.ref, f.op, f.negated, {}};
        for (const QString &text : f.values) {
            if (verbatim) {
                stored.values << text;
                continue;
            }
            // The column is dereferenced unchecked, so filters must already be known to name
            // columns of this table.
            const auto converted = storedValue(*t.column(f.ref.column), QJsonValue(text));
            // The first value that does not convert ends the whole call; no partial list of
            // filters is handed back.
            if (std::holds_alternative<RestError>(converted))
                return std::get<RestError>(converted);
            stored.values << std::get<QVariant>(converted);
        }
        out << stored;
    }
    return out;
}

// Rows can only be seen by their owner; a caller without a user sees none.
QString ownerOf(const Identity &id)
{
    // The placeholder is passed to the store like any owner id, so read, update and remove need no
    // separate branch for a caller without a user: they run as usual and match nothing.
    return id.isUser() ? id.userId : QStringLiteral("\x01no user");
}

// Puts a store failure into PostgreSQL's error codes, which clients can tell apart: 23505 for a
// duplicate, 23502 for a missing value.
RestError rowError(const RowFailure &failure, const TableDef &t)
{
    switch (failure.kind) {
    case RowFailure::Kind::Duplicate:
        // When the store names no constraint, the primary key is assumed under PostgreSQL's
        // default name: for a table called items that is items_pkey.
        return {409,
                QStringLiteral("23505"),
                QStringLiteral("duplicate key value violates unique constraint \"%1\"")
                    .arg(failure.constraint.isEmpty() ? t.name + QStringLiteral("_pkey")
                                                      : failure.constraint),
                failure.detail,
                {}};
    case RowFailure::Kind::MissingValue:
        return {400,
                QStringLiteral("23502"),
                QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null "
                               "constraint")
                    .arg(failure.column, t.name),
                {},
                {}};
    case RowFailure::Kind::Other:
        break;
    }
    // Anything else is answered with a fixed text; the failure's own detail is not passed to the
    // client.
    return {500, QStringLiteral("XX000"), QStringLiteral("internal database error"), {}, {}};
}

// The status tells the client whether signing in could help: 401 without a user, 403 for a user
// who is known but may not write this row.
RestError rlsViolation(const TableDef &t, const Identity &id)
{
    return {
        id.isUser() ? 403 : 401,
        QStringLiteral("42501"),
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(t.name),
        {},
        {}};
}

// Accepts an object or an array at the top level; an empty body or a bare scalar is an error.
// Callers that want only an object check that themselves.
std::variant<QJsonValue, RestError> bodyJson(const Request &r)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
    if (error.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray()))
        return RestError{
            400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    if (doc.isObject())
        return QJsonValue(doc.object());
    return QJsonValue(doc.array());
}

Response restError(const RestError &e)
{
    // All four keys are present in each error body; empty details or hint become JSON null rather
    // than an empty string.
    return Response::json(
        e.status,
        QJsonObject{
            {QStringLiteral("code"), e.code},
            {QStringLiteral("message"), e.message},
            {QStringLiteral("details"), e.details.isEmpty() ? QJsonValue() : QJsonValue(e.details)},
            {QStringLiteral("hint"), e.hint.isEmpty() ? QJsonValue() : QJsonValue(e.hint)}});
}

// Rows as JSON, limited to `select` (all columns when empty).
QJsonArray shownRows(const QList<Row> &rows, const TableDef &t, const QStringList &select)
{
    QJsonArray out;
    const QStringList columns = select.isEmpty() ? t.columnNames() : select;
    for (const Row &stored : rows) {
        QJsonObject row;
        for (const QString &name : columns) {
            const Column *column = t.column(name);
            // Names the table does not have, and columns the store left out of the row, are
            // skipped without an error. A column that is present but null still appears, as null.
            if (column && stored.contains(name))
                row.insert(column->name, shownValue(*column, stored.value(name)));
        }
        out.append(row);
    }
    return out;
}

// Appends the text as a quoted JSON string, escaping only what JSON requires: quotes, backslashes
// and control characters.
void appendJsonText(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the unsigned copy keeps the bytes of multi-byte UTF-8 characters out of the
        // escape branch.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            }
        } else {
            // UTF-8 sequences are copied byte by byte and so come out unchanged.
            out += c;
        }
    }
    out += '"';
}

// The rows as a JSON array, written straight to bytes: what shownRows gives, keys in the same
// (sorted) order, without a JSON object per row on the way.
QByteArray rowsJson(const QList<Row> &rows, const TableDef &t, const QStringList &select)
{
    // The columns are resolved once for all rows. Unknown names are dropped, and repeated ones
    // too, because a QJsonObject would hold such a key only once.
    QList<const Column *> columns;
    for (const QString &name : select.isEmpty() ? t.columnNames() : select) {
        if (const Column *c = t.column(name); c && !columns.contains(c))
            columns.append(c);
    }
    // QJsonObject keeps its keys sorted by name, so sorting here is what keeps the output equal to
    // that of shownRows.
    std::sort(columns.begin(), columns.end(),
              [](const Column *a, const Column *b) { return a->name < b->name; });
    QByteArray out;
    // Only a guess at the size, to avoid regrowing the buffer: 10 rows reserve 2624 bytes. Longer
    // rows still fit, as the array grows when needed.
    out.reserve(64 + rows.size() * 256);
    out += '[';
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row &stored = rows.at(r);
        out += r ? ",{" : "{";
        // Kept as a flag and not taken from the column's position, since the leading columns may
        // be absent from this row and no comma may then come first.
        bool first = true;
        for (const Column *column : std::as_const(columns)) {
            const auto it = stored.constFind(column->name);
            if (it == stored.cend())
                continue;
            if (!first)
                out += ',';
            first = false;
            appendJsonText(out, column->name);
            out += ':';
            const QVariant &v = it.value();
            if (v.isNull()) {
                out += "null";
                continue;
            }
            switch (column->type) {
            case ColumnType::Integer:
                out += QByteArray::number(v.toLongLong());
                break;
            case ColumnType::Boolean:
                out += v.toLongLong() != 0 ? "true" : "false";
                break;
            case ColumnType::Json: {
                // Parsed and written anew instead of copying the stored text, so that text which
                // is not valid JSON comes out as null and cannot break the array around it.
                const QJsonValue value = shownValue(*column, v);
                if (value.isObject())
                    out += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
                else if (value.isArray())
                    out += QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
                else {
                    // The same wrapping as in storedValue, for strings, numbers, booleans and
                    // null.
                    const QByteArray wrapped =
                        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
                    out += wrapped.mid(1, wrapped.size() - 2);
                }
                break;
            }
            case ColumnType::Text:
            case ColumnType::Timestamp:
                appendJsonText(out, v.toString());
                break;
            }
        }
        out += '}';
    }
    out += ']';
    return out;
}

// Answers the rows, honouring Accept (single object) and Content-Range.
Response answerRows(const Request &r, int status, const QJsonArray &rows, const QString &range)
{
    Response response;
    if (r.header("accept").contains(kSingleObject)) {
        // Exactly one row will do: none and two are both answered with 406. Methods that write
        // rely on this by leaving before their commit.
        if (rows.size() != 1)
            return restError(
                {406,
                 QStringLiteral("PGRST116"),
                 QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                 QStringLiteral("The result contains %1 rows").arg(rows.size()),
                 {}});
        response = Response::json(status, QJsonDocument(rows.first().toObject()));
        // Overwrites the value of the first header, so this depends on Response::json putting the
        // content type first.
        response.headers.first().second = kSingleObject + "; charset=utf-8";
    } else {
        response = Response::json(status, QJsonDocument(rows));
    }
    // An empty range means that no Content-Range header is sent, which is what remove asks for.
    if (!range.isEmpty())
        response.withHeader("Content-Range", range.toLatin1());
    return response;
}

} // namespace

// The table definitions are fetched once, here, and kept for the life of the object.
RestApi::RestApi(RowStore &store) : m_store(store), m_tables(servedTables(store)) {}

// The name must match exactly, including case. The pointer leads into m_tables and stays valid as
// long as that list is not changed; null means there is no such table.
const TableDef *RestApi::table(const QString &name) const
{
    for (const TableDef &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

Response RestApi::handle(const Request &r, const QString &path, const Identity &id)
{
    // Comes before any look at the path, so an invalid token gets 401 even for a table that does
    // not exist. A caller with no user but a valid identity goes on.
    if (id.kind == Identity::Kind::Invalid) {
        const bool expired = id.failure == Identity::Failure::Expired;
        const QString message = expired ? QStringLiteral("JWT expired")
                                : id.failure == Identity::Failure::SessionEnded
                                    ? QStringLiteral("JWT session has ended")
                                    : QStringLiteral("JWT could not be verified");
        Response response =
            restError({401,
                       expired ? QStringLiteral("PGRST303") : QStringLiteral("PGRST301"),
                       message,
                       {},
                       {}});
        response.withHeader("WWW-Authenticate",
                            "Bearer error=\"invalid_token\", error_description=\"" +
                                message.toLatin1() + "\"");
        return response;
    }
    // Rows keep text exactly as sent; what cannot be kept so is refused, as PostgreSQL does.
    QString textProblem = TextCheck::queryProblem(r.query);
    // The body is examined only when the query has no problem, so one problem is reported at a
    // time. The check stands ahead of the branch to rpc and covers its arguments too.
    if (textProblem.isEmpty())
        textProblem = TextCheck::jsonProblem(r.body);
    if (!textProblem.isEmpty())
        return restError({400,
                          QStringLiteral("22P05"),
                          QStringLiteral("unsupported Unicode escape sequence"),
                          textProblem,
                          {}});
    if (path.startsWith(QLatin1String("/rpc/"))) {
        if (r.method != "POST")
            return restError(
                {405,
                 QStringLiteral("PGRST117"),
                 QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(r.method)),
                 {},
                 {}});
        // Skips the five characters of "/rpc/": "/rpc/touch_device" calls touch_device.
        return rpc(r, path.mid(5), id);
    }
    const QString name = path.mid(1);
    const TableDef *t = table(name);
    if (!t || name.contains(QLatin1Char('/')))
        return restError(
            {404,
             QStringLiteral("PGRST205"),
             QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name),
             {},
             {}});
    const auto parsed = parseQuery(r.query, *t);
    if (std::holds_alternative<RestError>(parsed))
        return restError(std::get<RestError>(parsed));
    // Refers into `parsed`, which lives until the chosen method has returned.
    const ParsedQuery &q = std::get<ParsedQuery>(parsed);
    if (r.method == "GET" || r.method == "HEAD")
        return read(r, *t, q, id);
    if (r.method == "POST")
        return insert(r, *t, q, id);
    if (r.method == "PATCH")
        return update(r, *t, q, id);
    if (r.method == "DELETE")
        return remove(r, *t, q, id);
    return restError(
        {405,
         QStringLiteral("PGRST117"),
         QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(r.method)),
         {},
         {}});
}

Response RestApi::read(const Request &r, const TableDef &t, const ParsedQuery &q,
                       const Identity &id)
{
    const auto filters = storedFilters(t, q.filters);
    if (std::holds_alternative<RestError>(filters))
        return restError(std::get<RestError>(filters));
    const QList<RowFilter> &where = std::get<QList<RowFilter>>(filters);
    // The owner is given to the store next to the filters, so no filter a client writes can widen
    // the result to other people's rows.
    const RowResult found = m_store.select(t, ownerOf(id), {where, q.order, q.limit, q.offset});
    if (found.failure)
        return restError(rowError(*found.failure, t));

    QString total = QStringLiteral("*");
    // The exact count is a second query, made only when the Prefer header asks for it. It takes
    // the filters but not limit and offset, so it counts all matching rows and not just this page.
    if (Preferences p = parsePrefer(r.header("prefer")); p.countExact)
        total = QString::number(m_store.count(t, ownerOf(id), where));
    const qint64 first = q.offset.value_or(0);
    const qsizetype shown = found.rows.size();
    const QString range =
        shown == 0 ? QStringLiteral("*/%1").arg(total)
                   : QStringLiteral("%1-%2/%3").arg(first).arg(first + shown - 1).arg(total);
    Response response;
    // Only the single-object form needs the rows as JSON values; lists take the shorter way
    // through rowsJson.
    if (r.header("accept").contains(kSingleObject)) {
        response = answerRows(r, 200, shownRows(found.rows, t, q.select), range);
    } else {
        response = Response::json(200, rowsJson(found.rows, t, q.select));
        response.withHeader("Content-Range", range.toLatin1());
    }
    // Done last, so HEAD runs the same queries as GET and has the same status and headers set
    // here.
    if (r.method == "HEAD")
        response.body.clear();
    return response;
}

Response RestApi::insert(const Request &r, const TableDef &t, const ParsedQuery &q,
                         const Identity &id)
{
    const auto body = bodyJson(r);
    if (std::holds_alternative<RestError>(body))
        return restError(std::get<RestError>(body));
    QList<QJsonObject> input;
    const QJsonValue value = std::get<QJsonValue>(body);
    // One object is treated as a list of one. An empty array is accepted and goes through with no
    // rows.
    if (value.isObject()) {
        input.append(value.toObject());
    } else {
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isObject())
                return restError({400,
                                  QStringLiteral("PGRST102"),
                                  QStringLiteral("All object keys must match"),
                                  {},
                                  {}});
            input.append(item.toObject());
        }
    }
    // Without a user there is no owner to give the rows, so this stops before a transaction is
    // opened. A malformed body has already been reported by then.
    if (!id.isUser())
        return restError(rlsViolation(t, id));

    const Preferences prefer = parsePrefer(r.header("prefer"));
    const QStringList conflict = q.onConflict.isEmpty() ? QStringList{t.primaryKey} : q.onConflict;
    // The conflict target matters only when a resolution was asked for; without one, a duplicate
    // simply fails and is reported by rowError.
    if (!prefer.resolution.isEmpty() && !t.isConflictTarget(conflict))
        return restError({400,
                          QStringLiteral("42P10"),
                          QStringLiteral("there is no unique or exclusion constraint matching the "
                                         "ON CONFLICT target"),
                          {},
                          {}});
    const RowStore::OnConflict onConflict =
        prefer.resolution == QLatin1String("ignore-duplicates")  ? RowStore::OnConflict::Ignore
        : prefer.resolution == QLatin1String("merge-duplicates") ? RowStore::OnConflict::Merge
                                                                 : RowStore::OnConflict::Fail;

    // All rows or none.
    Transaction transaction(m_store);
    // Gathers the written rows of all inputs. Any return from here to the commit gives up the rows
    // already inserted, so a fault in the third row also undoes the first two.
    QJsonArray inserted;
    // A copy on purpose: the owner and the generated values are added to it below.
    for (QJsonObject row : std::as_const(input)) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            // All keys are checked before any is used, because the conversion further down
            // dereferences the column it looks up.
            if (!t.column(it.key()))
                return restError({400,
                                  QStringLiteral("PGRST204"),
                                  QStringLiteral("Could not find the '%1' column of '%2' in the "
                                                 "schema cache")
                                      .arg(it.key(), t.name),
                                  {},
                                  {}});
        }
        // A missing owner is filled in with the caller. One that was sent must equal the caller's
        // id; null reads as empty text and is refused rather than filled in.
        const QJsonValue owner = row.value(t.ownerColumn);
        if (owner.isUndefined())
            row.insert(t.ownerColumn, id.userId);
        else if (owner.toString() != id.userId)
            return restError(rlsViolation(t, id));
        for (const Column &c : t.columns) {
            // Fills in only columns whose key is absent; an explicit null stays null. Timestamps
            // get the current time, other generated columns a new UUID.
            if (c.generated && !row.contains(c.name))
                row.insert(c.name,
                           c.type == ColumnType::Timestamp ? StoredTime::now() : Crypto::uuid());
        }
        ColumnValues values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const auto stored = storedValue(*t.column(it.key()), it.value());
            if (std::holds_alternative<RestError>(stored))
                return restError(std::get<RestError>(stored));
            values.append({it.key(), std::get<QVariant>(stored)});
        }
        const RowResult written = m_store.insert(t, id.userId, values, conflict, onConflict);
        if (written.failure)
            return restError(rowError(*written.failure, t));
        for (const QJsonValue &v : shownRows(written.rows, t, q.select))
            inserted.append(v);
    }

    Response response;
    if (prefer.returning == QLatin1String("representation")) {
        // Built before the commit, so that two rows posted by a client that accepts a single
        // object are answered with 406 and neither is kept.
        response = answerRows(r, 201, inserted, QStringLiteral("*/*"));
        if (response.status != 201) // a single object was asked for and not found
            return response;
    } else {
        response = Response::empty(201);
        response.withHeader("Content-Range", "*/*");
    }
    // The response is ready by now but is given out only if the commit succeeds; otherwise the
    // client would be told of rows that were not kept.
    if (!transaction.commit())
        return restError({500, QStringLiteral("XX000"), QStringLiteral("commit failed"), {}, {}});
    if (!prefer.resolution.isEmpty())
        response.withHeader("Preference-Applied", "resolution=" + prefer.resolution.toLatin1());
    return response;
}

Response RestApi::update(const Request &r, const TableDef &t, const ParsedQuery &q,
                         const Identity &id)
{
    const auto body = bodyJson(r);
    if (std::holds_alternative<RestError>(body))
        return restError(std::get<RestError>(body));
    const QJsonValue value = std::get<QJsonValue>(body);
    if (!value.isObject())
        return restError(
            {400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}});
    // Without this, a PATCH that forgot its filter would change every row the caller owns.
    if (q.filters.isEmpty())
        return restError({400,
                          QStringLiteral("21000"),
                          QStringLiteral("UPDATE requires a WHERE clause"),
                          {},
                          QStringLiteral("Add a filter to the request")});
    const QJsonObject patch = value.toObject();
    bool handsOver = false; // the update would give rows to someone else
    ColumnValues values;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const Column *column = t.column(it.key());
        if (!column)
            return restError(
                {400,
                 QStringLiteral("PGRST204"),
                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                     .arg(it.key(), t.name),
                 {},
                 {}});
        // Setting the owner to null counts as well, since it reads as empty text. Writing the
        // caller's own id is allowed. The decision waits until the filters are converted, as it
        // depends on which rows they match.
        if (it.key() == t.ownerColumn && it.value().toString() != id.userId)
            handsOver = true;
        const auto stored = storedValue(*column, it.value());
        if (std::holds_alternative<RestError>(stored))
            return restError(std::get<RestError>(stored));
        values.append({it.key(), std::get<QVariant>(stored)});
    }
    const Preferences prefer = parsePrefer(r.header("prefer"));
    const auto filters = storedFilters(t, q.filters);
    if (std::holds_alternative<RestError>(filters))
        return restError(std::get<RestError>(filters));
    const QList<RowFilter> &where = std::get<QList<RowFilter>>(filters);
    if (handsOver) {
        // As a row policy does: rows the caller cannot see are simply not updated; a row the
        // caller owns may not be handed to someone else.
        if (m_store.count(t, ownerOf(id), where) > 0)
            return restError(rlsViolation(t, id));
        // None of the caller's rows match, so the update is skipped and the answer is the same as
        // for filters that find nothing.
        values.clear();
    }
    QJsonArray changed;
    // An empty patch object also skips the store; `changed` then stays empty and the answer is 204
    // or an empty representation.
    if (!values.isEmpty()) {
        Transaction transaction(m_store);
        const RowResult written = m_store.update(t, ownerOf(id), where, values);
        if (written.failure)
            return restError(rowError(*written.failure, t));
        changed = shownRows(written.rows, t, q.select);
        // Checked before the commit, so a client that wanted one object and hit several gets 406
        // with nothing changed. answerRows is called here just for that error.
        if (prefer.returning == QLatin1String("representation") &&
            r.header("accept").contains(kSingleObject) && changed.size() != 1)
            return answerRows(r, 200, changed, {});
        if (!transaction.commit())
            return restError(
                {500, QStringLiteral("XX000"), QStringLiteral("commit failed"), {}, {}});
    }
    if (prefer.returning == QLatin1String("representation"))
        return answerRows(r, 200, changed,
                          changed.isEmpty() ? QStringLiteral("*/*")
                                            : QStringLiteral("0-%1/*").arg(changed.size() - 1));
    return Response::empty(204);
}

Response RestApi::remove(const Request &r, const TableDef &t, const ParsedQuery &q,
                         const Identity &id)
{
    // As in update, a request without a filter is refused instead of being applied to all of the
    // caller's rows.
    if (q.filters.isEmpty())
        return restError({400,
                          QStringLiteral("21000"),
                          QStringLiteral("DELETE requires a WHERE clause"),
                          {},
                          QStringLiteral("Add a filter to the request")});
    const auto filters = storedFilters(t, q.filters);
    if (std::holds_alternative<RestError>(filters))
        return restError(std::get<RestError>(filters));
    const Preferences prefer = parsePrefer(r.header("prefer"));
    Transaction transaction(m_store);
    const RowResult written = m_store.remove(t, ownerOf(id), std::get<QList<RowFilter>>(filters));
    if (written.failure)
        return restError(rowError(*written.failure, t));
    // Taken from what the store reports as removed, since the rows can no longer be read
    // afterwards.
    const QJsonArray removed = shownRows(written.rows, t, q.select);
    // The same order as in update: the single-object check comes before the commit, so a 406 means
    // that nothing was deleted.
    if (prefer.returning == QLatin1String("representation") &&
        r.header("accept").contains(kSingleObject) && removed.size() != 1)
        return answerRows(r, 200, removed, {});
    if (!transaction.commit())
        return restError({500, QStringLiteral("XX000"), QStringLiteral("commit failed"), {}, {}});
    if (prefer.returning == QLatin1String("representation"))
        return answerRows(r, 200, removed, {});
    return Response::empty(204);
}

// Offers one procedure and checks in this order: name, arguments, caller, install id. An unknown
// name is thus a 404 even without a user.
Response RestApi::rpc(const Request &r, const QString &name, const Identity &id)
{
    if (name != QLatin1String("touch_device"))
        return restError({404,
                          QStringLiteral("PGRST202"),
                          QStringLiteral("Could not find the function public.%1 without parameters "
                                         "in the schema cache")
                              .arg(name),
                          {},
                          {}});
    QJsonObject args;
    // An empty body counts as a call without arguments, which bodyJson would refuse; it then fails
    // below for want of an install id.
    if (!r.body.trimmed().isEmpty()) {
        const auto body = bodyJson(r);
        if (std::holds_alternative<RestError>(body) || !std::get<QJsonValue>(body).isObject())
            return restError(
                {400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}});
        args = std::get<QJsonValue>(body).toObject();
    }
    static const QStringList known = {QStringLiteral("p_install_id"), QStringLiteral("p_label"),
                                      QStringLiteral("p_platform"),
                                      QStringLiteral("p_app_version")};
    for (auto it = args.begin(); it != args.end(); ++it) {
        // Unknown names and values that are neither text nor null are answered as a function that
        // was not found, because PostgREST looks functions up by their arguments.
        if (!known.contains(it.key()) || !(it.value().isString() || it.value().isNull()))
            return restError(
                {404,
                 QStringLiteral("PGRST202"),
                 QStringLiteral("Could not find the function public.touch_device(%1) in "
                                "the schema cache")
                     .arg(QStringList(args.keys()).join(QStringLiteral(", "))),
                 {},
                 {}});
    }
    if (!id.isUser())
        return restError({401,
                          QStringLiteral("42501"),
                          QStringLiteral("permission denied for function touch_device"),
                          {},
                          {}});
    const QString installId = args.value(QStringLiteral("p_install_id")).toString().trimmed();
    // An id that is too long is refused, while the descriptive texts below are cut to length:
    // cutting could make two different ids equal.
    if (installId.isEmpty() || installId.size() > 200)
        return restError({400,
                          QStringLiteral("22023"),
                          QStringLiteral("p_install_id must be a non-empty text"),
                          {},
                          {}});
    const QString now = StoredTime::now();
    const std::optional<bool> revoked =
        m_store.touchDevice({Crypto::uuid(), id.userId, installId,
                             args.value(QStringLiteral("p_label")).toString().left(200),
                             args.value(QStringLiteral("p_platform")).toString().left(100),
                             args.value(QStringLiteral("p_app_version")).toString().left(50), now});
    // Tests whether the store answered at all, not the flag inside: a device that is not revoked
    // holds false and still gets 200.
    if (!revoked)
        return restError(
            {500, QStringLiteral("XX000"), QStringLiteral("internal database error"), {}, {}});
    return Response::json(200, QJsonObject{{QStringLiteral("revoked"), *revoked}});
}
