/*
 * Keeps accounts, sessions, tokens, user-owned rows, usage counts and support messages in one
 * SQLite database, reached through m_db, so open comes before any other call. Account and usage
 * calls run fixed statements. Row calls build theirs from a table definition, filters and sort
 * terms: the helpers below write the SQL text and collect the bound values side by side, and
 * resultOf turns the finished query into rows or a failure. Placeholders are positional, so values
 * must be appended in exactly the order their question marks appear in the final text.
 */
#include "sqlite_store.h"

#include <QHash>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// An empty object becomes the text "{}", not NULL.
QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A default QVariant is bound as SQL NULL. Reading the column back with toString gives an empty
// string again, so callers see no difference between the two.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The column order is a contract with userFrom, which reads by index. The trailing space lets
// callers append their WHERE directly.
const QString kUserColumns =
    QStringLiteral("SELECT id, email, password_hash, user_metadata, created_at, updated_at, "
                   "email_confirmed_at, last_sign_in_at, recovery_sent_at FROM users ");

// Steps to the first row itself, so the query must be handed over before any next(). No match and
// a failed statement both come back as nullopt.
std::optional<UserRecord> userFrom(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    // Values follow the field order of UserRecord, not the column order: metadata is column 3 but
    // the last field. NULL timestamps become empty strings, and metadata that does not parse as a
    // JSON object becomes an empty one.
    return UserRecord{q.value(0).toString(),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      q.value(4).toString(),
                      q.value(5).toString(),
                      q.value(6).toString(),
                      q.value(7).toString(),
                      q.value(8).toString(),
                      QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object()};
}

