#include "rest_api.h"

#include "crypto.h"
#include "store/database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

namespace {

const QByteArray kSingleObject = "application/vnd.pgrst.object+json";

QString quoted(const QString &identifier)
{
    // Identifiers come from the fixed table definitions only; quoting keeps them literal.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString jsonPath(const QString &key)
{
    return QStringLiteral("$.\"%1\"").arg(key);
}

// SQL for a column, or for a key of a JSON column read as text (as "->>" does), with the values
// it binds.
QString expression(const ColumnRef &ref, QVariantList &binds)
{
    if (ref.jsonKey.isEmpty())
        return quoted(ref.column);
    const QString path = jsonPath(ref.jsonKey);
    binds << path << path << path << path;
    return QStringLiteral(
               "(CASE json_type(%1, ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' "
               "WHEN 'object' THEN json_extract(%1, ?) WHEN 'array' THEN "
               "json_extract(%1, ?) ELSE CAST(json_extract(%1, ?) AS TEXT) END)")
        .arg(quoted(ref.column));
}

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
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (column.type) {
    case ColumnType::Text:
        if (value.isString())
            return value.toString();
        if (value.isDouble() || value.isBool())
            return value.toVariant().toString();
        return typeError(
            QStringLiteral("text"),
            QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)));
    case ColumnType::Integer: {
        if (value.isDouble()) {
            const double d = value.toDouble();
            if (d == std::floor(d) && std::abs(d) < 9.2e18)
                return qint64(d);
            return typeError(QStringLiteral("bigint"), QString::number(d));
        }
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (value.isString() && ok)
            return n;
        return typeError(QStringLiteral("bigint"), value.toVariant().toString());
    }
    case ColumnType::Boolean: {
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        const QString s = value.toString().trimmed().toLower();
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
            return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
        }
    case ColumnType::Timestamp: {
        const QDateTime when = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!value.isString() || !when.isValid())
            return RestError{400,
                             QStringLiteral("22007"),
                             QStringLiteral("invalid input syntax for type timestamp with time "
                                            "zone: \"%1\"")
                                 .arg(value.toVariant().toString()),
                             {},
                             {}};
        return Database::timestamp(when);
    }
    }
    return QVariant();
}

QJsonValue shownValue(const Column &column, const QVariant &stored)
{
    if (stored.isNull())
        return QJsonValue::Null;
    switch (column.type) {
    case ColumnType::Integer:
        return stored.toLongLong();
    case ColumnType::Boolean:
        return stored.toLongLong() != 0;
    case ColumnType::Json: {
        const QByteArray text = stored.toString().toUtf8();
        const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
        return doc.isArray() && !doc.array().isEmpty() ? doc.array().first() : QJsonValue();
    }
    case ColumnType::Text:
    case ColumnType::Timestamp:
        break;
    }
    return stored.toString();
}

