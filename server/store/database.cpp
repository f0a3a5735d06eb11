#include "database.h"

#include <QFile>
#include <QScopeGuard>
#include <sqlite3.h>

Database::~Database()
{
    close();
}

namespace {

// SQLite's own words, sorted into what a store can act on. A unique failure names its
// columns ("UNIQUE constraint failed: t.a, t.b"); the constraint is named as PostgreSQL would.
SqlError errorOf(int code, const QString &message)
{
    SqlError out;
    out.kind = SqlError::Kind::Other;
    out.state = QString::number(code);
    out.message = message;
    static const QLatin1String notNull("NOT NULL constraint failed: ");
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        out.kind = SqlError::Kind::Duplicate;
        out.detail = message;
        // For "UNIQUE constraint failed: user_devices.user_id, user_devices.install_id" the part
        // after the colon splits into two columns of user_devices, which gives the constraint
        // "user_devices_user_id_install_id_key". A primary key failure gives "_pkey" whatever its
        // width, so the two-column key of ai_usage becomes "ai_usage_pkey".
        const qsizetype colon = message.indexOf(QLatin1String(": "));
        QStringList columns;
        QString table;
        for (const QString &part : message.mid(colon + 2).split(QStringLiteral(", "))) {
            table = part.section(QLatin1Char('.'), 0, 0);
            columns << part.section(QLatin1Char('.'), 1);
        }
        // The store's tables have a one-column primary key; wider unique sets are constraints.
        out.constraint = code == SQLITE_CONSTRAINT_PRIMARYKEY || columns.size() == 1
                             ? table + QStringLiteral("_pkey")
                             : table + QLatin1Char('_') + columns.join(QLatin1Char('_')) +
                                   QStringLiteral("_key");
    } else if (code == SQLITE_CONSTRAINT_NOTNULL || message.startsWith(notNull)) {
        // The column is what follows the last dot: "NOT NULL constraint failed: users.email" gives
        // "email".
        out.kind = SqlError::Kind::MissingValue;
        out.column = message.section(QLatin1Char('.'), -1);
    }
    return out;
}

// Goes by the type of the value in this row, not by the declared type of the column, because
// SQLite may store different types in one column. The result is a copy: the pointers SQLite hands
// out end with the next step or reset.
QVariant valueOf(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        // The length is passed along so that text with a zero character inside is not cut short.
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    // SQL NULL becomes an invalid QVariant, which bind() turns back into NULL.
    default:
        return QVariant();
    }
}

