/*
 * Runs SQL on a single PostgreSQL connection through libpq, taking the same "?" placeholders as
 * the SQLite side. exec() passes a statement to run() and, when the connection turns out to be
 * lost, reconnects and may repeat it. run() prepares each text once under a name of its own, sends
 * the values and converts the rows with valueOf(). Transaction commands go through simple()
 * instead, with m_inTransaction as the record of an open one. That flag and the names in
 * m_statements describe one server session, so both are cleared whenever the session is closed or
 * replaced.
 */
#include "pg_connection.h"

#include <QDateTime>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type numbers of PostgreSQL's built-in types, as PQftype() reports them; they are the same on
// every server.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// "?" placeholders become "$1", "$2", ...; quoted text and identifiers are left alone.
QByteArray numbered(const QString &sql)
{
    // "a = ? AND b = '?'" becomes "a = $1 AND b = '?'". A doubled quote inside a text closes and
    // reopens it at once, so 'it''s ?' stays untouched. Going byte by byte is fine in UTF-8, where
    // no part of a longer character looks like a quote or a question mark.
    QByteArray out;
    out.reserve(sql.size() + 16);
    const QByteArray in = sql.toUtf8();
    char quote = 0;
    int n = 0;
    for (const char c : in) {
        if (quote) {
            // Only the kind of quote that opened the text ends it, so an apostrophe inside a
            // quoted identifier is ordinary.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

SqlError errorOf(const PGresult *result, const PGconn *conn)
{
    SqlError out;
    out.kind = SqlError::Kind::Other;
    // libpq returns no result at all when, for example, a command could not be sent; then only the
    // connection has a message.
    if (!result) {
        out.message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return out;
    }
    const auto field = [result](int code) {
        return QString::fromUtf8(PQresultErrorField(result, code));
    };
    out.state = field(PG_DIAG_SQLSTATE);
    out.message = field(PG_DIAG_MESSAGE_PRIMARY);
    // Errors raised by libpq itself, such as a lost connection, come without the separate fields,
    // so the whole message is taken.
    if (out.message.isEmpty())
        out.message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    out.detail = field(PG_DIAG_MESSAGE_DETAIL);
    // These are the standard states for a unique violation (23505) and a missing NOT NULL value
    // (23502). The server names the constraint or column itself, so nothing has to be read out of
    // the message.
    if (out.state == QLatin1String("23505")) {
        out.kind = SqlError::Kind::Duplicate;
        out.constraint = field(PG_DIAG_CONSTRAINT_NAME);
    } else if (out.state == QLatin1String("23502")) {
        out.kind = SqlError::Kind::MissingValue;
        out.column = field(PG_DIAG_COLUMN_NAME);
    }
    return out;
}

// Values arrive in text form, because run() asks for text results, and are converted by the type
// of the column.
QVariant valueOf(const PGresult *r, int row, int column)
{
    if (PQgetisnull(r, row, column))
        return QVariant();
    const char *text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case kBool:
        // Booleans become 1 or 0, the same integers the SQLite connection returns for them.
        return qint64(text[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
        // fromRawData() wraps the text without copying it, which is enough because the number is
        // parsed before the result is cleared.
        return QByteArray::fromRawData(text, length).toLongLong();
    case kFloat4:
    case kFloat8:
    // A sum over bigint is numeric in PostgreSQL, so it arrives as a double and not as an integer.
    case kNumeric:
        return QByteArray::fromRawData(text, length).toDouble();
    case kBytea: {
        size_t size = 0;
        // The server sends bytes as escaped text. libpq allocates the decoded buffer, so it is
        // copied into `bytes` first and then given back with PQfreemem().
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        const QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(size));
        PQfreemem(raw);
        return bytes;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

// Clears the result on every way out of a function. PQclear() accepts null, so a command that gave
// no result needs no check. Do not copy a guard: both copies would clear the same result.
struct ResultGuard
{
    PGresult *r;
    ~ResultGuard() { PQclear(r); }
};

} // namespace

PgConnection::~PgConnection()
{
    close();
}

void PgConnection::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_statements.clear();
    m_inTransaction = false;
}

QString PgConnection::withoutPassword(QString text) const
{
    // Replacing an empty text would insert the asterisks around every character, hence the check.
    if (!m_password.isEmpty())
        text.replace(QString::fromUtf8(m_password), QStringLiteral("***"));
    return text;
}

// Fills `error` only when the result is not Failure::None. The password is kept in a member so
// that withoutPassword() can mask it in messages.
PgConnection::Failure PgConnection::open(const QString &url, const QString &password,
                                         QString *error)
{
    close();
    m_url = url.toUtf8();
    m_password = password.toUtf8();
    // The address is read by libpq itself ("dbname" expands a URL); a password given apart
    // takes the place of one in the URL.
    std::vector<const char *> keys = {"dbname", "connect_timeout", "application_name"};
    // Keys and values run in parallel and both end with a null pointer. The values point into
    // m_url and m_password, which must not change until the last use of these arrays. The
    // connection attempt gives up after 10 seconds.
    std::vector<const char *> values = {m_url.constData(), "10", "morvik-backend"};
    if (!m_password.isEmpty()) {
        keys.push_back("password");
        values.push_back(m_password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(m_conn) == CONNECTION_OK) {
        // Times are kept as text; nothing the server is set to may change them.
        const SqlResult set = exec(QStringLiteral("SET TIME ZONE 'UTC'"));
        if (!set.ok()) {
            *error = withoutPassword(set.error.message);
            close();
            return Failure::Refused;
        }
        return Failure::None;
    }
    *error = withoutPassword(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    // Whether anyone answers at all decides between "later" and "never with these settings".
    const PGPing ping = PQpingParams(keys.data(), values.data(), 1);
    close();
    // No answer, or a server that is up but not accepting connections yet, counts as unreachable.
    // A server that answers normally, for instance after a wrong password, makes it Refused, and
    // so do parameters libpq cannot use.
    return ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT ? Failure::Unreachable
                                                               : Failure::Refused;
}

// Needs an existing m_conn, which both callers check. PQreset() starts a new session with the same
// parameters; the old prepared names do not exist there, so the cache is emptied before exec()
// fills it again. The time zone belongs to the session and has to be set anew.
bool PgConnection::reconnect()
{
    m_statements.clear();
    m_inTransaction = false;
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    return exec(QStringLiteral("SET TIME ZONE 'UTC'")).ok();
}

SqlResult PgConnection::exec(const QString &sql, const QVariantList &binds)
{
    SqlResult out = run(sql, binds);
    // A connection lost outside a transaction is opened again and the statement repeated
    // once; inside one, the transaction is gone and its caller sees the failure.
    if (!out.ok() && m_conn && PQstatus(m_conn) == CONNECTION_BAD) {
        // Remembered first because reconnect() clears the flag. The connection is reopened in
        // either case; only the repeat depends on it.
        const bool wasInTransaction = m_inTransaction;
        if (reconnect() && !wasInTransaction)
            out = run(sql, binds);
    }
    return out;
}

SqlResult PgConnection::run(const QString &sql, const QVariantList &binds)
{
    SqlResult out;
    if (!m_conn) {
        out.error = {SqlError::Kind::Other, {}, {}, {}, QStringLiteral("not connected"), {}};
        return out;
    }
    auto it = m_statements.constFind(sql);
    if (it == m_statements.cend()) {
        // Filters make many texts; a full cache starts again rather than grow without end.
        if (m_statements.size() >= 512) {
            ResultGuard dropped{PQexec(m_conn, "DEALLOCATE ALL")};
            m_statements.clear();
        }
        // The counter goes on after the cache is emptied, so a name is not used twice: "m1", "m2"
        // and so on.
        const QByteArray name = "m" + QByteArray::number(++m_nextStatement);
        // No parameter types are given, so the server infers them from where each placeholder
        // stands. A text that fails to prepare is not cached.
        ResultGuard prepared{
            PQprepare(m_conn, name.constData(), numbered(sql).constData(), 0, nullptr)};
        if (PQresultStatus(prepared.r) != PGRES_COMMAND_OK) {
            out.error = errorOf(prepared.r, m_conn);
            return out;
        }
        it = m_statements.insert(sql, name);
    }

    const int n = int(binds.size());
    // `texts` owns the bytes and `values` only points into them. All vectors have their full size
    // from the start, so no element moves while libpq reads them.
    std::vector<QByteArray> texts(n);
    std::vector<const char *> values(n, nullptr);
    std::vector<int> lengths(n, 0);
    std::vector<int> formats(n, 0);
    for (int i = 0; i < n; ++i) {
        const QVariant &v = binds.at(i);
        // The pointer stays null, which libpq sends as SQL NULL. An empty text gets a valid
        // pointer with length 0 and stays an empty text.
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            texts[i] = v.toByteArray();
            formats[i] = 1; // bytes as they are
            break;
        case QMetaType::Bool:
            texts[i] = v.toBool() ? "t" : "f";
            break;
        default:
            // Numbers are sent as text too; the server reads them as the type it inferred for the
            // placeholder.
            texts[i] = v.toString().toUtf8();
            break;
        }
        values[i] = texts[i].constData();
        lengths[i] = int(texts[i].size());
    }
    ResultGuard result{PQexecPrepared(m_conn, it->constData(), n, values.data(), lengths.data(),
                                      formats.data(), 0)};
    // Success has two forms: one for commands without rows and one for queries, even those that
    // found nothing. A null result counts as a fatal error here and reaches errorOf().
    const ExecStatusType status = PQresultStatus(result.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        out.error = errorOf(result.r, m_conn);
        return out;
    }
    const int columns = PQnfields(result.r);
    const int rows = PQntuples(result.r);
    out.columns.reserve(columns);
    for (int c = 0; c < columns; ++c)
        out.columns.append(QString::fromUtf8(PQfname(result.r, c)));
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(valueOf(result.r, r, c));
        out.rows.append(std::move(row));
    }
    return out;
}

// Sends a command without preparing it and, unlike exec(), never reconnects or repeats.
SqlResult PgConnection::simple(const char *command)
{
    SqlResult out;
    if (!m_conn) {
        out.error.kind = SqlError::Kind::Other;
        return out;
    }
    ResultGuard result{PQexec(m_conn, command)};
    if (PQresultStatus(result.r) != PGRES_COMMAND_OK) {
        out.error = errorOf(result.r, m_conn);
        return out;
    }
    // A transaction that failed part-way answers COMMIT with ROLLBACK, and no error.
    if (qstrcmp(command, "COMMIT") == 0 && qstrcmp(PQcmdStatus(result.r), "COMMIT") != 0)
        out.error = {SqlError::Kind::Other,
                     QStringLiteral("40000"),
                     {},
                     {},
                     QStringLiteral("the transaction was rolled back"),
                     {}};
    return out;
}

bool PgConnection::begin()
{
    if (m_inTransaction)
        return false;
    // simple() does not reconnect, so a connection known to be lost is reopened here, before the
    // transaction starts and nothing can be lost with it.
    if (!m_conn || PQstatus(m_conn) == CONNECTION_BAD) {
        if (!m_conn || !reconnect())
            return false;
    }
    m_inTransaction = simple("BEGIN").ok();
    return m_inTransaction;
}

bool PgConnection::commit()
{
    if (!m_inTransaction)
        return false;
    // Cleared before sending: whatever the answer, the transaction is over for this object, and a
    // rollback() after a failed commit returns false.
    m_inTransaction = false;
    return simple("COMMIT").ok();
}

bool PgConnection::rollback()
{
    if (!m_inTransaction)
        return false;
    m_inTransaction = false;
    return simple("ROLLBACK").ok();
}

QStringList PgConnection::columnsOf(const QString &table)
{
    QStringList out;
    // Looks only in the current schema, so a table of the same name elsewhere does not mix in.
    // Columns come in table order, and an unknown table gives an empty list.
    const SqlResult r =
        exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                            "table_schema = current_schema() AND table_name = ? "
                            "ORDER BY ordinal_position"),
             {table});
    for (const QVariantList &row : r.rows)
        out.append(row.first().toString());
    return out;
}
