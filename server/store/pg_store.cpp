/*
 * Opens a PostgreSQL database for the stores and brings its tables up to the newest schema version
 * before anything else uses them. Opening connects first and then migrates; a failure in either
 * step comes back as a failure kind plus an error text. The schema is a list of versions, each a
 * list of SQL statements, and the table schema_migrations records which versions a database
 * already has. An advisory lock held around the whole migration makes instances take turns, so
 * each version is applied once. The column and key choices made here are relied on by the upserts
 * and cascading deletes of SqlStore.
 */
#include "pg_store.h"

#include "stored_time.h"

#include <QScopeGuard>

namespace {

// Any fixed number, the same for every instance: whoever holds it migrates.
constexpr qint64 kMigrationLock = 7270119;

// Builds version 1, with one command per entry because migrate hands each entry to exec on its
// own. The order matters: users comes before the tables that reference it, and sessions before
// refresh_tokens. Deleting a user cascades to sessions, one-time tokens and flow states, and
// deleting a session cascades to its refresh tokens. The tables profiles, user_items and
// user_devices have no such reference, so SqlStore::removeUser clears them itself.
QStringList schemaVersion1(bool learningColumns)
{
    // Starts with a comma because it is appended right after the recent_topics column, before the
    // closing parenthesis. When empty, the column list simply ends at recent_topics.
    const QString learning = learningColumns ? QStringLiteral(",\n xp BIGINT DEFAULT 0,"
                                                              "\n daily_goal BIGINT DEFAULT 30,"
                                                              "\n longest_streak BIGINT DEFAULT 0,"
                                                              "\n last_learn_day TEXT,"
                                                              "\n streak_freezes BIGINT DEFAULT 1")
                                             : QString();
    // Times are kept as ISO 8601 text, as the protocol shows them.
    return {
        QStringLiteral("CREATE TABLE users (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " email TEXT NOT NULL UNIQUE,\n"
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
        QStringLiteral("CREATE INDEX refresh_tokens_parent ON refresh_tokens(parent_hash)"),
        QStringLiteral("CREATE TABLE one_time_tokens (\n"
                       " token_hash TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " kind TEXT NOT NULL,\n"
                       " code_challenge TEXT,\n"
                       " code_challenge_method TEXT,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX one_time_tokens_user ON one_time_tokens(user_id)"),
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
                       " onboarding_complete BOOLEAN DEFAULT false,\n"
                       " streak BIGINT DEFAULT 0,\n"
                       " last_active_day TEXT,\n"
                       " progress JSONB DEFAULT '{}',\n"
                       " recent_topics JSONB DEFAULT '[]'") +
            learning + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE user_items (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL,\n"
                       " collection TEXT NOT NULL,\n"
                       " data JSONB NOT NULL DEFAULT '{}',\n"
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
    };
}

// Version 2 hangs its three tables off users with cascading deletes, so removing an account also
// removes its messages and usage. The primary key (user_id, day) on ai_usage is what
// SqlStore::addAiTokens names in its ON CONFLICT clause; without it that upsert is an error.
QStringList schemaVersion2()
{
    // ai_calls has two indexes because SqlStore::takeAiCall asks two questions: the count goes by
    // user and time, the purge by time alone.
    return {
        QStringLiteral("CREATE TABLE support_messages (\n"
                       " id TEXT PRIMARY KEY,\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " account_email TEXT,\n"
                       " contact_email TEXT,\n"
                       " message TEXT NOT NULL,\n"
                       " image BYTEA,\n"
                       " image_media_type TEXT,\n"
                       " category TEXT,\n"
                       " answer TEXT,\n"
                       " created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX support_messages_created ON support_messages(created_at)"),
        QStringLiteral("CREATE TABLE ai_usage (\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " day TEXT NOT NULL,\n"
                       " tokens BIGINT NOT NULL DEFAULT 0,\n"
                       " PRIMARY KEY (user_id, day))"),
        QStringLiteral("CREATE TABLE ai_calls (\n"
                       " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,\n"
                       " at_ms BIGINT NOT NULL)"),
        QStringLiteral("CREATE INDEX ai_calls_user ON ai_calls(user_id, at_ms)"),
        QStringLiteral("CREATE INDEX ai_calls_time ON ai_calls(at_ms)"),
    };
}

// Version 3 stores events under a bucket and a key hash, with no reference to users, so rows here
// are not removed along with an account. They go when SqlStore purges a bucket by time or clears a
// key.
QStringList schemaVersion3()
{
    // The first index serves counting one key's events in a window, the second the purge, which
    // names only the bucket and a time.
    return {
        QStringLiteral("CREATE TABLE rate_events (\n"
                       " bucket TEXT NOT NULL,\n"
                       " key_hash TEXT NOT NULL,\n"
                       " at_ms BIGINT NOT NULL)"),
        QStringLiteral("CREATE INDEX rate_events_key ON rate_events(bucket, key_hash, at_ms)"),
        QStringLiteral("CREATE INDEX rate_events_time ON rate_events(bucket, at_ms)"),
    };
}

} // namespace

// Returns None only when the connection is up and the schema is current. A connection failure is
// passed on as it is, so a caller can tell a server that does not answer from one that refuses.
PgConnection::Failure PgStore::open(const QString &url, const QString &password,
                                    bool learningColumns, QString *error)
{
    const PgConnection::Failure failure = m_pg.open(url, password, error);
    if (failure != PgConnection::Failure::None)
        return failure;
    // A failed migration counts as Refused, not Unreachable, so it is not reported as something
    // worth trying again. The text may quote the database's own message, so the password is
    // replaced before it leaves.
    if (const QString problem = migrate(learningColumns); !problem.isEmpty()) {
        *error = m_pg.withoutPassword(problem);
        m_pg.close();
        return PgConnection::Failure::Refused;
    }
    return PgConnection::Failure::None;
}

// Returns an empty string on success, otherwise the error text. The lock is taken before the
// version is read: reading first would let two instances both see the old version and both try to
// create the same tables.
QString PgStore::migrate(bool learningColumns)
{
    // Instances starting together wait here for the one that migrates, then find nothing to do.
    const SqlResult locked =
        m_pg.exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {kMigrationLock});
    if (!locked.ok())
        return QStringLiteral("schema: %1").arg(locked.error.message);
    // The lock belongs to the database session, not to a transaction, so it spans all the commits
    // below and must be released by hand. The guard does this on every return from here on. It is
    // set up only once the lock is held, and outside the loop, so a step's Transaction goes out of
    // scope before the unlock runs.
    const auto unlock = qScopeGuard(
        [this] { m_pg.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kMigrationLock}); });
    const SqlResult table =
        m_pg.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (\n"
                                 " version INTEGER PRIMARY KEY,\n"
                                 " applied_at TEXT NOT NULL)"));
    if (!table.ok())
        return QStringLiteral("schema: %1").arg(table.error.message);
    // MAX over an empty table is NULL, which COALESCE turns into 0, meaning that no version has
    // been applied.
    const int version = m_pg.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM "
                                                 "schema_migrations"))
                            .scalar()
                            .value_or(0)
                            .toInt();
    // Position in this list is the version minus one, so new versions go at the end and existing
    // entries keep their place. A database at version 1 starts at index 1, runs schemaVersion2 and
    // schemaVersion3, and notes versions 2 and 3. The learningColumns choice therefore has an
    // effect only when the stored version is 0.
    const QList<QStringList> steps = {schemaVersion1(learningColumns), schemaVersion2(),
                                      schemaVersion3()};
    // A database already at 3 or above skips the loop and counts as up to date.
    for (int step = version; step < steps.size(); ++step) {
        // One transaction per version: PostgreSQL can roll back CREATE TABLE, so a version's
        // tables and its row in schema_migrations appear together or not at all. If version 3
        // fails, version 2 stays committed and the next start resumes at 3.
        Transaction transaction(m_pg);
        if (!transaction.begun())
            return QStringLiteral("schema: cannot begin a transaction");
        for (const QString &sql : steps.at(step)) {
            const SqlResult r = m_pg.exec(sql);
            if (!r.ok())
                return QStringLiteral("schema version %1: %2").arg(step + 1).arg(r.error.message);
        }
        const SqlResult noted = m_pg.exec(QStringLiteral("INSERT INTO schema_migrations "
                                                         "(version, applied_at) VALUES (?, ?)"),
                                          {step + 1, StoredTime::now()});
        if (!noted.ok() || !transaction.commit())
            return QStringLiteral("schema version %1: %2").arg(step + 1).arg(noted.error.message);
    }
    return {};
}
