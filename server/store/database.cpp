#include "database.h"

#include "crypto.h"

#include <QSqlError>
#include <QSqlRecord>

Database::~Database()
{
    close();
}

namespace {

// SQLite's own words, sorted into what a store can act on. A unique failure names its
// columns ("UNIQUE constraint failed: t.a, t.b"); the constraint is named as PostgreSQL would.
SqlError errorOf(const QSqlError &e)
{
    SqlError out;
    out.kind = SqlError::Kind::Other;
    out.state = e.nativeErrorCode();
    out.message = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    static const QLatin1String unique("UNIQUE constraint failed: ");
    static const QLatin1String primary("PRIMARY KEY constraint failed: ");
    static const QLatin1String notNull("NOT NULL constraint failed: ");
    const QString &m = out.message;
    const bool isUnique = m.startsWith(unique);
    if (isUnique || m.startsWith(primary) || out.state == QLatin1String("2067") ||
        out.state == QLatin1String("1555")) {
        out.kind = SqlError::Kind::Duplicate;
        out.detail = m;
        const qsizetype colon = m.indexOf(QLatin1String(": "));
        QStringList columns;
        QString table;
        for (const QString &part : m.mid(colon + 2).split(QStringLiteral(", "))) {
            table = part.section(QLatin1Char('.'), 0, 0);
            columns << part.section(QLatin1Char('.'), 1);
        }
        // The store's tables have a one-column primary key; wider unique sets are constraints.
        out.constraint = out.state == QLatin1String("1555") || columns.size() == 1
                             ? table + QStringLiteral("_pkey")
                             : table + QLatin1Char('_') + columns.join(QLatin1Char('_')) +
                                   QStringLiteral("_key");
    } else if (m.startsWith(notNull)) {
        out.kind = SqlError::Kind::MissingValue;
        out.column = m.section(QLatin1Char('.'), -1);
    }
    return out;
}

} // namespace

QString Database::open(const QString &path, bool learningColumns)
{
    m_name = QStringLiteral("morvik-") + Crypto::randomToken(6);
    m_handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_handle.setDatabaseName(path);
    m_handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_handle.open())
        return QStringLiteral("cannot open %1: %2").arg(path, m_handle.lastError().text());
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
    if (m_name.isEmpty())
        return;
    m_statements.clear();
    if (m_handle.isOpen())
        m_handle.close();
    m_handle = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

QSqlQuery *Database::prepared(const QString &sql, SqlError &error)
{
    if (const auto it = m_statements.constFind(sql); it != m_statements.cend())
        return it->get();
    auto q = std::make_shared<QSqlQuery>(m_handle);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        error = errorOf(q->lastError());
        return nullptr;
    }
    // Filters make many texts; a full cache starts again rather than grow without end.
    if (m_statements.size() >= 256)
        m_statements.clear();
    m_statements.insert(sql, q);
    return q.get();
}

SqlResult Database::exec(const QString &sql, const QVariantList &binds)
{
    SqlResult out;
    QSqlQuery *q = prepared(sql, out.error);
    if (!q)
        return out;
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        out.error = errorOf(q->lastError());
        q->finish();
        return out;
    }
    if (q->isSelect()) {
        const QSqlRecord record = q->record();
        const int n = record.count();
        out.columns.reserve(n);
        for (int i = 0; i < n; ++i)
            out.columns.append(record.fieldName(i));
        while (q->next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(q->value(i));
            out.rows.append(std::move(row));
        }
    }
    // A statement left open keeps its read snapshot and locks; every call ends its own.
    q->finish();
    return out;
}

bool Database::begin()
{
    return m_handle.transaction();
}

bool Database::commit()
{
    return m_handle.commit();
}

bool Database::rollback()
{
    return m_handle.rollback();
}

QStringList Database::columnsOf(const QString &table)
{
    QStringList out;
    const QSqlRecord record = m_handle.record(table);
    for (int i = 0; i < record.count(); ++i)
        out.append(record.fieldName(i));
    return out;
}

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

QString Database::applyStep(const QStringList &statements)
{
    Transaction transaction(*this);
    if (!transaction.begun())
        return m_handle.lastError().text();
    for (const QString &sql : statements) {
        const SqlResult r = exec(sql);
        if (!r.ok())
            return QStringLiteral("schema: %1").arg(r.error.message);
    }
    return transaction.commit() ? QString() : m_handle.lastError().text();
}

QStringList Database::schemaVersion1(bool learningColumns)
{
    const QString learning = learningColumns ? QStringLiteral(",\n xp INTEGER DEFAULT 0,"
                                                              "\n daily_goal INTEGER DEFAULT 30,"
                                                              "\n longest_streak INTEGER DEFAULT 0,"
                                                              "\n last_learn_day TEXT,"
                                                              "\n streak_freezes INTEGER DEFAULT 1")
                                             : QString();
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
