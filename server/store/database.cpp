#include "database.h"

#include "crypto.h"

#include <QSqlRecord>

Database::~Database()
{
    close();
}

QString Database::open(const QString &path, bool learningColumns)
{
    m_name = QStringLiteral("morvik-") + Crypto::randomToken(6);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text());
    for (const char *pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        QSqlQuery q = exec(QLatin1String(pragma));
        if (q.lastError().isValid())
            return q.lastError().text();
    }
    return migrate(learningColumns);
}

void Database::close()
{
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return q;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    q.exec();
    return q;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    if (q.lastError().isValid() || !q.next())
        return std::nullopt;
    return q.value(0);
}

bool Database::begin()
{
    return handle().transaction();
}

bool Database::commit()
{
    return handle().commit();
}

bool Database::rollback()
{
    return handle().rollback();
}

QStringList Database::columnsOf(const QString &table) const
{
    QStringList out;
    const QSqlRecord record = handle().record(table);
    for (int i = 0; i < record.count(); ++i)
        out.append(record.fieldName(i));
    return out;
}

QString Database::migrate(bool learningColumns)
{
    // Each step brings the schema from one user_version to the next, in its own transaction.
    const int version = scalar(QStringLiteral("PRAGMA user_version")).value_or(0).toInt();
    if (version < 1) {
        if (const QString error = applyStep(schemaVersion1(learningColumns)); !error.isEmpty())
            return error;
    }
    if (version < 2) {
        if (const QString error = applyStep(schemaVersion2()); !error.isEmpty())
            return error;
    }
    return {};
}

QString Database::applyStep(const QStringList &statements)
{
    Transaction transaction(*this);
    if (!transaction.begun())
        return handle().lastError().text();
    for (const QString &sql : statements) {
        QSqlQuery q = exec(sql);
        if (q.lastError().isValid())
            return QStringLiteral("schema: %1").arg(q.lastError().text());
    }
    return transaction.commit() ? QString() : handle().lastError().text();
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