QString quoted(const QString &identifier)
{
    // Identifiers come from the fixed table definitions only; quoting keeps them literal.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// The quotes inside the path make the whole key one name: "a.b" gives $."a.b", which looks up a
// single key called a.b instead of b nested in a.
QString jsonPath(const QString &key)
{
    return QStringLiteral("$.\"%1\"").arg(key);
}

// SQL for a column, or for a key of a JSON column read as text (as "->>" does), with the values
// it binds.
QString expression(const ColumnRef &ref, QVariantList &binds)
{
    // A plain column binds nothing, so binds grows only for JSON keys.
    if (ref.jsonKey.isEmpty())
        return quoted(ref.column);
    const QString path = jsonPath(ref.jsonKey);
    // The SQL below has four question marks, one in json_type and three in json_extract, and each
    // needs its own copy of the path.
    binds << path << path << path << path;
    // json_extract returns booleans as 1 and 0, so json_type is asked first to give the words
    // instead. Objects and arrays already come out as JSON text; anything else is cast, so the
    // number 5 reads as '5'. For a missing key or a JSON null no WHEN matches, and the cast of
    // NULL stays NULL, which lets "is null" filters work on keys.
    return QStringLiteral(
               "(CASE json_type(%1, ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' "
               "WHEN 'object' THEN json_extract(%1, ?) WHEN 'array' THEN "
               "json_extract(%1, ?) ELSE CAST(json_extract(%1, ?) AS TEXT) END)")
        .arg(quoted(ref.column));
}

// SQL and binds for the WHERE part: ownership first, then the filters.
QString whereClause(const TableDef &t, const QString &owner, const QList<RowFilter> &filters,
                    QVariantList &binds)
{
    QStringList parts;
    // The owner condition is joined to the filters by AND, and each filter sits in its own
    // parentheses, so a filter can narrow the owner's rows but not reach beyond them.
    parts << QStringLiteral("%1 = ?").arg(quoted(t.ownerColumn));
    // Appended to what the caller has already collected: update passes its SET values in first,
    // because they stand before the WHERE.
    binds << owner;
    for (const RowFilter &f : filters) {
        const bool asText = !f.ref.jsonKey.isEmpty();
        // Collects this filter's values in placeholder order: those of the left side first, then
        // the operand. For key "lang" with eq "de" that is four times the path, then "de".
        QVariantList local;
        const QString lhs = expression(f.ref, local);
        QString sql;
        if (f.op == QLatin1String("is")) {
            // Needs at least one value, as do the like, ilike and comparison branches; first()
            // must not be called on an empty list.
            const QString v = f.values.first().toString();
            if (v == QLatin1String("null") || v == QLatin1String("unknown")) {
                sql = lhs + QStringLiteral(" IS NULL");
            } else {
                const bool truth = v == QLatin1String("true");
                // A JSON key reads as the words 'true' and 'false', whereas a plain column is
                // compared with 1 or 0, so the operand has to match the form of the left side.
                local << (asText
                              ? QVariant(truth ? QStringLiteral("true") : QStringLiteral("false"))
                              : QVariant(truth ? 1 : 0));
                // IS, unlike =, yields false instead of NULL for a NULL column, so a negated "is
                // true" also finds rows where the column is unset.
                sql = lhs + QStringLiteral(" IS ?");
            }
        } else if (f.op == QLatin1String("in")) {
            if (f.values.isEmpty()) {
                sql = QStringLiteral("0");
            } else {
                QStringList marks;
                for (const QVariant &v : f.values) {
                    local << v;
                    marks << QStringLiteral("?");
                }
                sql = lhs + QStringLiteral(" IN (%1)").arg(marks.join(QLatin1Char(',')));
            }
        } else if (f.op == QLatin1String("like")) {
            // "*" and "%" are both wildcards; GLOB keeps the match case-sensitive.
            local << f.values.first().toString().replace(QLatin1Char('%'), QLatin1Char('*'));
            sql = lhs + QStringLiteral(" GLOB ?");
        } else if (f.op == QLatin1String("ilike")) {
            // SQLite's LIKE ignores case for ASCII letters by default. "ab*" is bound as "ab%".
            local << f.values.first().toString().replace(QLatin1Char('*'), QLatin1Char('%'));
            sql = lhs + QStringLiteral(" LIKE ?");
        } else {
            // Built once, on first use. The operator must be one of these six here: an unknown one
            // looks up as an empty string and leaves a statement SQLite cannot parse.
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
        // NOT over NULL is still NULL, so a row whose column is NULL is left out by both "eq" and
        // its negation.
        parts << (f.negated ? QStringLiteral("NOT (%1)").arg(sql)
                            : QStringLiteral("(%1)").arg(sql));
        binds << local;
    }
    return parts.join(QStringLiteral(" AND "));
}

// Sorts driver errors into the kinds a caller can act on. A duplicate is recognised by message
// text or by native code, whichever matches, and keeps the database's message.
RowFailure failureOf(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString message = error.databaseText();
    if (message.contains(QLatin1String("UNIQUE constraint failed")) ||
        code == QLatin1String("2067") || code == QLatin1String("1555"))
        return {RowFailure::Kind::Duplicate, {}, message};
    // The column name is what follows the last dot: "NOT NULL constraint failed:
    // profiles.language" gives "language".
    if (message.contains(QLatin1String("NOT NULL constraint failed")))
        return {RowFailure::Kind::MissingValue, message.section(QLatin1Char('.'), -1), {}};
    // Anything else becomes a default RowFailure, without the database's message.
    return {};
}

// Every row a finished statement returns, or why it failed.
RowResult resultOf(QSqlQuery &query)
{
    RowResult out;
    // Checked before reading, because a failed statement would otherwise look like one that simply
    // matched no rows.
    if (query.lastError().isValid()) {
        out.failure = failureOf(query.lastError());
        return out;
    }
    // The column names come from the result itself, so SELECT * and RETURNING * need no column
    // list here.
    const QSqlRecord record = query.record();
    // Reading to the last row also lets a write with RETURNING run to completion.
    while (query.next()) {
        Row row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        out.rows.append(row);
    }
    return out;
}

} // namespace

QString SqliteStore::open(const QString &path, bool learningColumns)
{
    return m_db.open(path, learningColumns);
}

bool SqliteStore::begin()
{
    return m_db.handle().transaction();
}

bool SqliteStore::commit()
{
    return m_db.handle().commit();
}

bool SqliteStore::rollback()
{
    return m_db.handle().rollback();
}

std::optional<UserRecord> SqliteStore::user(const QString &id) const
{
    QSqlQuery q = m_db.exec(kUserColumns + QStringLiteral("WHERE id = ?"), {id});
    return userFrom(q);
}

std::optional<UserRecord> SqliteStore::userByEmail(const QString &email) const
{
    QSqlQuery q = m_db.exec(kUserColumns + QStringLiteral("WHERE email = ?"), {email});
    return userFrom(q);
}

// False covers every failed insert, a violated constraint included. The sign-in and recovery times
// are not set here; startSession and replaceRecoveryToken fill them later.
bool SqliteStore::addUser(const UserRecord &u)
{
    const QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO users (id, email, password_hash, user_metadata, created_at, "
                       "updated_at, email_confirmed_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {u.id, u.email, u.passwordHash, compactJson(u.metadata), u.createdAt, u.updatedAt,
         u.emailConfirmedAt});
    return !q.lastError().isValid();
}