// SQL and binds for the WHERE part: ownership first, then the filters.
std::variant<QString, RestError> whereClause(const TableDef &t, const ParsedQuery &q,
                                             const Identity &id, QVariantList &binds)
{
    QStringList parts;
    parts << QStringLiteral("%1 = ?").arg(quoted(t.ownerColumn));
    binds << (id.isUser() ? id.userId : QStringLiteral("\x01no user"));
    for (const Filter &f : q.filters) {
        const Column &column = *t.column(f.ref.column);
        const bool asText = !f.ref.jsonKey.isEmpty();
        QVariantList local;
        const QString lhs = expression(f.ref, local);
        QString sql;
        auto convert = [&](const QString &text) -> std::variant<QVariant, RestError> {
            if (asText)
                return QVariant(text);
            return storedValue(column, QJsonValue(text));
        };
        if (f.op == QLatin1String("is")) {
            const QString v = f.values.first();
            if (v == QLatin1String("null") || v == QLatin1String("unknown")) {
                sql = lhs + QStringLiteral(" IS NULL");
            } else {
                const bool truth = v == QLatin1String("true");
                local << (asText
                              ? QVariant(truth ? QStringLiteral("true") : QStringLiteral("false"))
                              : QVariant(truth ? 1 : 0));
                sql = lhs + QStringLiteral(" IS ?");
            }
        } else if (f.op == QLatin1String("in")) {
            if (f.values.isEmpty()) {
                sql = QStringLiteral("0");
            } else {
                QStringList marks;
                for (const QString &v : f.values) {
                    const auto converted = convert(v);
                    if (std::holds_alternative<RestError>(converted))
                        return std::get<RestError>(converted);
                    local << std::get<QVariant>(converted);
                    marks << QStringLiteral("?");
                }
                sql = lhs + QStringLiteral(" IN (%1)").arg(marks.join(QLatin1Char(',')));
            }
        } else if (f.op == QLatin1String("like")) {
            // "*" and "%" are both wildcards; GLOB keeps the match case-sensitive.
            QString pattern = f.values.first();
            local << pattern.replace(QLatin1Char('%'), QLatin1Char('*'));
            sql = lhs + QStringLiteral(" GLOB ?");
        } else if (f.op == QLatin1String("ilike")) {
            QString pattern = f.values.first();
            local << pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
            sql = lhs + QStringLiteral(" LIKE ?");
        } else {
            static const QHash<QString, QString> symbols{
                {QStringLiteral("eq"), QStringLiteral("=")},
                {QStringLiteral("neq"), QStringLiteral("<>")},
                {QStringLiteral("gt"), QStringLiteral(">")},
                {QStringLiteral("gte"), QStringLiteral(">=")},
                {QStringLiteral("lt"), QStringLiteral("<")},
                {QStringLiteral("lte"), QStringLiteral("<=")}};
            const auto converted = convert(f.values.first());
            if (std::holds_alternative<RestError>(converted))
                return std::get<RestError>(converted);
            local << std::get<QVariant>(converted);
            sql = QStringLiteral("%1 %2 ?").arg(lhs, symbols.value(f.op));
        }
        parts << (f.negated ? QStringLiteral("NOT (%1)").arg(sql)
                            : QStringLiteral("(%1)").arg(sql));
        binds << local;
    }
    return parts.join(QStringLiteral(" AND "));
}

RestError sqlFailure(const QSqlError &error, const TableDef &t)
{
    const QString text = error.nativeErrorCode();
    const QString message = error.databaseText();
    if (message.contains(QLatin1String("UNIQUE constraint failed")) ||
        text == QLatin1String("2067") || text == QLatin1String("1555"))
        return {409,
                QStringLiteral("23505"),
                QStringLiteral("duplicate key value violates unique constraint \"%1_pkey\"")
                    .arg(t.name),
                message,
                {}};
    if (message.contains(QLatin1String("NOT NULL constraint failed"))) {
        const QString column = message.section(QLatin1Char('.'), -1);
        return {400,
                QStringLiteral("23502"),
                QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null "
                               "constraint")
                    .arg(column, t.name),
                {},
                {}};
    }
    return {500, QStringLiteral("XX000"), QStringLiteral("internal database error"), {}, {}};
}

RestError rlsViolation(const TableDef &t, const Identity &id)
{
    return {
        id.isUser() ? 403 : 401,
        QStringLiteral("42501"),
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(t.name),
        {},
        {}};
}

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

} // namespace

Response restError(const RestError &e)
{
    return Response::json(
        e.status,
        QJsonObject{
            {QStringLiteral("code"), e.code},
            {QStringLiteral("message"), e.message},
            {QStringLiteral("details"), e.details.isEmpty() ? QJsonValue() : QJsonValue(e.details)},
            {QStringLiteral("hint"), e.hint.isEmpty() ? QJsonValue() : QJsonValue(e.hint)}});
}

RestApi::RestApi(Database &db) : m_db(db), m_tables(servedTables(db)) {}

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
    if (path.startsWith(QLatin1String("/rpc/"))) {
        if (r.method != "POST")
            return restError(
                {405,
                 QStringLiteral("PGRST117"),
                 QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(r.method)),
                 {},
                 {}});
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