// Binds one value and returns SQLite's result code. Parameters are numbered from 1, so the first
// value has index 1.
int bind(sqlite3_stmt *statement, int index, const QVariant &v)
{
    // In Qt 6 a variant holding a null QString is not itself null, so it goes on to the default
    // case and is stored as empty text. To store NULL, pass an empty QVariant.
    if (v.isNull())
        return sqlite3_bind_null(statement, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local array is gone
        // when this function returns, well before the statement is stepped.
        return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                   sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    // SQLite has no boolean type: true is stored as 1 and false as 0, and both are read back as
    // integers.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, v.toDouble());
    // Everything else is stored in the text form QVariant gives it. The UTF-8 buffer is local too,
    // hence the copy here as well.
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

} // namespace

// Returns an empty text on success and the reason otherwise. An earlier connection is closed
// first, so the object can be opened again on another path.
QString Database::open(const QString &path, bool learningColumns)
{
    close();
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the detailed message and has to
        // be closed. The message is therefore read before close(). Without a handle, only the
        // result code can be put into words.
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                 : QString::fromUtf8(sqlite3_errstr(opened));
        close();
        return QStringLiteral("cannot open %1: %2").arg(path, why);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A statement that finds the database locked keeps trying for up to 5000 ms before it fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // foreign_keys is a setting of the connection, not of the file, and the ON DELETE CASCADE
    // rules do nothing without it. SQLite ignores a change to it inside a transaction, so it has
    // to come before migrate(). With WAL, synchronous=NORMAL may lose the latest commits in a
    // power cut but keeps the file consistent.
    for (const char *pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        const SqlResult r = exec(QLatin1String(pragma));
        if (!r.ok())
            return r.error.message;
    }
    return migrate(learningColumns);
}

void Database::close()
{
    // sqlite3_close() refuses a connection that still has unfinalized statements, so these go
    // first. A second call finds an empty cache and a null handle and does nothing.
    for (const Statement &statement : std::as_const(m_statements))
        sqlite3_finalize(statement.handle);
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

// SQLite remembers only the outcome of the latest call on the connection, so this has to be asked
// right after the failure, before other work on it.
SqlError Database::lastError() const
{
    return errorOf(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Returns the compiled statement for this exact text, or null with `error` filled. The pointer
// leads into m_statements and holds only until the next insert or clear, so use it before
// preparing anything else.
const Database::Statement *Database::prepared(const QString &sql, SqlError &error)
{
    if (const auto it = m_statements.constFind(sql); it != m_statements.cend())
        return &*it;
    if (!m_db) {
        error = errorOf(SQLITE_MISUSE, QStringLiteral("not open"));
        return nullptr;
    }
    // Filters make many texts; a full cache starts again rather than grow without end.
    if (m_statements.size() >= 256) {
        // Handles are finalized before the hash forgets them, since nothing else holds them. With
        // 256 texts kept, the next new one empties the cache and is then stored as its only entry.
        for (const Statement &statement : std::as_const(m_statements))
            sqlite3_finalize(statement.handle);
        m_statements.clear();
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // Only the first statement of a text is compiled, because the pointer to the rest is not asked
    // for. The persistent flag tells SQLite that the statement will be kept for long.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        // A text that fails to compile is not cached, so the next call tries it again.
        error = lastError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    Statement kept{statement, {}};
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c)
        kept.columns.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
    return &*m_statements.insert(sql, std::move(kept));
}

// Runs one statement to its end and returns all rows in memory. Failures are reported in the error
// of the result.
SqlResult Database::exec(const QString &sql, const QVariantList &binds)
{
    SqlResult out;
    const Statement *kept = prepared(sql, out.error);
    if (!kept)
        return out;
    sqlite3_stmt *statement = kept->handle;
    // Whatever happens below, the statement ends here: an open one keeps its snapshot.
    const auto reset = qScopeGuard([statement] {
        // A reset alone keeps the bound values. Clearing them as well means that a later call with
        // fewer values sees NULL in the open places and not values from this call.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    // More values than the statement has placeholders fail here with a range error; placeholders
    // without a value stay NULL.
    for (int i = 0; i < binds.size(); ++i) {
        if (bind(statement, i + 1, binds.at(i)) != SQLITE_OK) {
            out.error = lastError();
            return out;
        }
    }
    out.columns = kept->columns;
    const int columns = sqlite3_column_count(statement);
    if (columns != out.columns.size()) { // prepared again by SQLite after a schema change
        out.columns.clear();
        for (int c = 0; c < columns; ++c)
            out.columns.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
    }
    for (;;) {
        const int step = sqlite3_step(statement);
        // A statement without result rows, such as an INSERT or BEGIN, normally arrives here on
        // its first step.
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            out.error = lastError();
            // Rows read before the failure are dropped, so a failed result never carries part of
            // an answer.
            out.rows.clear();
            return out;
        }
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(valueOf(statement, c));
        out.rows.append(std::move(row));
    }
    return out;
}

bool Database::simple(const char *sql)
{
    // Prepared once like every other statement: a read of a request begins and ends one.
    return m_db && exec(QLatin1String(sql)).ok();
}

// SQLite leaves autocommit mode while a transaction is open, so the connection itself is asked and
// no flag has to be kept in step. This stays right even when SQLite rolls a transaction back by
// itself after a serious error.
bool Database::begin()
{
    // One transaction at a time: a nested begin is refused and changes nothing.
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return false;
    // A plain BEGIN is deferred: locks are taken at the first read or write, not here.
    return simple("BEGIN");
}

// False when no transaction is open or COMMIT fails. After a COMMIT that failed as busy, the
// transaction is still open and can be rolled back or committed again.
bool Database::commit()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return false;
    return simple("COMMIT");
}

// Also false when SQLite has already ended the transaction by itself, as nothing is left to undo.
bool Database::rollback()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return false;
    return simple("ROLLBACK");
}

QStringList Database::columnsOf(const QString &table)
{
    QStringList out;
    const SqlResult r = exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (const QVariantList &row : r.rows)
        out.append(row.first().toString());
    return out;
}

// A new file has user_version 0 and runs all three steps, a file at 2 runs only the last, and one
// at 3 or above runs none. Finished steps stay committed when a later one fails, so the next open
// resumes there. The result is empty on success.
QString Database::migrate(bool learningColumns)
{
    // Each step brings the schema from one user_version to the next, in its own transaction.
    const int version = exec(QStringLiteral("PRAGMA user_version")).scalar().value_or(0).toInt();
    if (version < 1) {
        if (const QString error = applyStep(schemaVersion1(learningColumns)); !error.isEmpty())
            return error;
    }
    if (version < 2) {
        if (const QString error = applyStep(schemaVersion2()); !error.isEmpty())
            return error;
    }
    if (version < 3) {
        if (const QString error = applyStep(schemaVersion3()); !error.isEmpty())
            return error;
    }
    return {};
}

// Each list ends by setting user_version. SQLite keeps that number in the database file under the
// same transaction, so the new tables and their version are committed together.
QString Database::applyStep(const QStringList &statements)
{
    Transaction transaction(*this);
    if (!transaction.begun())
        return lastError().message;
    // Each text is compiled only when its turn comes, so an index can name the table made just
    // before it. Every entry has to hold a single statement, as prepared() compiles no more than
    // the first.
    for (const QString &sql : statements) {
        const SqlResult r = exec(sql);
        if (!r.ok())
            return QStringLiteral("schema: %1").arg(r.error.message);
    }
    return transaction.commit() ? QString() : lastError().message;
}

// Files already at version 1 or later never run this list again, so a change to it reaches new
// databases only. Changes for existing ones need a further step in migrate().
QStringList Database::schemaVersion1(bool learningColumns)
{
    // Starts with a comma because it is added after the last fixed column of profiles; the closing
    // bracket follows separately, so an empty text leaves a valid statement.
    const QString learning = learningColumns ? QStringLiteral(",\n xp INTEGER DEFAULT 0,"
                                                              "\n daily_goal INTEGER DEFAULT 30,"
                                                              "\n longest_streak INTEGER DEFAULT 0,"
                                                              "\n last_learn_day TEXT,"
                                                              "\n streak_freezes INTEGER DEFAULT 1")
                                             : QString();
    // Deleting a user removes the sessions, through them the refresh tokens, and also the one-time
    // tokens and flow states. The tables profiles, user_items and user_devices have no foreign
    // key, so their rows stay until deleted explicitly. NOCASE makes e-mails that differ only in
    // the case of ASCII letters collide.
    const QStringList schema = {
        QStringLiteral("CREATE TABLE users (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " email TEXT NOT NULL UNIQUE COLLATE NOCASE,\n"
                       " password_hash TEXT NOT NULL,\n"
                       " user_metadata TEXT NOT NULL DEFAULT '{}',\n"
                       " created_at TEXT NOT NULL,\n"
                       " updated_at TEXT NOT NULL,\n"
                       " email_confirmed_at TEXT,\n"
                       " last_sign_in_at TEXT,\n"
                       " recovery_sent_at TEXT)"),
        QStringLiteral("CREATE TABLE sessions (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " created_at TEXT NOT NULL,\n"
                       " refreshed_at TEXT)"),
        QStringLiteral("CREATE INDEX sessions_user ON sessions(user_id)"),
        QStringLiteral("CREATE TABLE refresh_tokens (\n"
                       " token_hash TEXT PRIMARY KEY,\n"
                       " token_sealed TEXT NOT NULL,\n"
                       " session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,\n"
                       " parent_hash TEXT,\n"
                       " revoked_at TEXT,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id)"),
        QStringLiteral("CREATE TABLE one_time_tokens (\n"
                       " token_hash TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " kind TEXT NOT NULL,\n"
                       " code_challenge TEXT,\n"
                       " code_challenge_method TEXT,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE flow_states (\n"
                       " auth_code_hash TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " code_challenge TEXT NOT NULL,\n"
                       " code_challenge_method TEXT NOT NULL,\n"
                       " authentication_method TEXT NOT NULL,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE profiles (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " email TEXT,\n"
                       " name TEXT,\n"
                       " language TEXT DEFAULT 'en',\n"
                       " learning_style TEXT,\n"
                       " onboarding_complete INTEGER DEFAULT 0,\n"
                       " streak INTEGER DEFAULT 0,\n"
                       " last_active_day TEXT,\n"
                       " progress TEXT DEFAULT '{}',\n"
                       " recent_topics TEXT DEFAULT '[]'") +
            learning + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE user_items (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL,\n"
                       " collection TEXT NOT NULL,\n"
                       " data TEXT NOT NULL DEFAULT '{}',\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral(
            "CREATE INDEX user_items_owner ON user_items(user_id, collection, created_at)"),
        QStringLiteral("CREATE TABLE user_devices (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL,\n"
                       " install_id TEXT NOT NULL,\n"
                       " label TEXT,\n"
                       " platform TEXT,\n"
                       " app_version TEXT,\n"
                       " last_seen TEXT,\n"
                       " revoked_at TEXT,\n"
                       " created_at TEXT NOT NULL,\n"
                       " UNIQUE (user_id, install_id))"),
        QStringLiteral("PRAGMA user_version = 1"),
    };
    return schema;
}

// Builds on the users table of version 1. The key of ai_usage allows one row per user and day,
// while ai_calls can hold many rows per user. Its first index serves one user's calls within a
// time range, the second a search by age across all users.
QStringList Database::schemaVersion2()
{
    return {
        // Support messages are read by the team here; the REST layer does not serve them.
        QStringLiteral("CREATE TABLE support_messages (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " account_email TEXT,\n"
                       " contact_email TEXT,\n"
                       " message TEXT NOT NULL,\n"
                       " image BLOB,\n"
                       " image_media_type TEXT,\n"
                       " category TEXT,\n"
                       " answer TEXT,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX support_messages_created ON support_messages(created_at)"),
        // Counted in the database so that restarts and several instances agree.
        QStringLiteral("CREATE TABLE ai_usage (\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " day TEXT NOT NULL,\n"
                       " tokens INTEGER NOT NULL DEFAULT 0,\n"
                       " PRIMARY KEY (user_id, day))"),
        QStringLiteral("CREATE TABLE ai_calls (\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " at_ms INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX ai_calls_user ON ai_calls(user_id, at_ms)"),
        QStringLiteral("CREATE INDEX ai_calls_time ON ai_calls(at_ms)"),
        QStringLiteral("PRAGMA user_version = 2"),
    };
}

// The rows refer to no user, so deleting an account leaves them in place. The index over bucket,
// key and time lets the events of one key after a given moment be read as one range. The number
// set at the end has to match the check in migrate().
QStringList Database::schemaVersion3()
{
    return {
        // Sign-in and recovery limits, counted here so that restarts do not forget them. Keys
        // are hashed: they are addresses and e-mails.
        QStringLiteral("CREATE TABLE rate_events (\n"
                       " bucket TEXT NOT NULL,\n"
                       " key_hash TEXT NOT NULL,\n"
                       " at_ms INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX rate_events_key ON rate_events(bucket, key_hash, at_ms)"),
        QStringLiteral("CREATE INDEX rate_events_time ON rate_events(at_ms)"),
        QStringLiteral("PRAGMA user_version = 3"),
    };
}