// Replaces the whole stored object. Keys absent from metadata are lost, so merging with the old
// value has to happen before the call.
void SqliteStore::setUserMetadata(const QString &userId, const QJsonObject &metadata,
                                  const QString &now)
{
    m_db.exec(QStringLiteral("UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?"),
              {compactJson(metadata), now, userId});
}

void SqliteStore::changePassword(const QString &userId, const QString &passwordHash,
                                 const QString &now, const QString &keptSessionId)
{
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"),
              {passwordHash, now, userId});
    // Runs on the same database inside the open transaction, so the new hash and the ended
    // sessions are committed together. An empty keptSessionId ends them all.
    endSessions(userId, keptSessionId);
    transaction.commit();
}

void SqliteStore::resetPassword(const QString &userId, const QString &passwordHash,
                                const QString &now)
{
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"),
              {passwordHash, now, userId});
    // Removes the user's tokens of every kind, so neither the one that led here nor an earlier one
    // can be used again.
    m_db.exec(QStringLiteral("DELETE FROM one_time_tokens WHERE user_id = ?"), {userId});
    // No session is spared, in contrast to changePassword, which can keep one.
    endSessions(userId);
    transaction.commit();
}

void SqliteStore::removeUser(const QString &userId)
{
    // The served tables name their owner without a foreign key, so they are cleared here.
    Transaction transaction(m_db);
    // Each statement has one placeholder for the same id. In profiles and users the row's own id
    // is the user's id, hence the different column.
    for (const char *sql :
         {"DELETE FROM user_items WHERE user_id = ?", "DELETE FROM user_devices WHERE user_id = ?",
          "DELETE FROM profiles WHERE id = ?", "DELETE FROM users WHERE id = ?"})
        m_db.exec(QLatin1String(sql), {userId});
    transaction.commit();
}

void SqliteStore::startSession(const QString &sessionId, const QString &userId,
                               const SealedToken &refreshToken, const QString &now)
{
    // The session row goes in before the refresh token that names it.
    m_db.exec(QStringLiteral("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)"),
              {sessionId, userId, now});
    m_db.exec(QStringLiteral("UPDATE users SET last_sign_in_at = ? WHERE id = ?"), {now, userId});
    // The first token of a session has a NULL parent. Later ones, added by rotateRefreshToken,
    // carry the hash of the token they replaced.
    m_db.exec(QStringLiteral("INSERT INTO refresh_tokens (token_hash, token_sealed, session_id, "
                             "parent_hash, created_at) VALUES (?, ?, ?, ?, ?)"),
              {refreshToken.hash, refreshToken.sealed, sessionId, QVariant(), now});
}

// Both ids must match, so a live session belonging to another user gives nullopt. The address is
// read from users at call time and therefore follows later changes to it.
std::optional<QString> SqliteStore::sessionEmail(const QString &sessionId,
                                                 const QString &userId) const
{
    const auto email =
        m_db.scalar(QStringLiteral("SELECT u.email FROM sessions s JOIN users u "
                                   "ON u.id = s.user_id WHERE s.id = ? AND u.id = ?"),
                    {sessionId, userId});
    if (!email)
        return std::nullopt;
    return email->toString();
}

// Spent tokens are found too: their revoked time is filled in, while an unspent token has an empty
// one. The caller has to look at it. Because of the join, a token whose session row is gone is not
// found.
std::optional<RefreshTokenUse> SqliteStore::refreshToken(const QString &hash) const
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT t.session_id, t.revoked_at, s.user_id FROM "
                                 "refresh_tokens t JOIN sessions s ON s.id = t.session_id "
                                 "WHERE t.token_hash = ?"),
                  {hash});
    if (!q.next())
        return std::nullopt;
    // The user id is column 2 but the second field, so the indexes are out of order on purpose.
    return RefreshTokenUse{q.value(0).toString(), q.value(2).toString(), q.value(1).toString()};
}

// Finds the unspent successor of a spent token. After A is rotated to B, asking for A gives B's
// sealed form; once B has been rotated to C, asking for A gives nullopt.
std::optional<QString> SqliteStore::activeChildToken(const QString &parentHash) const
{
    const auto sealed = m_db.scalar(QStringLiteral("SELECT token_sealed FROM refresh_tokens WHERE "
                                                   "parent_hash = ? AND revoked_at IS NULL"),
                                    {parentHash});
    if (!sealed)
        return std::nullopt;
    return sealed->toString();
}