QJsonArray RestApi::rows(QSqlQuery &query, const TableDef &t, const QStringList &select) const
{
    QJsonArray out;
    const QStringList columns = select.isEmpty() ? t.columnNames() : select;
    const QSqlRecord record = query.record();
    QList<std::pair<const Column *, int>> shown;
    for (const QString &name : columns)
        shown.append({t.column(name), record.indexOf(name)});
    while (query.next()) {
        QJsonObject row;
        for (const auto &[column, index] : shown) {
            if (column && index >= 0)
                row.insert(column->name, shownValue(*column, query.value(index)));
        }
        out.append(row);
    }
    return out;
}

Response RestApi::answerRows(const Request &r, int status, const QJsonArray &rows,
                             const QString &range) const
{
    Response response;
    if (r.header("accept").contains(kSingleObject)) {
        if (rows.size() != 1)
            return restError(
                {406,
                 QStringLiteral("PGRST116"),
                 QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                 QStringLiteral("The result contains %1 rows").arg(rows.size()),
                 {}});
        response = Response::json(status, QJsonDocument(rows.first().toObject()));
        response.headers.first().second = kSingleObject + "; charset=utf-8";
    } else {
        response = Response::json(status, QJsonDocument(rows));
    }
    if (!range.isEmpty())
        response.withHeader("Content-Range", range.toLatin1());
    return response;
}

