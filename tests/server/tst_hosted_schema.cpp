/*
 * Sends SQL to a PostgreSQL server as different callers and compares the answers with what is
 * expected. initTestCase builds two databases from the deployment scripts and opens two logins:
 * m_client, which as() switches to a caller's role and id, and m_admin, a superuser that row
 * policies do not bind. init reseeds the main database before each data row, so a case may change
 * data freely. Ownership and touch_device cases run through as() and are then checked with
 * adminScalar. The last test uses the second database, which lacks the learning columns until it
 * adds them.
 */
#include "backend_fixture.h"
#include "store/pg_connection.h"

using namespace Qt::StringLiterals;

namespace {

// A and B have rows of their own; C has none.
const QString kA = u"00000000-0000-4000-8000-00000000000a"_s;
const QString kB = u"00000000-0000-4000-8000-00000000000b"_s;
const QString kC = u"00000000-0000-4000-8000-00000000000c"_s;
// An id that no actor has and no seeded row uses, so inserting it can't fail as a duplicate.
const QString kNew = u"00000000-0000-4000-8000-00000000000d"_s;
const QString kItemA = u"00000000-0000-4000-8000-0000000000a1"_s;
const QString kItemB = u"00000000-0000-4000-8000-0000000000b1"_s;
const QString kDeviceA = u"00000000-0000-4000-8000-0000000000a2"_s;
const QString kDeviceB = u"00000000-0000-4000-8000-0000000000b2"_s;

// Both login roles are created with this in initTestCase. It is handed to open() separately, as
// url() carries only the user name.
const QString kLoginPassword = u"hosted-test-pw-41c9"_s;

// ":A", ":itemA" and the like become the quoted ids.
QString withIds(QString sql)
{
    // Plain, case-sensitive text replacement over the whole statement, string literals included.
    // Test SQL must therefore not contain one of these names by accident; times such as 10:00:00Z
    // and casts such as ::text match none of them.
    const QList<std::pair<QString, QString>> names = {{u":itemA"_s, kItemA},
                                                      {u":itemB"_s, kItemB},
                                                      {u":deviceA"_s, kDeviceA},
                                                      {u":deviceB"_s, kDeviceB},
                                                      {u":new"_s, kNew},
                                                      {u":A"_s, kA},
                                                      {u":B"_s, kB},
                                                      {u":C"_s, kC}};
    for (const auto &[name, id] : names)
        sql.replace(name, u"'"_s + id + u"'"_s);
    return sql;
}

// "claimless" and the empty actor both give a null string, so the claim that as() sets for them
// names none of the test users.
QString userId(const QString &actor)
{
    return actor == u"A"_s ? kA : actor == u"B"_s ? kB : actor == u"C"_s ? kC : QString();
}

QString hostedSql(const QString &name)
{
    QFile f(QStringLiteral(MORVIK_TEST_DATA "/../../deploy/hosted/") + name);
    // A file that can't be opened gives an empty string, which apply() turns into a failure
    // instead of running nothing and passing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The SQL of a managed deployment on a real PostgreSQL: each user reaches only their own rows
// of the three tables, through the roles and policies a managed deployment enforces, and
// touch_device, by the same ownership rules the local backend keeps.
class TestHostedSchema : public QObject
{
    Q_OBJECT

    TestPostgres *m_pg = nullptr;
    QString m_database;    // schema and learning columns
    QString m_bare;        // schema alone
    PgConnection m_client; // the REST layer's login, which takes the caller's role
    PgConnection m_admin;  // seeds and checks past the policies

    // The port is known only once the server runs, so this needs m_pg to be set.
    QString url(const QString &user, const QString &database) const
    {
        return u"postgresql://%1@127.0.0.1:%2/%3"_s.arg(user).arg(m_pg->port()).arg(database);
    }

    bool apply(const QString &file, const QString &database)
    {
        const QString sql = hostedSql(file);
        return !sql.isEmpty() && m_pg->psql(sql, database);
    }

    QString newDatabase(bool learningColumns)
    {
        // Keeps what follows the last slash of the returned string, as psql() and url() take the
        // bare database name. An empty result stays empty and is caught below.
        const QString name = m_pg->createDatabase().section(QLatin1Char('/'), -1);
        bool ok = !name.isEmpty() && apply(u"test/auth_standin.sql"_s, name) &&
                  apply(u"schema.sql"_s, name) && apply(u"schema.sql"_s, name);
        if (learningColumns)
            ok = ok && apply(u"learning_columns.sql"_s, name);
        return ok ? name : QString();
    }

    /// As the signed-in user `actor` ("A", "B", "C"; "claimless": signed in without an id),
    /// or signed out (empty), as the REST layer runs a request.
    static SqlResult as(PgConnection &c, const QString &actor, const QString &sql)
    {
        // SET ROLE lasts for the session, so each call must choose the role anew or it would run
        // as the previous caller. Switching from one role to the other works without a reset,
        // because PostgreSQL checks the right to do so against the login, not the current role.
        const SqlResult role =
            c.exec(actor.isEmpty() ? u"SET ROLE anon"_s : u"SET ROLE authenticated"_s);
        if (!role.ok())
            return role;
        // The third argument, false, makes the setting last beyond this statement; with true it
        // would be gone before the SQL below runs, as each exec is its own transaction here. It is
        // also set for callers without an id, to overwrite the id left by the call before.
        const SqlResult claim =
            c.exec(u"SELECT set_config('request.jwt.claim.sub', ?, false)"_s, {userId(actor)});
        if (!claim.ok())
            return claim;
        return c.exec(withIds(sql));
    }

    // A failed query, no row and NULL all come back as an empty string. No case expects an empty
    // string, so a broken check can't pass as a match.
    QString adminScalar(const QString &sql)
    {
        return m_admin.exec(withIds(sql)).scalar().value_or(QVariant()).toString();
    }

    // Follows the order of the columns in the table, so a comparison with a list also fixes their
    // order. The information schema shows only columns the current role has some right to, so the
    // result depends on the role the connection has at that moment.
    static QStringList columnsOf(PgConnection &c, const QString &table)
    {
        QStringList out;
        const SqlResult r = c.exec(u"SELECT column_name FROM information_schema.columns WHERE "
                                   "table_schema = 'public' AND table_name = ? "
                                   "ORDER BY ordinal_position"_s,
                                   {table});
        for (const QVariantList &row : r.rows)
            out.append(row.first().toString());
        return out;
    }

private slots:
    void initTestCase()
    {
        m_pg = TestPostgres::shared();
        QVERIFY2(m_pg, "no PostgreSQL server could be started");
        // Applied twice: a deployment runs its SQL again after a change.
        m_database = newDatabase(true);
        // The scripts have to run before the logins are made below: the GRANT there fails unless
        // anon and authenticated exist.
        QVERIFY(!m_database.isEmpty());
        m_bare = newDatabase(false);
        QVERIFY(!m_bare.isEmpty());
        // Like the REST layer's login: no rights of its own, only the roles it may take.
        QVERIFY(m_pg->psql(
            u"CREATE ROLE hosted_client LOGIN NOINHERIT PASSWORD '%1'; "
            "GRANT anon, authenticated TO hosted_client; "
            "CREATE ROLE hosted_admin LOGIN SUPERUSER PASSWORD '%1'"_s.arg(kLoginPassword)));
        QString error;
        // Roles belong to the whole server and not to one database, so the same login also opens
        // m_bare in the last test.
        QCOMPARE(m_client.open(url(u"hosted_client"_s, m_database), kLoginPassword, &error),
                 PgConnection::Failure::None);
        QCOMPARE(m_admin.open(url(u"hosted_admin"_s, m_database), kLoginPassword, &error),
                 PgConnection::Failure::None);
    }

    // Every test starts from the same rows: A and B each have a profile, an item and a device;
    // A's device is revoked.
    void init()
    {
        // Emptying the tables first removes whatever the previous case left behind and lets the
        // fixed ids be inserted again. Only the main database is reseeded, since m_admin is
        // connected to that one; m_bare keeps its rows.
        const QStringList seed = {
            u"TRUNCATE profiles, user_items, user_devices"_s,
            u"INSERT INTO profiles (id, name) VALUES (:A, 'Ada'), (:B, 'Bo')"_s,
            u"INSERT INTO user_items (id, user_id, collection, data, created_at) VALUES "
            "(:itemA, :A, 'projects', '{\"title\":\"Geheim\"}', '2025-05-20T10:00:00Z'), "
            "(:itemB, :B, 'projects', '{}', '2025-05-20T10:00:00Z')"_s,
            u"INSERT INTO user_devices (id, user_id, install_id, label, last_seen, revoked_at) "
            "VALUES (:deviceA, :A, 'shared-install', 'Lab', '2025-05-20T10:00:00Z', "
            "'2025-05-21T10:00:00Z'), "
            "(:deviceB, :B, 'b-install', 'Laptop', '2025-05-20T10:00:00Z', NULL)"_s};
        // One exec for each statement, so a failure is reported with the error of the statement
        // that caused it.
        for (const QString &sql : seed) {
            const SqlResult r = m_admin.exec(withIds(sql));
            QVERIFY2(r.ok(), qPrintable(r.error.message));
        }
    }

    void tablesHaveTheProtocolsColumns()
    {
        QCOMPARE(columnsOf(m_admin, u"profiles"_s),
                 QStringList({u"id"_s, u"email"_s, u"name"_s, u"language"_s, u"learning_style"_s,
                              u"onboarding_complete"_s, u"streak"_s, u"last_active_day"_s,
                              u"progress"_s, u"recent_topics"_s, u"xp"_s, u"daily_goal"_s,
                              u"longest_streak"_s, u"last_learn_day"_s, u"streak_freezes"_s}));
        QCOMPARE(columnsOf(m_admin, u"user_items"_s),
                 QStringList({u"id"_s, u"user_id"_s, u"collection"_s, u"data"_s, u"created_at"_s}));
        QCOMPARE(columnsOf(m_admin, u"user_devices"_s),
                 QStringList({u"id"_s, u"user_id"_s, u"install_id"_s, u"label"_s, u"platform"_s,
                              u"app_version"_s, u"last_seen"_s, u"revoked_at"_s, u"created_at"_s}));

        // What the app leaves out, the backend fills in: ids, owner, times and defaults.
        const SqlResult item = as(m_client, u"C"_s,
                                  u"INSERT INTO user_items (collection, data) VALUES "
                                  "('subjects', '{\"topic\":\"Licht\"}') "
                                  "RETURNING id IS NOT NULL, user_id, created_at IS NOT NULL"_s);
        QVERIFY2(item.ok(), qPrintable(item.error.message));
        // The insert names no owner, yet user_id must be C's id: it is filled in from the caller.
        // Booleans arrive from PgConnection as 64-bit integers, so a true IS NOT NULL reads as 1.
        QCOMPARE(item.rows.first(), QVariantList({qint64(1), kC, qint64(1)}));
        // C has no seeded profile, so this insert can't collide with one. The JSON columns are
        // cast to text to compare them as plain strings.
        const SqlResult profile = as(m_client, u"C"_s,
                                     u"INSERT INTO profiles (id) VALUES (:C) RETURNING "
                                     "language, onboarding_complete, streak, progress::text, "
                                     "recent_topics::text, xp, daily_goal, longest_streak, "
                                     "last_learn_day, streak_freezes"_s);
        QVERIFY2(profile.ok(), qPrintable(profile.error.message));
        // Only the id was given, so these are the column defaults, among them a daily goal of 30
        // and one streak freeze; last_learn_day has none and stays NULL.
        QCOMPARE(profile.rows.first(),
                 QVariantList({u"en"_s, qint64(0), qint64(0), u"{}"_s, u"[]"_s, qint64(0),
                               qint64(30), qint64(0), QVariant(), qint64(1)}));
    }

    void ownership_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");      // returned rows when it succeeds
        QTest::addColumn<QString>("state"); // SQLSTATE when refused
        QTest::addColumn<QString>("check"); // read afterwards past the policies
        QTest::addColumn<QString>("checked");

        // SQLSTATE for insufficient privilege. PostgreSQL raises it both when a role lacks the
        // right to a statement and when a new row breaks a policy. A row that a policy merely
        // hides raises nothing: the statement succeeds and touches zero rows, which is why foreign
        // reads, updates and deletes below expect 0 and no state.
        const QString refused = u"42501"_s;
        // Fixes the types and the order of the columns for each case; rows is not looked at when
        // state is set.
        const auto row = [](const char *name, const QString &actor, const QString &sql, int rows,
                            const QString &state, const QString &check, const QString &checked) {
            QTest::newRow(name) << actor << sql << rows << state << check << checked;
        };
        const QString profileName = u"SELECT name FROM profiles WHERE id = :A"_s;
        const QString profilesOfA = u"SELECT count(*) FROM profiles WHERE id = :A"_s;
        row("profiles: read own", u"A"_s, u"SELECT * FROM profiles WHERE id = :A"_s, 1, {},
            profilesOfA, u"1"_s);
        row("profiles: read foreign", u"B"_s, u"SELECT * FROM profiles WHERE id = :A"_s, 0, {},
            profilesOfA, u"1"_s);
        row("profiles: read all, foreign", u"B"_s, u"SELECT * FROM profiles WHERE id <> :B"_s, 0,
            {}, profilesOfA, u"1"_s);
        // Signed out, a read is allowed but finds nothing, whereas the writes further down are
        // refused outright.
        row("profiles: read signed out", {}, u"SELECT * FROM profiles"_s, 0, {}, profilesOfA,
            u"1"_s);
        row("profiles: read without a caller id", u"claimless"_s, u"SELECT * FROM profiles"_s, 0,
            {}, profilesOfA, u"1"_s);
        row("profiles: update own", u"A"_s,
            u"UPDATE profiles SET name = 'Mallory' WHERE id = :A RETURNING id"_s, 1, {},
            profileName, u"Mallory"_s);
        row("profiles: update foreign", u"B"_s,
            u"UPDATE profiles SET name = 'Mallory' WHERE id = :A RETURNING id"_s, 0, {},
            profileName, u"Ada"_s);
        row("profiles: update signed out", {},
            u"UPDATE profiles SET name = 'Mallory' WHERE id = :A"_s, 0, refused, profileName,
            u"Ada"_s);
        // The old row is A's and can be reached, but the new one would belong to C, so the update
        // is refused instead of matching zero rows. C has no profile, so a duplicate key can't be
        // the cause.
        row("profiles: move own to another", u"A"_s, u"UPDATE profiles SET id = :C WHERE id = :A"_s,
            0, refused, profileName, u"Ada"_s);
        row("profiles: delete own", u"A"_s, u"DELETE FROM profiles WHERE id = :A RETURNING id"_s, 1,
            {}, profilesOfA, u"0"_s);
        row("profiles: delete foreign", u"B"_s,
            u"DELETE FROM profiles WHERE id = :A RETURNING id"_s, 0, {}, profilesOfA, u"1"_s);
        row("profiles: insert own", u"C"_s, u"INSERT INTO profiles (id) VALUES (:C) RETURNING id"_s,
            1, {}, u"SELECT count(*) FROM profiles WHERE id = :C"_s, u"1"_s);
        // The conflict skips the insert, and RETURNING gives no row for a skipped one: 0 rows, no
        // error, and the name stays Ada.
        row("profiles: insert own again, duplicates ignored", u"A"_s,
            u"INSERT INTO profiles (id, name) VALUES (:A, 'Other') ON CONFLICT (id) DO NOTHING "
            "RETURNING id"_s,
            0, {}, profileName, u"Ada"_s);
        row("profiles: insert foreign", u"C"_s, u"INSERT INTO profiles (id) VALUES (:new)"_s, 0,
            refused, u"SELECT count(*) FROM profiles WHERE id = :new"_s, u"0"_s);
        // The policy is applied to the proposed row even though the conflict would skip it, so the
        // answer is a refusal and not a quiet success with zero rows.
        row("profiles: insert foreign, duplicates ignored", u"C"_s,
            u"INSERT INTO profiles (id, name) VALUES (:A, 'Mallory') ON CONFLICT (id) DO NOTHING"_s,
            0, refused, profileName, u"Ada"_s);
        row("profiles: insert signed out", {}, u"INSERT INTO profiles (id) VALUES (:new)"_s, 0,
            refused, u"SELECT count(*) FROM profiles WHERE id = :new"_s, u"0"_s);

        const QString itemTitle = u"SELECT data->>'title' FROM user_items WHERE id = :itemA"_s;
        const QString itemsOfA = u"SELECT count(*) FROM user_items WHERE user_id = :A"_s;
        row("user_items: read own", u"A"_s,
            u"SELECT * FROM user_items WHERE user_id = :A AND collection = 'projects' "
            "ORDER BY created_at DESC"_s,
            1, {}, itemsOfA, u"1"_s);
        row("user_items: read foreign", u"B"_s, u"SELECT * FROM user_items WHERE user_id = :A"_s, 0,
            {}, itemsOfA, u"1"_s);
        row("user_items: read foreign by id", u"B"_s,
            u"SELECT * FROM user_items WHERE id = :itemA"_s, 0, {}, itemsOfA, u"1"_s);
        row("user_items: read all, foreign", u"B"_s,
            u"SELECT * FROM user_items WHERE user_id <> :B"_s, 0, {}, itemsOfA, u"1"_s);
        row("user_items: read signed out", {}, u"SELECT * FROM user_items"_s, 0, {}, itemsOfA,
            u"1"_s);
        row("user_items: update own", u"A"_s,
            u"UPDATE user_items SET data = '{\"title\":\"x\"}' WHERE id = :itemA RETURNING id"_s, 1,
            {}, itemTitle, u"x"_s);
        row("user_items: update foreign", u"B"_s,
            u"UPDATE user_items SET data = '{\"title\":\"x\"}' WHERE id = :itemA RETURNING id"_s, 0,
            {}, itemTitle, u"Geheim"_s);
        // Compare the next case: here the item is hidden from B, so nothing matches and nothing is
        // raised; there A reaches the item, but the new owner breaks the policy.
        row("user_items: take over foreign", u"B"_s,
            u"UPDATE user_items SET user_id = :B WHERE id = :itemA RETURNING id"_s, 0, {}, itemsOfA,
            u"1"_s);
        row("user_items: move own to another", u"A"_s,
            u"UPDATE user_items SET user_id = :B WHERE id = :itemA"_s, 0, refused, itemsOfA,
            u"1"_s);
        row("user_items: delete own", u"A"_s,
            u"DELETE FROM user_items WHERE user_id = :A RETURNING id"_s, 1, {}, itemsOfA, u"0"_s);
        row("user_items: delete foreign", u"B"_s,
            u"DELETE FROM user_items WHERE user_id = :A RETURNING id"_s, 0, {}, itemsOfA, u"1"_s);
        row("user_items: delete foreign by id", u"B"_s,
            u"DELETE FROM user_items WHERE id = :itemA RETURNING id"_s, 0, {}, itemsOfA, u"1"_s);
        // The seeded item plus the new one make 2.
        row("user_items: insert own", u"B"_s,
            u"INSERT INTO user_items (user_id, collection) VALUES (:B, 'subjects') RETURNING id"_s,
            1, {}, u"SELECT count(*) FROM user_items WHERE user_id = :B"_s, u"2"_s);
        row("user_items: insert foreign", u"B"_s,
            u"INSERT INTO user_items (user_id, collection) VALUES (:A, 'projects')"_s, 0, refused,
            itemsOfA, u"1"_s);
        // The proposed row names B as owner and would pass as an insert. The conflict turns it
        // into an update of A's item, and for ON CONFLICT DO UPDATE PostgreSQL raises an error
        // when the existing row is out of reach, where a plain UPDATE would skip it.
        row("user_items: upsert over a foreign id", u"B"_s,
            u"INSERT INTO user_items (id, user_id, collection) VALUES (:itemA, :B, 'x') "
            "ON CONFLICT (id) DO UPDATE SET collection = excluded.collection"_s,
            0, refused, u"SELECT collection FROM user_items WHERE id = :itemA"_s, u"projects"_s);
        // The 2 are the seeded items of A and B, so nothing was added for any owner.
        row("user_items: insert signed out", {},
            u"INSERT INTO user_items (collection) VALUES ('x')"_s, 0, refused,
            u"SELECT count(*) FROM user_items"_s, u"2"_s);

        // B's device is seeded with a NULL revoked_at, so this reads 0 until a revocation gets
        // through and 1 after it.
        const QString deviceBRevoked =
            u"SELECT revoked_at IS NOT NULL FROM user_devices WHERE id = :deviceB"_s;
        const QString devicesOfB = u"SELECT count(*) FROM user_devices WHERE user_id = :B"_s;
        row("user_devices: read own", u"B"_s,
            u"SELECT * FROM user_devices WHERE revoked_at IS NULL ORDER BY last_seen DESC"_s, 1, {},
            devicesOfB, u"1"_s);
        row("user_devices: read all, foreign", u"A"_s,
            u"SELECT * FROM user_devices WHERE user_id <> :A"_s, 0, {}, devicesOfB, u"1"_s);
        row("user_devices: read signed out", {}, u"SELECT * FROM user_devices"_s, 0, {}, devicesOfB,
            u"1"_s);
        row("user_devices: revoke own", u"B"_s,
            u"UPDATE user_devices SET revoked_at = '2025-05-20T10:00:00.000Z' "
            "WHERE id = :deviceB RETURNING id"_s,
            1, {}, deviceBRevoked, u"1"_s);
        row("user_devices: revoke foreign", u"A"_s,
            u"UPDATE user_devices SET revoked_at = '2025-05-20T10:00:00.000Z' "
            "WHERE id = :deviceB RETURNING id"_s,
            0, {}, deviceBRevoked, u"0"_s);
        row("user_devices: move own to another", u"B"_s,
            u"UPDATE user_devices SET user_id = :A WHERE id = :deviceB"_s, 0, refused, devicesOfB,
            u"1"_s);
        // The statement names no owner, so the policy alone decides whose rows it reaches: the
        // same text deletes one device for B and none for A in the next case.
        row("user_devices: delete own by installation", u"B"_s,
            u"DELETE FROM user_devices WHERE install_id = 'b-install' RETURNING id"_s, 1, {},
            devicesOfB, u"0"_s);
        row("user_devices: delete foreign by installation", u"A"_s,
            u"DELETE FROM user_devices WHERE install_id = 'b-install' RETURNING id"_s, 0, {},
            devicesOfB, u"1"_s);
        // Leaves out user_id, so the count for B reaches 2 only if the new device is given to the
        // caller.
        row("user_devices: insert own", u"B"_s,
            u"INSERT INTO user_devices (install_id) VALUES ('b-second') RETURNING id"_s, 1, {},
            devicesOfB, u"2"_s);
        row("user_devices: insert foreign", u"A"_s,
            u"INSERT INTO user_devices (user_id, install_id) VALUES (:B, 'planted')"_s, 0, refused,
            devicesOfB, u"1"_s);
        row("user_devices: insert signed out", {},
            u"INSERT INTO user_devices (user_id, install_id) VALUES (:B, 'planted')"_s, 0, refused,
            devicesOfB, u"1"_s);
    }

    void ownership()
    {
        QFETCH(QString, actor);
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(QString, state);
        QFETCH(QString, check);
        QFETCH(QString, checked);
        const SqlResult r = as(m_client, actor, sql);
        if (state.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error.message));
            // Every write that is expected to succeed ends in RETURNING id; without it the result
            // would hold no rows, however many were changed.
            QCOMPARE(r.rows.size(), rows);
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.error.state, state);
        }
        // Runs for refused and accepted statements alike, because neither an error nor a row count
        // shows what the table holds. It reads through m_admin, as the caller may be unable to see
        // the row in question.
        QCOMPARE(adminScalar(check), checked);
    }

    void touchDevice_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("install");
        QTest::addColumn<QString>("state"); // SQLSTATE when refused
        QTest::addColumn<bool>("revoked");
        QTest::addColumn<QString>("check"); // read afterwards past the policies
        QTest::addColumn<QString>("checked");

        const QString deviceA = u"SELECT label || ' ' || last_seen FROM user_devices "
                                "WHERE id = :deviceA"_s;
        // A time with time zone is printed in the time zone of the session, so the +00 holds as
        // long as m_admin's session runs in UTC.
        const QString untouchedA = u"Lab 2025-05-20 10:00:00+00"_s;
        // The window count puts the label and the number of matching rows into one value: "Seen 1"
        // means exactly one device, created by the call.
        QTest::newRow("new installation of one's own")
            << u"C"_s << u"c-install"_s << QString() << false
            << u"SELECT label || ' ' || count(*) OVER () FROM user_devices WHERE user_id = :C"_s
            << u"Seen 1"_s;
        // The label changes from Laptop to Seen and last_seen moves from the seeded day to within
        // the last minute, while the count stays 1: the device is updated, not added again. Joined
        // to text, a boolean reads "true" and not 1.
        QTest::newRow("own installation seen again")
            << u"B"_s << u"b-install"_s << QString() << false
            << u"SELECT label || ' ' || (last_seen > now() - interval '1 minute') || ' ' || "
               "count(*) OVER () FROM user_devices WHERE user_id = :B"_s
            << u"Seen true 1"_s;
        // A revoked device is still updated, but the call must not lift the revocation: revoked_at
        // stays set and the reply says so.
        QTest::newRow("own revoked installation")
            << u"A"_s << u"shared-install"_s << QString() << true
            << u"SELECT label || ' ' || (revoked_at IS NOT NULL) FROM user_devices "
               "WHERE id = :deviceA"_s
            << u"Seen true"_s;
        // An installation id counts per user. B gets false although A's device with that id is
        // revoked, and A's label and time stay as seeded.
        QTest::newRow("another's installation id, revoked for them")
            << u"B"_s << u"shared-install"_s << QString() << false << deviceA << untouchedA;
        // The reply true and the count of 1 together show that the spaces are trimmed before the
        // lookup; otherwise a second, unrevoked device would appear.
        QTest::newRow("padded installation id")
            << u"A"_s << u" shared-install "_s << QString() << true
            << u"SELECT count(*) FROM user_devices WHERE user_id = :A"_s << u"1"_s;
        // Only spaces, so nothing is left after trimming. 22023 is the SQLSTATE for an invalid
        // parameter value, which keeps this apart from a refused caller.
        QTest::newRow("empty installation id")
            << u"B"_s << u"  "_s << u"22023"_s << false << deviceA << untouchedA;
        QTest::newRow("signed out")
            << QString() << u"shared-install"_s << u"42501"_s << false << deviceA << untouchedA;
        QTest::newRow("without a caller id") << u"claimless"_s << u"shared-install"_s << u"42501"_s
                                             << false << deviceA << untouchedA;
    }

    // As the REST layer calls it: by parameter name, the version and platform left out.
    void touchDevice()
    {
        QFETCH(QString, actor);
        QFETCH(QString, install);
        QFETCH(QString, state);
        QFETCH(bool, revoked);
        QFETCH(QString, check);
        QFETCH(QString, checked);
        // The installation id is put between the quotes as it stands, so the ids in the data must
        // not contain a single quote.
        const SqlResult r =
            as(m_client, actor,
               u"SELECT touch_device(p_install_id => '%1', p_label => 'Seen')"_s.arg(install));
        if (state.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error.message));
            // A reply that is missing or not JSON gives an empty object, whose "revoked" is
            // undefined. That differs from false, so such a reply fails even where false is
            // expected.
            const QJsonObject reply =
                QJsonDocument::fromJson(r.scalar().value_or(QVariant()).toString().toUtf8())
                    .object();
            QCOMPARE(reply.value(u"revoked"_s), QJsonValue(revoked));
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.error.state, state);
        }
        QCOMPARE(adminScalar(check), checked);
    }

    void indexesServeTheAppsQueries_data()
    {
        QTest::addColumn<QString>("actor"); // "admin": past the policies
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("condition"); // a column the index is searched by
        // Used by two cases, once under the policies and once past them, to show how far the same
        // index is searched in each.
        const QString topic = u"SELECT * FROM user_items WHERE user_id = :A AND collection = "
                              "'lesson_cache' AND data->>'topic' = 'kurz:Licht' LIMIT 1"_s;
        QTest::newRow("a collection, newest first")
            << u"A"_s
            << u"SELECT * FROM user_items WHERE user_id = :A AND collection = 'projects' "
               "ORDER BY created_at DESC"_s
            << u"user_items_owner_created"_s << u"collection"_s;
        // Under the policies "->>" runs after them (it is not leakproof): the index finds the
        // user's collection and the topic is compared there.
        QTest::newRow("the first record of a topic")
            << u"A"_s << topic << u"user_items_owner_topic"_s << u"collection"_s;
        // No policy applies to the superuser, so the topic can be part of the index condition
        // itself, and the plan must name it there.
        QTest::newRow("the first record of a topic, past the policies")
            << u"admin"_s << topic << u"user_items_owner_topic"_s << u"'topic'"_s;
        // The query doesn't mention user_id. That the index is searched by it shows that the
        // policy's own condition reaches the index.
        QTest::newRow("devices not revoked, last seen first")
            << u"B"_s
            << u"SELECT * FROM user_devices WHERE revoked_at IS NULL ORDER BY last_seen DESC"_s
            << u"user_devices_owner_seen"_s << u"user_id"_s;
    }

    // With sequential scans ruled out the plan shows which index the query can use, and that
    // the order comes from it.
    void indexesServeTheAppsQueries()
    {
        QFETCH(QString, actor);
        QFETCH(QString, query);
        QFETCH(QString, index);
        QFETCH(QString, condition);
        PgConnection &c = actor == u"admin"_s ? m_admin : m_client;
        // With only a few rows in the tables the planner would prefer a sequential scan whatever
        // indexes exist. The setting belongs to the session, so it survives the role change in
        // as().
        QVERIFY(c.exec(u"SET enable_seqscan = off"_s).ok());
        const SqlResult plan = actor == u"admin"_s ? c.exec(withIds(u"EXPLAIN "_s + query))
                                                   : as(c, actor, u"EXPLAIN "_s + query);
        // Reset before the first check on the plan, because a failing QVERIFY leaves the function
        // at once and later tests use the same connection.
        c.exec(u"RESET enable_seqscan"_s);
        QVERIFY2(plan.ok(), qPrintable(plan.error.message));
        QStringList lines;
        // EXPLAIN returns its plan as one text row for each line.
        for (const QVariantList &row : plan.rows)
            lines.append(row.first().toString());
        const QString text = lines.join(QLatin1Char('\n'));
        // This wording matches a plain forward index scan; bitmap, index-only and backward scans
        // are worded differently in a plan and fail here.
        QVERIFY2(text.contains(u"Index Scan using "_s + index), qPrintable(text));
        // Looks only at the index conditions. A column that is merely compared after the fetch
        // stands in a "Filter:" line and must not count.
        const QString searched = lines.filter(u"Index Cond:"_s).join(QLatin1Char('\n'));
        QVERIFY2(searched.contains(condition), qPrintable(text));
        // A Sort step would mean that the index found the rows but did not deliver them in the
        // requested order.
        QVERIFY2(!text.contains(u"Sort"_s), qPrintable(text));
    }

    // Without the learning columns the rest works, and a write naming one fails with a text
    // the app recognises; adding them later keeps the rows.
    void learningColumnsAreOptional()
    {
        PgConnection bare;
        QString error;
        QCOMPARE(bare.open(url(u"hosted_client"_s, m_bare), kLoginPassword, &error),
                 PgConnection::Failure::None);
        // init doesn't touch this database, so the row has to be made here. It must exist before
        // the columns are added, as the end of the test checks that it is kept.
        QVERIFY(as(bare, u"A"_s, u"INSERT INTO profiles (id, name) VALUES (:A, 'Ada')"_s).ok());
        const SqlResult xp = as(bare, u"A"_s, u"UPDATE profiles SET xp = 5 WHERE id = :A"_s);
        QVERIFY(!xp.ok());
        QVERIFY2(xp.error.message.contains(u"column"_s), qPrintable(xp.error.message));
        // The full table has 15 columns, five of them from the learning script, which leaves 10.
        // The connection still has the role that as() gave it, and the count is of the columns
        // that role may use.
        QCOMPARE(columnsOf(bare, u"profiles"_s).size(), 10);

        // Run twice, as a deployment may do; the second run finds the columns in place and must
        // still succeed. From here on m_bare has the learning columns.
        QVERIFY(apply(u"learning_columns.sql"_s, m_bare));
        QVERIFY(apply(u"learning_columns.sql"_s, m_bare));
        // The same connection is used on purpose of no reopening: it must see the new columns at
        // once. Only xp is written, so the goal of 30 and the one freeze are defaults given to a
        // row that is older than the columns.
        const SqlResult later = as(bare, u"A"_s,
                                   u"UPDATE profiles SET xp = 5 WHERE id = :A "
                                   "RETURNING name, xp, daily_goal, streak_freezes"_s);
        QVERIFY2(later.ok(), qPrintable(later.error.message));
        QCOMPARE(later.rows.first(), QVariantList({u"Ada"_s, qint64(5), qint64(30), qint64(1)}));
    }
};

QTEST_GUILESS_MAIN(TestHostedSchema)
#include "tst_hosted_schema.moc"