void SqliteStore::rotateRefreshToken(const QString &sessionId, const QString &spentHash,
                                     const SealedToken &next, const QString &now)
{
    Transaction transaction(m_db);
    // The spent row is marked, not deleted, so refreshToken can still recognise its hash when it
    // is presented again.
    m_db.exec(QStringLiteral("UPDATE refresh_tokens SET revoked_at = ? WHERE token_hash = ?"),
              {now, spentHash});
    m_db.exec(QStringLiteral("UPDATE sessions SET refreshed_at = ? WHERE id = ?"),
              {now, sessionId});
    // Storing spentHash as the parent is what lets activeChildToken get from the old token to this
    // one.
    m_db.exec(QStringLiteral("INSERT INTO refresh_tokens (token_hash, token_sealed, session_id, "
                             "parent_hash, created_at) VALUES (?, ?, ?, ?, ?)"),
              {next.hash, next.sealed, sessionId, spentHash, now});
    transaction.commit();
}

void SqliteStore::endSession(const QString &sessionId)
{
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {sessionId});
}

void SqliteStore::endSessions(const QString &userId, const QString &keptSessionId)
{
    // The default argument is a null QString, which Qt binds as SQL NULL. Since "id <> NULL" is
    // not true for any row, the second statement would then delete nothing, so this case needs its
    // own.
    if (keptSessionId.isEmpty())
        m_db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
    else
        m_db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"),
                  {userId, keptSessionId});
}

void SqliteStore::replaceRecoveryToken(const OneTimeToken &token)
{
    // Deleting first leaves the user with only the newest recovery token; tokens of other kinds
    // stay.
    m_db.exec(QStringLiteral("DELETE FROM one_time_tokens WHERE user_id = ? AND kind = 'recovery'"),
              {token.userId});
    m_db.exec(QStringLiteral("INSERT INTO one_time_tokens (token_hash, user_id, kind, "
                             "code_challenge, code_challenge_method, created_at) "
                             "VALUES (?, ?, 'recovery', ?, ?, ?)"),
              {token.hash, token.userId, nullIfEmpty(token.challenge),
               nullIfEmpty(token.challengeMethod), token.createdAt});
    m_db.exec(QStringLiteral("UPDATE users SET recovery_sent_at = ? WHERE id = ?"),
              {token.createdAt, token.userId});
}

// Only looks: the token stays usable, and its age is not judged. The creation time is returned so
// that the caller can do so.
std::optional<OneTimeToken> SqliteStore::recoveryToken(const QString &hash) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT user_id, code_challenge, code_challenge_method, "
                                           "created_at FROM one_time_tokens WHERE token_hash = ? "
                                           "AND kind = 'recovery'"),
                            {hash});
    if (!q.next())
        return std::nullopt;
    return OneTimeToken{hash, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()};
}

// Matches on the hash alone, whatever the token's kind. An unknown hash changes nothing.
void SqliteStore::removeOneTimeToken(const QString &hash)
{
    m_db.exec(QStringLiteral("DELETE FROM one_time_tokens WHERE token_hash = ?"), {hash});
}

void SqliteStore::addFlowState(const FlowState &state)
{
    m_db.exec(QStringLiteral("INSERT INTO flow_states (auth_code_hash, user_id, code_challenge, "
                             "code_challenge_method, authentication_method, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {state.codeHash, state.userId, state.challenge, state.challengeMethod,
               state.authMethod, state.createdAt});
}

// Neither consumes the state nor checks its age; removeFlowState is the separate step that makes
// the code unusable.
std::optional<FlowState> SqliteStore::flowState(const QString &codeHash) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT user_id, code_challenge, code_challenge_method, "
                                           "authentication_method, created_at FROM flow_states "
                                           "WHERE auth_code_hash = ?"),
                            {codeHash});
    if (!q.next())
        return std::nullopt;
    return FlowState{codeHash,
                     q.value(0).toString(),
                     q.value(1).toString(),
                     q.value(2).toString(),
                     q.value(3).toString(),
                     q.value(4).toString()};
}

void SqliteStore::removeFlowState(const QString &codeHash)
{
    m_db.exec(QStringLiteral("DELETE FROM flow_states WHERE auth_code_hash = ?"), {codeHash});
}

