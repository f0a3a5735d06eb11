/*
 * Turns the calls of the stores (accounts, sessions, tokens, served tables, usage counts, rate
 * limits) into SQL that runs on SQLite or PostgreSQL. Statements pass through SqlStore::exec to
 * the one connection behind m_sql, and helpers turn the returned rows into records. Calls that
 * must change several tables together open a Transaction on that connection and commit last. On
 * PostgreSQL, row locks and advisory locks keep several instances apart; on SQLite, live sessions
 * are also remembered in memory, and exec forgets them when sessions or users are deleted. Queries
 * on served tables are built from column definitions and filters, with the values bound
 * separately.
 */
#include "sql_store.h"

#include "crypto.h"

#include <QHash>
#include <QJsonDocument>

namespace {

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Stores a missing optional text as NULL instead of an empty string. The null variant still
// carries the string type. On reading, toString turns NULL back into an empty string, so the
// record looks the same afterwards.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// userFrom reads these columns by position, so a change to this list must be matched there.
const QString kUserColumns =
    QStringLiteral("SELECT id, email, password_hash, user_metadata, created_at, updated_at, "
                   "email_confirmed_at, last_sign_in_at, recovery_sent_at FROM users ");

// A failed statement and an unknown user both give nothing. The record's order differs from the
// query's: user_metadata is column 3 but is the record's last member, so the indexes run 0, 1, 2,
// 4 to 8, then 3.
std::optional<UserRecord> userFrom(const SqlResult &r)
{
    if (!r.ok() || r.rows.isEmpty())
        return std::nullopt;
    const QVariantList &v = r.rows.first();
    return UserRecord{v.at(0).toString(),
                      v.at(1).toString(),
                      v.at(2).toString(),
                      v.at(4).toString(),
                      v.at(5).toString(),
                      v.at(6).toString(),
                      v.at(7).toString(),
                      v.at(8).toString(),
                      QJsonDocument::fromJson(v.at(3).toString().toUtf8()).object()};
}

QString quoted(const QString &identifier)
{
    // Identifiers come from the fixed table definitions only; quoting keeps them literal.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// SQL for a column, or for a key of a JSON column read as text (as "->>" does), with the values
// it binds.
QString expression(SqlDialect dialect, const ColumnRef &ref, QVariantList &binds)
{
    // A plain column binds nothing; only JSON keys add values.
    if (ref.jsonKey.isEmpty())
        return quoted(ref.column);
    if (dialect == SqlDialect::Postgres) {
        // The key is bound, not written into the SQL. The cast is needed because "->>" takes
        // either a text key or an integer index, and an untyped placeholder would leave the choice
        // open.
        binds << ref.jsonKey;
        return QStringLiteral("(%1 ->> CAST(? AS text))").arg(quoted(ref.column));
    }
    // For the key topic the path is $."topic"; the quotes make SQLite take the key as one name
    // even when it contains a dot.
    const QString path = QStringLiteral("$.\"%1\"").arg(ref.jsonKey);
    // Bound four times because the expression below has four placeholders. The CASE makes SQLite
    // answer as PostgreSQL does: json_extract would give 1 for a JSON true, where "->>" gives the
    // text true. A missing key or a JSON null ends as NULL in both.
    binds << path << path << path << path;
    return QStringLiteral(
               "(CASE json_type(%1, ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' "
               "WHEN 'object' THEN json_extract(%1, ?) WHEN 'array' THEN "
               "json_extract(%1, ?) ELSE CAST(json_extract(%1, ?) AS TEXT) END)")
        .arg(quoted(ref.column));
}

// SQL and binds for the WHERE part: ownership first, then the filters.
QString whereClause(SqlDialect dialect, const TableDef &t, const QString &owner,
                    const QList<RowFilter> &filters, QVariantList &binds)
{
    // For owner u1 and the filter name eq x this gives "user_id" = ? AND ("name" = ?) when the
    // owner column is user_id, and appends u1, x to binds. The owner test is added whatever the
    // filters are, so select, count, update and remove stay within one owner's rows. Values are
    // appended to what binds already holds, so a caller must add the values of earlier
    // placeholders first.
    const bool pg = dialect == SqlDialect::Postgres;
    QStringList parts;
    parts << QStringLiteral("%1 = ?").arg(quoted(t.ownerColumn));
    binds << owner;
    for (const RowFilter &f : filters) {
        const bool asText = !f.ref.jsonKey.isEmpty();
        // Collects the values of this one filter: those of the left side first, then the
        // operand's, in the order their placeholders stand in the SQL.
        QVariantList local;
        const QString lhs = expression(dialect, f.ref, local);
        QString sql;
        if (f.op == QLatin1String("is")) {
            const QString v = f.values.first().toString();
            if (v == QLatin1String("null") || v == QLatin1String("unknown")) {
                sql = lhs + QStringLiteral(" IS NULL");
            } else {
                // A JSON key is compared as text, so the operand is the word true or false; a
                // plain column gets 1 or 0.
                const bool truth = v == QLatin1String("true");
                local << (asText
                              ? QVariant(truth ? QStringLiteral("true") : QStringLiteral("false"))
                              : QVariant(truth ? 1 : 0));
                // A null-safe comparison yields true or false even for NULL, where "=" would yield
                // NULL. That matters once negated: "not is true" keeps rows whose column is NULL,
                // because NOT (false) is true, while NOT (NULL) would drop them.
                sql = lhs +
                      (pg ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
            }
        } else if (f.op == QLatin1String("in")) {
            if (f.values.isEmpty()) {
                sql = QStringLiteral("1 = 0");
            } else {
                QStringList marks;
                for (const QVariant &v : f.values) {
                    local << v;
                    marks << QStringLiteral("?");
                }
                sql = lhs + QStringLiteral(" IN (%1)").arg(marks.join(QLatin1Char(',')));
            }
        } else if (f.op == QLatin1String("like")) {
            // "*" and "%" are both wildcards; the match is case-sensitive (GLOB on SQLite).
            if (pg) {
                local << f.values.first().toString().replace(QLatin1Char('*'), QLatin1Char('%'));
                sql = lhs + QStringLiteral(" LIKE ?");
            } else {
                // The pattern ab% becomes ab* here, since GLOB knows only "*" as the wildcard for
                // any run of characters. LIKE would not do, as SQLite's LIKE ignores the case of
                // ASCII letters.
                local << f.values.first().toString().replace(QLatin1Char('%'), QLatin1Char('*'));
                sql = lhs + QStringLiteral(" GLOB ?");
            }
        } else if (f.op == QLatin1String("ilike")) {
            // SQLite's plain LIKE already ignores case for ASCII letters, so it stands in for
            // ILIKE, and both engines use "%" as wildcard.
            local << f.values.first().toString().replace(QLatin1Char('*'), QLatin1Char('%'));
            sql = lhs + (pg ? QStringLiteral(" ILIKE ?") : QStringLiteral(" LIKE ?"));
        } else {
            // The remaining operators are plain comparisons. An op that is not listed gives an
            // empty symbol and so a statement the database rejects, which means a new operator
            // needs an entry here or a branch above.
            static const QHash<QString, QString> symbols{
                {QStringLiteral("eq"), QStringLiteral("=")},
                {QStringLiteral("neq"), QStringLiteral("<>")},
                {QStringLiteral("gt"), QStringLiteral(">")},
                {QStringLiteral("gte"), QStringLiteral(">=")},
                {QStringLiteral("lt"), QStringLiteral("<")},
                {QStringLiteral("lte"), QStringLiteral("<=")}};
            local << f.values.first();
            sql = QStringLiteral("%1 %2 ?").arg(lhs, symbols.value(f.op));
        }
        // The parentheses keep NOT applied to the whole filter and keep the filters apart when
        // they are joined with AND.
        parts << (f.negated ? QStringLiteral("NOT (%1)").arg(sql)
                            : QStringLiteral("(%1)").arg(sql));
        binds << local;
    }
    return parts.join(QStringLiteral(" AND "));
}

// Carries over only what the row interface promises for each kind: constraint and detail for a
// duplicate, the column for a missing value. Anything else becomes the default failure, whose kind
// is Other.
RowFailure failureOf(const SqlError &error)
{
    switch (error.kind) {
    case SqlError::Kind::Duplicate:
        return {RowFailure::Kind::Duplicate, {}, error.detail, error.constraint};
    case SqlError::Kind::MissingValue:
        return {RowFailure::Kind::MissingValue, error.column, {}, {}};
    case SqlError::Kind::None:
    case SqlError::Kind::Other:
        break;
    }
    return {};
}

// Every row a finished statement returned, or why it failed.
RowResult resultOf(const SqlResult &r)
{
    RowResult out;
    if (!r.ok()) {
        out.failure = failureOf(r.error);
        return out;
    }
    // Rows become maps by column name, so the order of the columns in the table does not matter to
    // the reader. A statement that succeeds without returning rows gives an empty list and no
    // failure.
    out.rows.reserve(r.rows.size());
    for (const QVariantList &values : r.rows) {
        Row row;
        for (int i = 0; i < r.columns.size(); ++i)
            row.insert(r.columns.at(i), values.at(i));
        out.rows.append(std::move(row));
    }
    return out;
}

// The newline keeps bucket and key apart: bucket a with key bc hashes "a\nbc", bucket ab with key
// c hashes "ab\nc", so the two do not meet as plain joining would make them. Only the hex digest
// reaches the table, not the key itself.
QString keyHash(const QString &bucket, const QString &key)
{
    return QString::fromLatin1(Crypto::sha256((bucket + QLatin1Char('\n') + key).toUtf8()).toHex());
}

} // namespace

// Begin, commit and rollback are passed to the connection, so a Transaction opened over the store
// covers the same statements as one opened over m_sql.
bool SqlStore::begin()
{
    return m_sql->begin();
}

bool SqlStore::commit()
{
    return m_sql->commit();
}

bool SqlStore::rollback()
{
    return m_sql->rollback();
}

// The memory is cleared before the statement runs and whether or not it succeeds; a needless clear
// only costs sessionEmail a new query. The test looks at the exact start of the text, so a
// statement that deletes sessions or users must begin with these words, in this case and spacing,
// and must go through this method.
SqlResult SqlStore::exec(const QString &sql, const QVariantList &binds) const
{
    // Whatever removes sessions or accounts makes the remembered sessions unsure.
    if (!m_liveSessions.isEmpty() && (sql.startsWith(QLatin1String("DELETE FROM sessions")) ||
                                      sql.startsWith(QLatin1String("DELETE FROM users"))))
        m_liveSessions.clear();
    return m_sql->exec(sql, binds);
}

// Makes callers with the same key wait for each other on PostgreSQL. The lock lasts until the
// current transaction ends, so a caller must begin one first and do its reading and writing before
// the commit. Keys are hashed to 64 bits; two keys with the same hash would merely wait for each
// other.
bool SqlStore::lockKey(const QString &key) const
{
    // SQLite has one writer at a time, and only one process serves a database file.
    if (!postgres())
        return true;
    return exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), {key}).ok();
}