Response RestApi::read(const Request &r, const TableDef &t, const ParsedQuery &q,
                       const Identity &id)
{
    QVariantList binds;
    const auto where = whereClause(t, q, id, binds);
    if (std::holds_alternative<RestError>(where))
        return restError(std::get<RestError>(where));
    QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(t.name), std::get<QString>(where));
    if (!q.order.isEmpty()) {
        QStringList terms;
        for (const OrderTerm &o : q.order) {
            const bool nullsFirst = o.nullsFirst.value_or(o.descending);
            terms << QStringLiteral("%1 %2 NULLS %3")
                         .arg(expression(o.ref, binds),
                              o.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    binds << (q.limit ? *q.limit : qint64(-1)) << q.offset.value_or(0);
    QSqlQuery query = m_db.exec(sql, binds);
    if (query.lastError().isValid())
        return restError(sqlFailure(query.lastError(), t));
    const QJsonArray result = rows(query, t, q.select);

    QString total = QStringLiteral("*");
    if (Preferences p = parsePrefer(r.header("prefer")); p.countExact) {
        QVariantList countBinds;
        const auto countWhere = whereClause(t, q, id, countBinds);
        const auto count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                           .arg(quoted(t.name), std::get<QString>(countWhere)),
                                       countBinds);
        total = QString::number(count.value_or(0).toLongLong());
    }
    const qint64 first = q.offset.value_or(0);
    const QString range =
        result.isEmpty()
            ? QStringLiteral("*/%1").arg(total)
            : QStringLiteral("%1-%2/%3").arg(first).arg(first + result.size() - 1).arg(total);
    Response response = answerRows(r, 200, result, range);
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
    if (!id.isUser())
        return restError(rlsViolation(t, id));

    const Preferences prefer = parsePrefer(r.header("prefer"));
    QStringList conflict = q.onConflict.isEmpty() ? QStringList{t.primaryKey} : q.onConflict;
    const bool uniqueTarget =
        conflict == QStringList{t.primaryKey} ||
        (t.name == QLatin1String("user_devices") &&
         QSet<QString>(conflict.begin(), conflict.end()) ==
             QSet<QString>{QStringLiteral("user_id"), QStringLiteral("install_id")});
    if (!prefer.resolution.isEmpty() && !uniqueTarget)
        return restError({400,
                          QStringLiteral("42P10"),
                          QStringLiteral("there is no unique or exclusion constraint matching the "
                                         "ON CONFLICT target"),
                          {},
                          {}});

    QJsonArray inserted;
    m_db.transaction();
    for (QJsonObject row : std::as_const(input)) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!t.column(it.key())) {
                m_db.rollback();
                return restError({400,
                                  QStringLiteral("PGRST204"),
                                  QStringLiteral("Could not find the '%1' column of '%2' in the "
                                                 "schema cache")
                                      .arg(it.key(), t.name),
                                  {},
                                  {}});
            }
        }
        const QJsonValue owner = row.value(t.ownerColumn);
        if (owner.isUndefined())
            row.insert(t.ownerColumn, id.userId);
        else if (owner.toString() != id.userId) {
            m_db.rollback();
            return restError(rlsViolation(t, id));
        }
        for (const Column &c : t.columns) {
            if (c.generated && !row.contains(c.name))
                row.insert(c.name,
                           c.type == ColumnType::Timestamp ? Database::now() : Crypto::uuid());
        }
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const auto stored = storedValue(*t.column(it.key()), it.value());
            if (std::holds_alternative<RestError>(stored)) {
                m_db.rollback();
                return restError(std::get<RestError>(stored));
            }
            names << quoted(it.key());
            marks << QStringLiteral("?");
            binds << std::get<QVariant>(stored);
        }
        QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QStringList conflictQuoted;
        for (const QString &c : conflict)
            conflictQuoted << quoted(c);
        if (prefer.resolution == QLatin1String("ignore-duplicates")) {
            sql += QStringLiteral(" ON CONFLICT (%1) DO NOTHING")
                       .arg(conflictQuoted.join(QLatin1Char(',')));
        } else if (prefer.resolution == QLatin1String("merge-duplicates")) {
            QStringList sets;
            for (auto it = row.begin(); it != row.end(); ++it)
                sets << QStringLiteral("%1 = excluded.%1").arg(quoted(it.key()));
            // Another learner's row is never overwritten.
            sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2 WHERE %3.%4 = ?")
                       .arg(conflictQuoted.join(QLatin1Char(',')), sets.join(QLatin1Char(',')),
                            quoted(t.name), quoted(t.ownerColumn));
            binds << id.userId;
        }
        sql += QStringLiteral(" RETURNING *");
        QSqlQuery query = m_db.exec(sql, binds);
        if (query.lastError().isValid()) {
            const RestError e = sqlFailure(query.lastError(), t);
            m_db.rollback();
            return restError(e);
        }
        for (const QJsonValue &v : rows(query, t, q.select))
            inserted.append(v);
    }

    Response response;
    if (prefer.returning == QLatin1String("representation")) {
        response = answerRows(r, 201, inserted, QStringLiteral("*/*"));
        if (response.status != 201) { // a single object was asked for and not found
            m_db.rollback();
            return response;
        }
    } else {
        response = Response::empty(201);
        response.withHeader("Content-Range", "*/*");
    }
    if (!m_db.commit()) {
        m_db.rollback();
        return restError({500, QStringLiteral("XX000"), QStringLiteral("commit failed"), {}, {}});
    }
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
    if (q.filters.isEmpty())
        return restError({400,
                          QStringLiteral("21000"),
                          QStringLiteral("UPDATE requires a WHERE clause"),
                          {},
                          QStringLiteral("Add a filter to the request")});
    const QJsonObject patch = value.toObject();
    bool handsOver = false; // the update would give rows to someone else
    QStringList sets;
    QVariantList binds;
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
        if (it.key() == t.ownerColumn && it.value().toString() != id.userId)
            handsOver = true;
        const auto stored = storedValue(*column, it.value());
        if (std::holds_alternative<RestError>(stored))
            return restError(std::get<RestError>(stored));
        sets << QStringLiteral("%1 = ?").arg(quoted(it.key()));
        binds << std::get<QVariant>(stored);
    }
    const Preferences prefer = parsePrefer(r.header("prefer"));
    const auto where = whereClause(t, q, id, binds);
    if (std::holds_alternative<RestError>(where))
        return restError(std::get<RestError>(where));
    if (handsOver) {
        // As a row policy does: rows the caller cannot see are simply not updated; a row the
        // caller owns may not be handed to someone else.
        QVariantList countBinds;
        const auto countWhere = whereClause(t, q, id, countBinds);
        const auto visible = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                             .arg(quoted(t.name), std::get<QString>(countWhere)),
                                         countBinds);
        if (visible.value_or(0).toLongLong() > 0)
            return restError(rlsViolation(t, id));
        sets.clear();
    }
    QJsonArray changed;
    if (!sets.isEmpty()) {
        m_db.transaction();
        QSqlQuery query = m_db.exec(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                .arg(quoted(t.name), sets.join(QLatin1Char(',')), std::get<QString>(where)),
            binds);
        if (query.lastError().isValid()) {
            const RestError e = sqlFailure(query.lastError(), t);
            m_db.rollback();
            return restError(e);
        }
        changed = rows(query, t, q.select);
        if (prefer.returning == QLatin1String("representation") &&
            r.header("accept").contains(kSingleObject) && changed.size() != 1) {
            m_db.rollback();
            return answerRows(r, 200, changed, {});
        }
        m_db.commit();
    }
    if (prefer.returning == QLatin1String("representation"))
        return answerRows(r, 200, changed, QStringLiteral("0-%1/*").arg(changed.size() - 1));
    return Response::empty(204);
}