QStringList SqliteStore::columnsOf(const QString &table) const
{
    return m_db.columnsOf(table);
}

RowResult SqliteStore::select(const TableDef &t, const QString &owner, const RowQuery &q) const
{
    QVariantList binds;
    // whereClause fills binds while the text is being built, so the filter values are in place
    // before any sort term adds its own. The two-argument arg replaces both markers in one pass,
    // so a "%1" inside inserted text is left alone.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                      .arg(quoted(t.name), whereClause(t, owner, q.filters, binds));
    if (!q.order.isEmpty()) {
        QStringList terms;
        for (const OrderTerm &o : q.order) {
            // Without an explicit choice, NULLs come first when descending and last when
            // ascending, which is PostgreSQL's default. SQLite's own default is the reverse, so
            // the clause is written out for each term.
            const bool nullsFirst = o.nullsFirst.value_or(o.descending);
            // Sorting by a JSON key binds its path here, after the filters and before the limit.
            // Such keys sort as text, so '10' comes before '9'.
            terms << QStringLiteral("%1 %2 NULLS %3")
                         .arg(expression(o.ref, binds),
                              o.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    // SQLite accepts OFFSET only after a LIMIT, so both are always written; a limit of -1 means no
    // limit.
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    binds << (q.limit ? *q.limit : qint64(-1)) << q.offset.value_or(0);
    QSqlQuery query = m_db.exec(sql, binds);
    return resultOf(query);
}

qint64 SqliteStore::count(const TableDef &t, const QString &owner,
                          const QList<RowFilter> &filters) const
{
    QVariantList binds;
    const QString where = whereClause(t, owner, filters, binds);
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(t.name), where),
                binds)
        .value_or(0)
        .toLongLong();
}

// The owner is used only to guard a merge and is not added to the row, so values must already
// contain the owner column, and at least one column in any case.
RowResult SqliteStore::insert(const TableDef &t, const QString &owner, const ColumnValues &values,
                              const QStringList &conflictColumns, OnConflict onConflict)
{
    QStringList names;
    QStringList marks;
    QVariantList binds;
    // One pass builds names, marks and binds, which keeps each value under its column.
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
        QStringList sets;
        // For a column title this gives "title" = excluded."title", where excluded is the row that
        // could not be inserted.
        for (const auto &[name, value] : values)
            sets << QStringLiteral("%1 = excluded.%1").arg(quoted(name));
        // Another learner's row is never overwritten.
        sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2 WHERE %3.%4 = ?")
                   .arg(conflictQuoted.join(QLatin1Char(',')), sets.join(QLatin1Char(',')),
                        quoted(t.name), quoted(t.ownerColumn));
        // The guard's placeholder is the last one in the statement, so the owner is bound after
        // all the values.
        binds << owner;
    }
    // A row skipped by DO NOTHING or held back by the owner guard is not returned. The result then
    // has no rows and no failure, which callers must tell apart from a write.
    sql += QStringLiteral(" RETURNING *");
    QSqlQuery query = m_db.exec(sql, binds);
    return resultOf(query);
}

// The SET values are bound before the WHERE ones, as in the text. Without filters every row of the
// owner is changed, and values must not be empty. The rows returned show the new contents.
RowResult SqliteStore::update(const TableDef &t, const QString &owner,
                              const QList<RowFilter> &filters, const ColumnValues &values)
{
    QStringList sets;
    QVariantList binds;
    for (const auto &[name, value] : values) {
        sets << QStringLiteral("%1 = ?").arg(quoted(name));
        binds << value;
    }
    const QString where = whereClause(t, owner, filters, binds);
    QSqlQuery query = m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                                    .arg(quoted(t.name), sets.join(QLatin1Char(',')), where),
                                binds);
    return resultOf(query);
}

// With an empty filter list this deletes all of the owner's rows in the table. RETURNING hands
// back their contents as they were.
RowResult SqliteStore::remove(const TableDef &t, const QString &owner,
                              const QList<RowFilter> &filters)
{
    QVariantList binds;
    const QString where = whereClause(t, owner, filters, binds);
    QSqlQuery query = m_db.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING *").arg(quoted(t.name), where), binds);
    return resultOf(query);
}