// Stops at the first failure, when earlier statements have already run. Callers therefore hold a
// Transaction and commit only when this returns true.
bool SqlStore::execAll(const QList<std::pair<QString, QVariantList>> &statements) const
{
    for (const auto &[sql, binds] : statements) {
        if (!exec(sql, binds).ok())
            return false;
    }
    return true;
}

std::optional<UserRecord> SqlStore::user(const QString &id) const
{
    return userFrom(exec(kUserColumns + QStringLiteral("WHERE id = ?"), {id}));
}

std::optional<UserRecord> SqlStore::userByEmail(const QString &email) const
{
    return userFrom(exec(kUserColumns + QStringLiteral("WHERE email = ?"), {email}));
}

// False covers any failure, including an email that is already taken, since the column is unique.
bool SqlStore::addUser(const UserRecord &u)
{
    return exec(QStringLiteral("INSERT INTO users (id, email, password_hash, user_metadata, "
                               "created_at, updated_at, email_confirmed_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {u.id, u.email, u.passwordHash, compactJson(u.metadata), u.createdAt, u.updatedAt,
                 nullIfEmpty(u.emailConfirmedAt)})
        .ok();
}

void SqlStore::setUserMetadata(const QString &userId, const QJsonObject &metadata,
                               const QString &now)
{
    exec(QStringLiteral("UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?"),
         {compactJson(metadata), now, userId});
}