Response RestApi::remove(const Request &r, const TableDef &t, const ParsedQuery &q,
                         const Identity &id)
{
    if (q.filters.isEmpty())
        return restError({400,
                          QStringLiteral("21000"),
                          QStringLiteral("DELETE requires a WHERE clause"),
                          {},
                          QStringLiteral("Add a filter to the request")});
    QVariantList binds;
    const auto where = whereClause(t, q, id, binds);
    if (std::holds_alternative<RestError>(where))
        return restError(std::get<RestError>(where));
    const Preferences prefer = parsePrefer(r.header("prefer"));
    m_db.transaction();
    QSqlQuery query = m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING *")
                                    .arg(quoted(t.name), std::get<QString>(where)),
                                binds);
    if (query.lastError().isValid()) {
        const RestError e = sqlFailure(query.lastError(), t);
        m_db.rollback();
        return restError(e);
    }
    const QJsonArray removed = rows(query, t, q.select);
    if (prefer.returning == QLatin1String("representation") &&
        r.header("accept").contains(kSingleObject) && removed.size() != 1) {
        m_db.rollback();
        return answerRows(r, 200, removed, {});
    }
    m_db.commit();
    if (prefer.returning == QLatin1String("representation"))
        return answerRows(r, 200, removed, {});
    return Response::empty(204);
}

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
    if (installId.isEmpty() || installId.size() > 200)
        return restError({400,
                          QStringLiteral("22023"),
                          QStringLiteral("p_install_id must be a non-empty text"),
                          {},
                          {}});
    const QString now = Database::now();
    const QVariantList values = {args.value(QStringLiteral("p_label")).toString().left(200),
                                 args.value(QStringLiteral("p_platform")).toString().left(100),
                                 args.value(QStringLiteral("p_app_version")).toString().left(50)};
    m_db.transaction();
    QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO user_devices (id, user_id, install_id, label, "
                       "platform, app_version, last_seen, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (user_id, install_id) DO UPDATE SET "
                       "label = excluded.label, platform = excluded.platform, "
                       "app_version = excluded.app_version, "
                       "last_seen = excluded.last_seen "
                       "RETURNING revoked_at"),
        QVariantList{Crypto::uuid(), id.userId, installId} + values + QVariantList{now, now});
    if (q.lastError().isValid() || !q.next()) {
        m_db.rollback();
        return restError(
            {500, QStringLiteral("XX000"), QStringLiteral("internal database error"), {}, {}});
    }
    const bool revoked = !q.value(0).isNull();
    q.finish();
    m_db.commit();
    return Response::json(200, QJsonObject{{QStringLiteral("revoked"), revoked}});
}