std::optional<bool> SqliteStore::touchDevice(const DeviceTouch &d)
{
    Transaction transaction(m_db);
    // For a known install the existing id and created_at stay, since the update does not list
    // them. Nor does it touch revoked_at, so a revoked device that reports again remains revoked.
    QSqlQuery q =
        m_db.exec(QStringLiteral("INSERT INTO user_devices (id, user_id, install_id, "
                                 "label, platform, app_version, last_seen, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (user_id, install_id) DO UPDATE SET "
                                 "label = excluded.label, platform = excluded.platform, "
                                 "app_version = excluded.app_version, "
                                 "last_seen = excluded.last_seen "
                                 "RETURNING revoked_at"),
                  {d.id, d.userId, d.installId, d.label, d.platform, d.appVersion, d.now, d.now});
    if (q.lastError().isValid() || !q.next())
        return std::nullopt;
    const bool revoked = !q.value(0).isNull();
    // The statement still holds its result row. SQLite refuses to commit while a writing statement
    // is in progress, so it has to be finished first.
    q.finish();
    transaction.commit();
    return revoked;
}

bool SqliteStore::takeAiCall(const QString &userId, qint64 atMs, qint64 windowStartMs,
                             qint64 maxCalls)
{
    // Clears expired calls of all users, not just this one. A call exactly at windowStartMs counts
    // as expired, in line with the "at_ms > ?" below.
    m_db.exec(QStringLiteral("DELETE FROM ai_calls WHERE at_ms <= ?"), {windowStartMs});
    // Zero or a negative maximum means no limit; the call is still recorded.
    if (maxCalls > 0) {
        const qint64 recent =
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ai_calls WHERE user_id = ? AND "
                                       "at_ms > ?"),
                        {userId, windowStartMs})
                .value_or(0)
                .toLongLong();
        // With a maximum of 3, two recent calls let a third through and the fourth is refused. A
        // refused call is not recorded, so retrying does not prolong the wait.
        if (recent >= maxCalls)
            return false;
    }
    m_db.exec(QStringLiteral("INSERT INTO ai_calls (user_id, at_ms) VALUES (?, ?)"),
              {userId, atMs});
    return true;
}

// A day without a row counts as zero tokens. The day must be written in the same ISO form that
// addAiTokens stores, because it is matched as text.
qint64 SqliteStore::aiTokens(const QString &userId, const QDate &day) const
{
    return m_db
        .scalar(QStringLiteral("SELECT tokens FROM ai_usage WHERE user_id = ? AND day = ?"),
                {userId, day.toString(Qt::ISODate)})
        .value_or(0)
        .toLongLong();
}

void SqliteStore::addAiTokens(const QString &userId, const QDate &day, qint64 tokens,
                              const QDate &keepFrom)
{
    // The first call of a day creates the row and later ones add to it: 500 and then 200 leave
    // 700. The sum is made inside the statement, so no earlier read can be out of date.
    m_db.exec(QStringLiteral("INSERT INTO ai_usage (user_id, day, tokens) VALUES (?, ?, ?) "
                             "ON CONFLICT (user_id, day) DO UPDATE SET "
                             "tokens = tokens + excluded.tokens"),
              {userId, day.toString(Qt::ISODate), tokens});
    // ISO dates sort as text in calendar order, so a plain comparison works. The keepFrom day
    // itself stays, and older days go for every user.
    m_db.exec(QStringLiteral("DELETE FROM ai_usage WHERE day < ?"),
              {keepFrom.toString(Qt::ISODate)});
}

bool SqliteStore::addSupportMessage(const SupportMessage &m)
{
    // Optional parts left empty are stored as NULL, through a null QVariant of the matching type.
    // A false result means the message was not stored.
    const QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO support_messages (id, user_id, account_email, contact_email, "
                       "message, image, image_media_type, category, answer, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {m.id, m.userId, m.accountEmail,
         m.contactEmail.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : m.contactEmail,
         m.message, m.image.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : m.image,
         m.imageMediaType.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : m.imageMediaType,
         m.category, m.answer, m.createdAt});
    return !q.lastError().isValid();
}

// Overwrites both values given at insertion. An unknown id matches no row, and the caller is not
// told.
void SqliteStore::setSupportVerdict(const QString &id, const QString &category,
                                    const QString &answer)
{
    m_db.exec(QStringLiteral("UPDATE support_messages SET category = ?, answer = ? WHERE id = ?"),
              {category, answer, id});
}

// A missing profile and a profile with no language both give an empty string.
QString SqliteStore::profileLanguage(const QString &userId) const
{
    return m_db.scalar(QStringLiteral("SELECT language FROM profiles WHERE id = ?"), {userId})
        .value_or(QVariant())
        .toString();
}