// The new hash and the end of the user's other sessions belong to one transaction. The session
// named by keptSessionId survives; an empty id ends them all.
void SqlStore::changePassword(const QString &userId, const QString &passwordHash,
                              const QString &now, const QString &keptSessionId)
{
    Transaction transaction(*m_sql);
    exec(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"),
         {passwordHash, now, userId});
    endSessions(userId, keptSessionId);
    transaction.commit();
}

void SqlStore::removeUser(const QString &userId)
{
    // The served tables name their owner without a foreign key, so they are cleared here.
    Transaction transaction(*m_sql);
    // The account goes last; its sessions, tokens, messages and usage rows follow through
    // cascading references. In profiles the id is itself the user's id, hence the different
    // column. The last statement also makes exec forget the remembered sessions.
    for (const char *sql :
         {"DELETE FROM user_items WHERE user_id = ?", "DELETE FROM user_devices WHERE user_id = ?",
          "DELETE FROM profiles WHERE id = ?", "DELETE FROM users WHERE id = ?"})
        exec(QLatin1String(sql), {userId});
    transaction.commit();
}

// The session row is inserted before its refresh token, which references it. This first token has
// a null parent_hash, marking the root of the chain that spendRefreshToken extends.
bool SqlStore::startSession(const QString &sessionId, const QString &userId,
                            const SealedToken &refreshToken, const QString &now)
{
    Transaction transaction(*m_sql);
    return transaction.begun() &&
           execAll({{QStringLiteral("INSERT INTO sessions (id, user_id, created_at) "
                                    "VALUES (?, ?, ?)"),
                     {sessionId, userId, now}},
                    {QStringLiteral("UPDATE users SET last_sign_in_at = ? WHERE id = ?"),
                     {now, userId}},
                    {QStringLiteral("INSERT INTO refresh_tokens (token_hash, token_sealed, "
                                    "session_id, parent_hash, created_at) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {refreshToken.hash, refreshToken.sealed, sessionId,
                      QVariant(QMetaType::fromType<QString>()), now}}}) &&
           transaction.commit();
}

// Answers the account's email when the session exists and belongs to the user, otherwise nothing.
// Only found sessions are remembered, so one that starts later is not hidden by an earlier miss.
// None of this store's statements changes an email, so the remembered one stays right.
std::optional<QString> SqlStore::sessionEmail(const QString &sessionId, const QString &userId) const
{
    // On SQLite this process is the database's only writer, so a session it saw stays valid
    // until this store removes sessions or accounts; on PostgreSQL another instance may end it.
    const bool remember = !postgres();
    if (remember) {
        const auto known = m_liveSessions.constFind(sessionId);
        // An entry under another user is not an answer; the query below then decides, and it
        // checks the user too.
        if (known != m_liveSessions.cend() && known->first == userId)
            return known->second;
    }
    const auto email = exec(QStringLiteral("SELECT u.email FROM sessions s JOIN users u "
                                           "ON u.id = s.user_id WHERE s.id = ? AND u.id = ?"),
                            {sessionId, userId})
                           .scalar();
    if (!email)
        return std::nullopt;
    if (remember) {
        // Caps the memory at 10000 entries by dropping them all; sessions still in use come back
        // with their next query.
        if (m_liveSessions.size() >= 10000)
            m_liveSessions.clear();
        m_liveSessions.insert(sessionId, {userId, email->toString()});
    }
    return email->toString();
}

// Each session has a chain of refresh tokens linked by parent_hash. Spending live token A revokes
// it and inserts B with A as parent: Rotated. Presenting A again within the grace period while B
// is still live returns B's sealed form: Reissued. Presenting A later, or once B has been spent
// too, deletes the session: AlreadyUsed. This lets a client that lost the answer to a refresh try
// again without being signed out.
RefreshOutcome SqlStore::spendRefreshToken(const QString &hash, const SealedToken &next,
                                           const QString &now, const QString &graceFrom)
{
    RefreshOutcome out;
    Transaction transaction(*m_sql);
    if (!transaction.begun())
        return out;
    // The row stays locked until commit: a second instance presenting the same token waits
    // here and then sees it spent.
    const SqlResult found =
        exec(QStringLiteral("SELECT t.session_id, t.revoked_at, s.user_id FROM refresh_tokens t "
                            "JOIN sessions s ON s.id = t.session_id WHERE t.token_hash = ?") +
                 (postgres() ? QStringLiteral(" FOR UPDATE OF t") : QString()),
             {hash});
    if (!found.ok() || found.rows.isEmpty())
        return out;
    // The ids are filled in before the cases part, so a reissue or a reuse also tells whose
    // session it was.
    out.sessionId = found.rows.first().at(0).toString();
    const QVariant revokedAt = found.rows.first().at(1);
    out.userId = found.rows.first().at(2).toString();

    if (revokedAt.isNull()) {
        // Revoking the old token, noting the refresh and adding its successor stand or fall
        // together. Without that, a failure halfway could leave the session with no live token, or
        // with two.
        const bool rotated =
            execAll({{QStringLiteral("UPDATE refresh_tokens SET revoked_at = ? "
                                     "WHERE token_hash = ?"),
                      {now, hash}},
                     {QStringLiteral("UPDATE sessions SET refreshed_at = ? WHERE id = ?"),
                      {now, out.sessionId}},
                     {QStringLiteral("INSERT INTO refresh_tokens (token_hash, token_sealed, "
                                     "session_id, parent_hash, created_at) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {next.hash, next.sealed, out.sessionId, hash, now}}}) &&
            transaction.commit();
        out.kind = rotated ? RefreshOutcome::Kind::Rotated : RefreshOutcome::Kind::NotFound;
        return out;
    }
    // Only the immediate parent of the current token, and only for a short while.
    if (revokedAt.toString() >= graceFrom) {
        // The times are compared as text, which works because ISO 8601 strings of one format sort
        // by time. With graceFrom at 12:00:20, a token revoked at 12:00:25 still qualifies and one
        // revoked at 12:00:15 does not. Asking for a child that is not revoked rules out tokens
        // further back in the chain.
        const auto child = exec(QStringLiteral("SELECT token_sealed FROM refresh_tokens WHERE "
                                               "parent_hash = ? AND revoked_at IS NULL"),
                                {hash})
                               .scalar();
        if (child) {
            out.kind = RefreshOutcome::Kind::Reissued;
            out.childSealed = child->toString();
            transaction.commit();
            return out;
        }
    }
    // Reuse of a spent token: the whole family ends with its session.
    exec(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {out.sessionId});
    // Committing is what makes the deletion last, and the cascade takes the session's refresh
    // tokens with it.
    transaction.commit();
    out.kind = RefreshOutcome::Kind::AlreadyUsed;
    return out;
}

void SqlStore::endSession(const QString &sessionId)
{
    exec(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {sessionId});
}

void SqlStore::endSessions(const QString &userId, const QString &keptSessionId)
{
    if (keptSessionId.isEmpty())
        exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
    else
        exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"),
             {userId, keptSessionId});
}

// Leaves a user with at most one recovery token: older ones are deleted before the new one is
// inserted, so an earlier token stops working. The time of sending is noted in the same
// transaction.
bool SqlStore::replaceRecoveryToken(const OneTimeToken &token)
{
    Transaction transaction(*m_sql);
    return transaction.begun() &&
           execAll({{QStringLiteral("DELETE FROM one_time_tokens WHERE user_id = ? AND "
                                    "kind = 'recovery'"),
                     {token.userId}},
                    {QStringLiteral("INSERT INTO one_time_tokens (token_hash, user_id, kind, "
                                    "code_challenge, code_challenge_method, created_at) "
                                    "VALUES (?, ?, 'recovery', ?, ?, ?)"),
                     {token.hash, token.userId, nullIfEmpty(token.challenge),
                      nullIfEmpty(token.challengeMethod), token.createdAt}},
                    {QStringLiteral("UPDATE users SET recovery_sent_at = ? WHERE id = ?"),
                     {token.createdAt, token.userId}}}) &&
           transaction.commit();
}

namespace {

// Reads by position, so both callers must list user_id, code_challenge, code_challenge_method and
// created_at in this order. The hash is not fetched, as the caller already has it.
std::optional<OneTimeToken> tokenFrom(const QString &hash, const SqlResult &r)
{
    if (!r.ok() || r.rows.isEmpty())
        return std::nullopt;
    const QVariantList &v = r.rows.first();
    return OneTimeToken{hash, v.at(0).toString(), v.at(1).toString(), v.at(2).toString(),
                        v.at(3).toString()};
}

} // namespace

// Looks the token up without using it up; takeRecoveryToken is the one that spends it. Neither
// checks its age, but createdAt is handed back for the caller to judge.
std::optional<OneTimeToken> SqlStore::recoveryToken(const QString &hash) const
{
    return tokenFrom(hash, exec(QStringLiteral("SELECT user_id, code_challenge, "
                                               "code_challenge_method, created_at FROM "
                                               "one_time_tokens WHERE token_hash = ? "
                                               "AND kind = 'recovery'"),
                                {hash}));
}

// Finding and deleting are one statement, so of two calls racing with the same hash only one gets
// the row back.
std::optional<OneTimeToken> SqlStore::takeRecoveryToken(const QString &hash)
{
    return tokenFrom(hash, exec(QStringLiteral("DELETE FROM one_time_tokens WHERE token_hash = ? "
                                               "AND kind = 'recovery' RETURNING user_id, "
                                               "code_challenge, code_challenge_method, "
                                               "created_at"),
                                {hash}));
}

// The token is taken inside the transaction, so its removal is committed only together with the
// new password. An unknown or already used token returns false before the account is touched. On
// success the user's other one-time tokens and all sessions go as well.
bool SqlStore::resetPassword(const QString &tokenHash, const QString &passwordHash,
                             const QString &now)
{
    Transaction transaction(*m_sql);
    if (!transaction.begun())
        return false;
    const auto token = takeRecoveryToken(tokenHash);
    if (!token)
        return false;
    return execAll(
               {{QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? "
                                "WHERE id = ?"),
                 {passwordHash, now, token->userId}},
                {QStringLiteral("DELETE FROM one_time_tokens WHERE user_id = ?"), {token->userId}},
                {QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {token->userId}}}) &&
           transaction.commit();
}

void SqlStore::addFlowState(const FlowState &state)
{
    exec(QStringLiteral("INSERT INTO flow_states (auth_code_hash, user_id, code_challenge, "
                        "code_challenge_method, authentication_method, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?)"),
         {state.codeHash, state.userId, state.challenge, state.challengeMethod, state.authMethod,
          state.createdAt});
}

std::optional<FlowState> SqlStore::flowState(const QString &codeHash) const
{
    const SqlResult r =
        exec(QStringLiteral("SELECT user_id, code_challenge, code_challenge_method, "
                            "authentication_method, created_at FROM flow_states "
                            "WHERE auth_code_hash = ?"),
             {codeHash});
    if (!r.ok() || r.rows.isEmpty())
        return std::nullopt;
    const QVariantList &v = r.rows.first();
    return FlowState{codeHash,           v.at(0).toString(), v.at(1).toString(),
                     v.at(2).toString(), v.at(3).toString(), v.at(4).toString()};
}

// True only for the call that really deleted the row. RETURNING makes that visible, so a caller
// can let this answer decide who may use the code when two requests bring the same one.
bool SqlStore::removeFlowState(const QString &codeHash)
{
    const SqlResult r = exec(QStringLiteral("DELETE FROM flow_states WHERE auth_code_hash = ? "
                                            "RETURNING auth_code_hash"),
                             {codeHash});
    return r.ok() && !r.rows.isEmpty();
}

QStringList SqlStore::columnsOf(const QString &table) const
{
    return m_sql->columnsOf(table);
}

RowResult SqlStore::select(const TableDef &t, const QString &owner, const RowQuery &q) const
{
    const SqlDialect dialect = m_sql->dialect();
    QVariantList binds;
    // Building the WHERE part also fills binds, so it has to happen before the ORDER BY terms,
    // which may bind JSON keys, and before limit and offset. That is the order of the placeholders
    // in the finished text.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                      .arg(quoted(t.name), whereClause(dialect, t, owner, q.filters, binds));
    if (!q.order.isEmpty()) {
        QStringList terms;
        for (const OrderTerm &o : q.order) {
            // Unless told otherwise, nulls come last when ascending and first when descending.
            // This is PostgreSQL's default; SQLite's is the opposite, so the choice is always
            // written out and both engines sort alike.
            const bool nullsFirst = o.nullsFirst.value_or(o.descending);
            terms << QStringLiteral("%1 %2 NULLS %3")
                         .arg(expression(dialect, o.ref, binds),
                              o.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    // PostgreSQL reads a null limit as none; SQLite a negative one.
    binds << (q.limit ? QVariant(*q.limit)
                      : (postgres() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(-1)))
          << q.offset.value_or(0);
    return resultOf(exec(sql, binds));
}

// Limit and offset play no part here. A failed query also counts as 0.
qint64 SqlStore::count(const TableDef &t, const QString &owner,
                       const QList<RowFilter> &filters) const
{
    QVariantList binds;
    const QString where = whereClause(m_sql->dialect(), t, owner, filters, binds);
    return exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(t.name), where),
                binds)
        .scalar()
        .value_or(0)
        .toLongLong();
}

// The owner is not written by this method: values must already contain the owner column, and the
// owner argument only guards the merge. A result with neither rows nor failure means that nothing
// was written, either because the conflict was ignored or because the existing row belongs to
// someone else.
RowResult SqlStore::insert(const TableDef &t, const QString &owner, const ColumnValues &values,
                           const QStringList &conflictColumns, OnConflict onConflict)
{
    QStringList names;
    QStringList marks;
    QVariantList binds;
    for (const auto &[name, value] : values) {
        names << quoted(name);
        marks << QStringLiteral("?");
        binds << value;
    }
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QStringList conflictQuoted;
    for (const QString &c : conflictColumns)
        conflictQuoted << quoted(c);
    if (onConflict == OnConflict::Ignore) {
        sql += QStringLiteral(" ON CONFLICT (%1) DO NOTHING")
                   .arg(conflictQuoted.join(QLatin1Char(',')));
    } else if (onConflict == OnConflict::Merge) {
        // "excluded" names the row that was to be inserted, so each given column takes its new
        // value and columns that were not given keep theirs.
        QStringList sets;
        for (const auto &[name, value] : values)
            sets << QStringLiteral("%1 = excluded.%1").arg(quoted(name));
        // Another learner's row is never overwritten.
        sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2 WHERE %3.%4 = ?")
                   .arg(conflictQuoted.join(QLatin1Char(',')), sets.join(QLatin1Char(',')),
                        quoted(t.name), quoted(t.ownerColumn));
        // The owner's placeholder stands after those of VALUES, so it is bound last.
        binds << owner;
    }
    sql += QStringLiteral(" RETURNING *");
    return resultOf(exec(sql, binds));
}

RowResult SqlStore::update(const TableDef &t, const QString &owner, const QList<RowFilter> &filters,
                           const ColumnValues &values)
{
    // The SET values are bound before whereClause adds its own, since SET comes first in the text.
    // An empty values list would leave SET without a column, and the database rejects that.
    QStringList sets;
    QVariantList binds;
    for (const auto &[name, value] : values) {
        sets << QStringLiteral("%1 = ?").arg(quoted(name));
        binds << value;
    }
    const QString where = whereClause(m_sql->dialect(), t, owner, filters, binds);
    return resultOf(exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                             .arg(quoted(t.name), sets.join(QLatin1Char(',')), where),
                         binds));
}

RowResult SqlStore::remove(const TableDef &t, const QString &owner, const QList<RowFilter> &filters)
{
    QVariantList binds;
    const QString where = whereClause(m_sql->dialect(), t, owner, filters, binds);
    return resultOf(exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING *").arg(quoted(t.name), where), binds));
}

// The upsert leaves id, created_at and revoked_at out of its SET list. A known installation keeps
// its first id and date, and a revoked one stays revoked however often it reports in, though its
// label, version and last_seen are refreshed. It depends on the unique pair (user_id, install_id).
std::optional<bool> SqlStore::touchDevice(const DeviceTouch &d)
{
    Transaction transaction(*m_sql);
    const SqlResult r =
        exec(QStringLiteral("INSERT INTO user_devices (id, user_id, install_id, "
                            "label, platform, app_version, last_seen, created_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT (user_id, install_id) DO UPDATE SET "
                            "label = excluded.label, platform = excluded.platform, "
                            "app_version = excluded.app_version, "
                            "last_seen = excluded.last_seen "
                            "RETURNING revoked_at"),
             {d.id, d.userId, d.installId, d.label, d.platform, d.appVersion, d.now, d.now});
    if (!r.ok() || r.rows.isEmpty())
        return std::nullopt;
    const bool revoked = !r.rows.first().first().isNull();
    if (!transaction.commit())
        return std::nullopt;
    return revoked;
}

// Records one call if the user has room left in the window. With maxCalls 3, two recent calls let
// this one through as the third, and three refuse it. False also stands for a failed lock, count
// or insert, so a call is granted only once it is safely recorded.
bool SqlStore::takeAiCall(const QString &userId, qint64 atMs, qint64 windowStartMs, qint64 maxCalls)
{
    // Counting and adding are one step per user: calls racing on several instances wait here.
    Transaction transaction(*m_sql);
    if (!transaction.begun() || !lockKey(QStringLiteral("ai_calls:") + userId))
        return false;
    // The purge takes rows up to and including windowStartMs, for all users; the count takes those
    // after it. With a start of 40000, a call at 40000 is gone and one at 40001 counts.
    exec(QStringLiteral("DELETE FROM ai_calls WHERE at_ms <= ?"), {windowStartMs});
    // A limit of zero or less means no limit, but the call is still recorded.
    if (maxCalls > 0) {
        const auto recent = exec(QStringLiteral("SELECT COUNT(*) FROM ai_calls WHERE "
                                                "user_id = ? AND at_ms > ?"),
                                 {userId, windowStartMs})
                                .scalar();
        if (!recent || recent->toLongLong() >= maxCalls)
            return false;
    }
    return exec(QStringLiteral("INSERT INTO ai_calls (user_id, at_ms) VALUES (?, ?)"),
                {userId, atMs})
               .ok() &&
           transaction.commit();
}

// A day without a row gives 0, and so does a failed query.
qint64 SqlStore::aiTokens(const QString &userId, const QDate &day) const
{
    return exec(QStringLiteral("SELECT tokens FROM ai_usage WHERE user_id = ? AND day = ?"),
                {userId, day.toString(Qt::ISODate)})
        .scalar()
        .value_or(0)
        .toLongLong();
}

// The first call of a day inserts the row, later ones add to it: 120 stored and 30 new make 150.
// Adding inside the statement avoids a separate read, so simultaneous calls do not overwrite each
// other's sums.
void SqlStore::addAiTokens(const QString &userId, const QDate &day, qint64 tokens,
                           const QDate &keepFrom)
{
    exec(QStringLiteral("INSERT INTO ai_usage (user_id, day, tokens) VALUES (?, ?, ?) "
                        "ON CONFLICT (user_id, day) DO UPDATE SET "
                        "tokens = ai_usage.tokens + excluded.tokens"),
         {userId, day.toString(Qt::ISODate), tokens});
    // ISO dates sort as text in calendar order, so "<" is enough here. The day keepFrom itself is
    // kept, and the purge covers all users.
    exec(QStringLiteral("DELETE FROM ai_usage WHERE day < ?"), {keepFrom.toString(Qt::ISODate)});
}

// A missing image, image type or contact address is stored as NULL; the image's null carries the
// byte array type to suit its column.
bool SqlStore::addSupportMessage(const SupportMessage &m)
{
    return exec(QStringLiteral("INSERT INTO support_messages (id, user_id, account_email, "
                               "contact_email, message, image, image_media_type, category, "
                               "answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m.id, m.userId, m.accountEmail, nullIfEmpty(m.contactEmail), m.message,
                 m.image.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : m.image,
                 nullIfEmpty(m.imageMediaType), m.category, m.answer, m.createdAt})
        .ok();
}

void SqlStore::setSupportVerdict(const QString &id, const QString &category, const QString &answer)
{
    exec(QStringLiteral("UPDATE support_messages SET category = ?, answer = ? WHERE id = ?"),
         {category, answer, id});
}

// A missing profile, a null language and a failed query all give an empty string, so a caller
// needs its own default.
QString SqlStore::profileLanguage(const QString &userId) const
{
    return exec(QStringLiteral("SELECT language FROM profiles WHERE id = ?"), {userId})
        .scalar()
        .value_or(QVariant())
        .toString();
}

// Only looks and records nothing. With a limit of 5, up to four events in the window answer true
// and five answer false. If the count cannot be read the answer is false, so a database failure
// blocks rather than lets through.
bool SqlStore::underLimit(const QString &bucket, const QString &key, qint64 windowStartMs,
                          int limit) const
{
    const auto recent = exec(QStringLiteral("SELECT COUNT(*) FROM rate_events WHERE "
                                            "bucket = ? AND key_hash = ? AND at_ms > ?"),
                             {bucket, keyHash(bucket, key), windowStartMs})
                            .scalar();
    return recent && recent->toLongLong() < limit;
}

// Records an event without checking a limit, for callers that ask underLimit separately. The purge
// covers all keys of the bucket, so calls on one bucket should use the same window length; a
// shorter one would delete events that a longer one still counts.
void SqlStore::addEvent(const QString &bucket, const QString &key, qint64 atMs,
                        qint64 windowStartMs)
{
    Transaction transaction(*m_sql);
    exec(QStringLiteral("DELETE FROM rate_events WHERE bucket = ? AND at_ms <= ?"),
         {bucket, windowStartMs});
    exec(QStringLiteral("INSERT INTO rate_events (bucket, key_hash, at_ms) VALUES (?, ?, ?)"),
         {bucket, keyHash(bucket, key), atMs});
    transaction.commit();
}

// Joins underLimit and addEvent into one step. The lock on the key makes racing calls count one
// after another, so two of them cannot both take the last place. When the limit is reached it
// returns without committing, and the refused attempt is not counted.
bool SqlStore::takeEvent(const QString &bucket, const QString &key, qint64 atMs,
                         qint64 windowStartMs, int limit)
{
    const QString hash = keyHash(bucket, key);
    Transaction transaction(*m_sql);
    if (!transaction.begun() || !lockKey(QStringLiteral("rate_events:") + hash))
        return false;
    exec(QStringLiteral("DELETE FROM rate_events WHERE bucket = ? AND at_ms <= ?"),
         {bucket, windowStartMs});
    const auto recent = exec(QStringLiteral("SELECT COUNT(*) FROM rate_events WHERE "
                                            "bucket = ? AND key_hash = ? AND at_ms > ?"),
                             {bucket, hash, windowStartMs})
                            .scalar();
    if (!recent || recent->toLongLong() >= limit)
        return false;
    return exec(QStringLiteral("INSERT INTO rate_events (bucket, key_hash, at_ms) "
                               "VALUES (?, ?, ?)"),
                {bucket, hash, atMs})
               .ok() &&
           transaction.commit();
}

// Forgets the events of one key, so its count starts again from zero; other keys in the bucket are
// untouched.
void SqlStore::clearEvents(const QString &bucket, const QString &key)
{
    exec(QStringLiteral("DELETE FROM rate_events WHERE bucket = ? AND key_hash = ?"),
         {bucket, keyHash(bucket, key)});
}
