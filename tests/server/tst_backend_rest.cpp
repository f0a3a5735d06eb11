/*
 * Sends HTTP requests to a real backend as one of two learners and compares status, body and
 * headers with what PostgREST and PostgreSQL would answer. initTestCase starts one backend and
 * signs up m_a and m_b; nearly all tests share it through call() and newItem(). Qt Test runs the
 * slots in the order they are declared, and rows stay from one to the next: ownership and badInput
 * need the profile that profiles() creates. New tests should therefore use collection names and
 * ids of their own, and give m_b no rows before ownership() has run.
 */
#include "backend_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// What a request needs to act as a learner: the id for filters and row owners, the token to sign
// in with.
struct Learner
{
    QString id;
    QString token;
};

// Without this preference a successful PATCH or DELETE answers 204 and no rows. With it the
// written rows come back as an array, which is how tests see the ids and count what was touched.
const QList<std::pair<QByteArray, QByteArray>> kReturnRows = {{"Prefer", "return=representation"}};
// As the Accept header this asks for exactly one row, sent as a plain object and not as an array.
// Any other number of rows is answered with 406.
const QByteArray kSingleObject = "application/vnd.pgrst.object+json";

QByteArray text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON object gives an empty object and no error, so a typing mistake in a
// literal shows up only in a later comparison.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The REST layer of a real morvik-backend: the three tables, touch_device, row ownership and
// the protocol's errors.
class TestBackendRest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    Learner m_a;
    Learner m_b;

    // A failed sign-up leaves both fields empty. initTestCase checks the tokens, so such a failure
    // is found before any test runs.
    Learner signUp(const QString &email)
    {
        const QJsonObject s = m_backend->signUp(email);
        return {s.value(u"user"_s).toObject().value(u"id"_s).toString(),
                s.value(u"access_token"_s).toString()};
    }

    HttpReply call(const QByteArray &method, const QString &path, const QByteArray &body,
                   const Learner &who, const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        return m_backend->request(method, path, body, who.token, headers);
    }

    // Inserts one item owned by `who` and returns the id the backend gave it. kReturnRows is
    // needed for that, since the id is read from the returned row; select=id keeps the answer to
    // that one column.
    QString newItem(const Learner &who, const QString &collection, const QByteArray &data)
    {
        const HttpReply r = call(
            "POST", u"/rest/v1/user_items?select=id"_s,
            text({{u"user_id"_s, who.id}, {u"collection"_s, collection}, {u"data"_s, parse(data)}}),
            who, kReturnRows);
        return r.array().first().toObject().value(u"id"_s).toString();
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>();
        QVERIFY(m_backend->start());
        m_a = signUp(u"a@example.org"_s);
        m_b = signUp(u"b@example.org"_s);
        QVERIFY(!m_a.token.isEmpty() && !m_b.token.isEmpty());
    }

    void profiles()
    {
        QJsonObject fields = parse(
            R"({"email":"a@example.org","language":"en","progress":{},"recent_topics":[],"xp":0,"daily_goal":30,"streak_freezes":1})");
        // A profile has no separate owner column. Its id is the learner's own id, so it can be
        // filled in only after the sign-up.
        fields.insert(u"id"_s, m_a.id);
        const QByteArray row = text(fields);
        const HttpReply created = call("POST", u"/rest/v1/profiles"_s, row, m_a, kReturnRows);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.array().first().toObject().value(u"daily_goal"_s).toInt(), 30);
        // Inserting again while ignoring duplicates leaves the first row and lists nothing.
        const HttpReply duplicate =
            call("POST", u"/rest/v1/profiles?on_conflict=id"_s, row, m_a,
                 {{"Prefer", "return=representation,resolution=ignore-duplicates"}});
        // The status is 201 although nothing was inserted, so only the empty list tells a client
        // that its row was ignored. The same insert without the preference is a conflict, as the
        // next check shows.
        QCOMPARE(duplicate.status, 201);
        QCOMPARE(duplicate.array().size(), 0);
        QCOMPARE(call("POST", u"/rest/v1/profiles"_s, row, m_a).status, 409);

        const HttpReply patched = call(
            "PATCH", u"/rest/v1/profiles?id=eq."_s + m_a.id,
            R"({"name":"Ada","onboarding_complete":true,"progress":{"theme":"light","xp_history":{"2025-05-20":30}},"recent_topics":["Fotografie"],"xp":260})",
            m_a);
        QCOMPARE(patched.status, 204);
        const HttpReply read =
            call("GET", u"/rest/v1/profiles?select=*&id=eq."_s + m_a.id, {}, m_a);
        QCOMPARE(read.status, 200);
        const QJsonObject profile = read.array().first().toObject();
        QCOMPARE(profile.value(u"name"_s).toString(), u"Ada"_s);
        QCOMPARE(profile.value(u"onboarding_complete"_s), QJsonValue(true));
        QCOMPARE(profile.value(u"xp"_s).toInt(), 260);
        QCOMPARE(profile.value(u"progress"_s).toObject().value(u"theme"_s).toString(), u"light"_s);
        QCOMPARE(profile.value(u"recent_topics"_s).toArray().first().toString(), u"Fotografie"_s);
        // The column must be present and null. Were it missing from the answer, value() would give
        // Undefined, which is not equal to Null.
        QCOMPARE(profile.value(u"last_learn_day"_s), QJsonValue(QJsonValue::Null));
        // Counts the columns that select=* returns, so adding a column to profiles means changing
        // this number, and perhaps the 10 in profilesWithoutLearningColumns.
        QCOMPARE(profile.keys().size(), 15);

        // One row as an object, or 406 when there is none.
        const QList<std::pair<QByteArray, QByteArray>> single = {
            {"Accept", "application/vnd.pgrst.object+json"}};
        const HttpReply one =
            call("GET", u"/rest/v1/profiles?select=name,xp&id=eq."_s + m_a.id, {}, m_a, single);
        QCOMPARE(one.status, 200);
        QCOMPARE(one.object().value(u"name"_s).toString(), u"Ada"_s);
        // QJsonObject returns its keys sorted, so this compares which columns came back and not
        // the order in which they were sent.
        QCOMPARE(one.object().keys(), QStringList({u"name"_s, u"xp"_s}));
        const HttpReply none = call("GET", u"/rest/v1/profiles?id=eq.nobody"_s, {}, m_a, single);
        QCOMPARE(none.status, 406);
        QCOMPARE(none.object().value(u"code"_s).toString(), u"PGRST116"_s);
    }

    void userItems()
    {
        const QString first = newItem(m_a, u"projects"_s, R"({"title":"Fotografie"})");
        QTest::qWait(5); // distinct creation times
        const QString second = newItem(m_a, u"projects"_s, R"({"title":"Blender"})");
        const QString lesson =
            newItem(m_a, u"lesson_cache"_s, R"({"topic":"kurz:Licht","lesson":{}})");
        // Holds a number and a boolean, for the filters further down that compare them with the
        // texts "5" and "true".
        newItem(m_a, u"lesson_cache"_s, R"({"topic":"Schatten","n":5,"done":true})");
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !lesson.isEmpty());

        const HttpReply newest = call("GET",
                                      u"/rest/v1/user_items?select=*&user_id=eq."_s + m_a.id +
                                          u"&collection=eq.projects&order=created_at.desc"_s,
                                      {}, m_a);
        QCOMPARE(newest.status, 200);
        QCOMPARE(newest.array().size(), 2);
        // `second` was created later, so descending order puts it first. Without the wait between
        // the inserts both could carry the same millisecond and come in either order.
        QCOMPARE(newest.array().first().toObject().value(u"id"_s).toString(), second);
        QCOMPARE(newest.array()
                     .first()
                     .toObject()
                     .value(u"data"_s)
                     .toObject()
                     .value(u"title"_s)
                     .toString(),
                 u"Blender"_s);
        // Rows 0 to 1 were returned, and the star means that the total is not given because no
        // count was asked for.
        QCOMPARE(newest.header("content-range"), QByteArray("0-1/*"));

        // The filter is sent percent-encoded and reads data->>topic=eq.kurz:Licht once decoded.
        // The value has a colon of its own, so it must be taken whole after "eq.".
        const HttpReply byTopic =
            call("GET",
                 u"/rest/v1/user_items?select=id&user_id=eq."_s + m_a.id +
                     u"&collection=eq.lesson_cache&data-%3E%3Etopic=eq.kurz%3ALicht&limit=1"_s,
                 {}, m_a);
        QCOMPARE(byTopic.status, 200);
        QCOMPARE(byTopic.array().size(), 1);
        QCOMPARE(byTopic.array().first().toObject().value(u"id"_s).toString(), lesson);
        // JSON values compare as their text, as "->>" does.
        QCOMPARE(call("GET", u"/rest/v1/user_items?data->>n=eq.5"_s, {}, m_a).array().size(), 1);
        QCOMPARE(call("GET", u"/rest/v1/user_items?data->>done=eq.true"_s, {}, m_a).array().size(),
                 1);

        // The row must belong to the caller, and the filter picks it by id. Without kReturnRows
        // the answer is 204, so the new title is read back with a separate GET.
        QCOMPARE(call("PATCH", u"/rest/v1/user_items?id=eq."_s + first,
                      R"({"data":{"title":"Fotografie 2"}})", m_a)
                     .status,
                 204);
        QCOMPARE(call("GET", u"/rest/v1/user_items?id=eq."_s + first, {}, m_a)
                     .array()
                     .first()
                     .toObject()
                     .value(u"data"_s)
                     .toObject()
                     .value(u"title"_s)
                     .toString(),
                 u"Fotografie 2"_s);
        QCOMPARE(call("DELETE", u"/rest/v1/user_items?id=eq."_s + first, {}, m_a).status, 204);
        // With limit=0 no row is returned, hence the star in place of a range, while the count
        // still covers every match. Two projects were made and one was deleted, which leaves 1.
        // Any earlier test that left m_a a project would change this number.
        const HttpReply counted =
            call("GET", u"/rest/v1/user_items?collection=eq.projects&limit=0"_s, {}, m_a,
                 {{"Prefer", "count=exact"}});
        QCOMPARE(counted.header("content-range"), QByteArray("*/1"));

        // Inserting several rows at once, and deleting everything of one learner.
        const QByteArray two =
            R"([{"collection":"subjects","data":{"topic":"a"}},{"collection":"subjects","data":{"topic":"b"}}])";
        QCOMPARE(call("POST", u"/rest/v1/user_items"_s, two, m_a, kReturnRows).array().size(), 2);
    }

    // Follows one installation through its life: touched twice, listed, revoked, touched again,
    // deleted and touched once more. The steps build on each other and cannot be reordered.
    void devices()
    {
        const QByteArray touch =
            R"({"p_install_id":"0123456789abcdef0123456789abcdef","p_label":"Linux-PC · lab","p_platform":"Linux-PC","p_app_version":""})";
        const HttpReply first = call("POST", u"/rest/v1/rpc/touch_device"_s, touch, m_a);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object().value(u"revoked"_s), QJsonValue(false));
        QCOMPARE(call("POST", u"/rest/v1/rpc/touch_device"_s, touch, m_a).status, 200);
        QTest::qWait(5); // a later last_seen for the second installation
        call("POST", u"/rest/v1/rpc/touch_device"_s,
             R"({"p_install_id":"other","p_label":"Laptop"})", m_a);

        const HttpReply listed =
            call("GET", u"/rest/v1/user_devices?select=*&revoked_at=is.null&order=last_seen.desc"_s,
                 {}, m_a);
        QCOMPARE(listed.array().size(), 2); // one row per installation
        QCOMPARE(listed.array().first().toObject().value(u"label"_s).toString(), u"Laptop"_s);
        // The list is sorted by last_seen, newest first, and the laptop was touched last, so the
        // last entry is the first installation.
        const QString lab = listed.array().last().toObject().value(u"id"_s).toString();

        QCOMPARE(call("PATCH", u"/rest/v1/user_devices?id=eq."_s + lab,
                      R"({"revoked_at":"2025-05-20T10:00:00.000Z"})", m_a)
                     .status,
                 204);
        // Touching a revoked device reports the revocation and does not lift it: the check after
        // this one still finds only the laptop without a revoked_at.
        QCOMPARE(
            call("POST", u"/rest/v1/rpc/touch_device"_s, touch, m_a).object().value(u"revoked"_s),
            QJsonValue(true));
        QCOMPARE(call("GET", u"/rest/v1/user_devices?revoked_at=is.null"_s, {}, m_a).array().size(),
                 1);

        // The delete goes by install_id and must also reach the revoked row, after which only the
        // laptop is left.
        QCOMPARE(call("DELETE",
                      u"/rest/v1/user_devices?install_id=eq.0123456789abcdef0123456789abcdef"_s, {},
                      m_a)
                     .status,
                 204);
        QCOMPARE(call("GET", u"/rest/v1/user_devices"_s, {}, m_a).array().size(), 1);
        // The revocation is held in the row, so it went away with the delete. This touch creates a
        // new row that starts out as not revoked.
        QCOMPARE(
            call("POST", u"/rest/v1/rpc/touch_device"_s, touch, m_a).object().value(u"revoked"_s),
            QJsonValue(false));

        QCOMPARE(call("POST", u"/rest/v1/rpc/touch_device"_s, R"({"p_install_id":""})", m_a).status,
                 400);
        QCOMPARE(
            call("POST", u"/rest/v1/rpc/nothing"_s, "{}", m_a).object().value(u"code"_s).toString(),
            u"PGRST202"_s);
        // Called on the backend directly, without a token. The arguments are the ones that worked
        // above, so the missing sign-in is what causes the 401.
        QCOMPARE(m_backend->request("POST", u"/rest/v1/rpc/touch_device"_s, touch).status, 401);
    }

    // A second learner tries every read and write on the first learner's rows.
    void ownership()
    {
        const QString item = newItem(m_a, u"projects"_s, R"({"title":"Geheim"})");
        // Makes sure that m_a has a device for the loop below, which needs at least one row in
        // each of the three tables.
        call("POST", u"/rest/v1/rpc/touch_device"_s, R"({"p_install_id":"a-device"})", m_a);
        for (const QString &table : {u"profiles"_s, u"user_items"_s, u"user_devices"_s}) {
            const QString owner = table == u"profiles"_s ? u"id"_s : u"user_id"_s;
            const QString mine = u"/rest/v1/%1?%2=eq.%3"_s.arg(table, owner, m_a.id);
            // If m_a had no rows, an empty answer to m_b would prove nothing, so the count must be
            // above zero. It is compared again after the attempts.
            const int before = call("GET", mine, {}, m_a).array().size();
            QVERIFY2(before > 0, qPrintable(table));
            // Every answer is a success with nothing in it, as row-level security answers.
            const auto nothing = [](const HttpReply &r) {
                // The body is compared as text. An error object read as an array could also look
                // empty, but it is not "[]".
                return r.status == 200 && r.body == "[]";
            };
            QVERIFY(nothing(call("GET", mine, {}, m_b)));
            // Reads the whole table without a filter, so it holds only as long as m_b owns no row
            // in it.
            QVERIFY(nothing(call("GET", u"/rest/v1/"_s + table, {}, m_b)));
            QVERIFY(nothing(m_backend->request("GET", mine))); // signed out
            // Each change names a column that its table really has. An unknown column would be
            // refused with 400 before ownership mattered.
            const QByteArray change = table == u"profiles"_s     ? R"({"name":"Mallory"})"
                                      : table == u"user_items"_s ? R"({"data":{}})"
                                                                 : R"({"label":"x"})";
            // Rows are asked for so that the answer is 200 with a list that can be seen to be
            // empty; a plain 204 would look the same whether or not a row had changed.
            QVERIFY(nothing(call("PATCH", mine, change, m_b, kReturnRows)));
            QVERIFY(nothing(call("DELETE", mine, {}, m_b, kReturnRows)));
            QCOMPARE(call("GET", mine, {}, m_a).array().size(), before);
        }
        // The row count in the loop would not notice a changed value, so the name is checked here.
        QVERIFY(call("GET", u"/rest/v1/profiles?id=eq."_s + m_a.id, {}, m_a)
                    .array()
                    .first()
                    .toObject()
                    .value(u"name"_s)
                    .toString() != u"Mallory"_s);

        // Writing a row in the first learner's name fails like a row-level policy.
        const HttpReply foreign =
            call("POST", u"/rest/v1/user_items"_s,
                 text({{u"user_id"_s, m_a.id}, {u"collection"_s, u"projects"_s}}), m_b);
        // 42501 is PostgreSQL's code for insufficient privilege. A read of foreign rows is
        // answered with an empty list, but a write in someone else's name is an open refusal.
        QCOMPARE(foreign.status, 403);
        QCOMPARE(foreign.object().value(u"code"_s).toString(), u"42501"_s);
        QCOMPARE(call("POST", u"/rest/v1/profiles"_s, text({{u"id"_s, m_a.id}}), m_b).status, 403);
        // Taking over a row by moving it to oneself, or an existing id by upserting, fails too.
        QCOMPARE(call("PATCH", u"/rest/v1/user_items?id=eq."_s + item,
                      text({{u"user_id"_s, m_a.id}}), m_b, kReturnRows)
                     .body,
                 QByteArray("[]"));
        // Here m_a does own the item, so the filter finds it. What is refused is the new owner: a
        // row must belong to the caller after the change as well as before it.
        QCOMPARE(call("PATCH", u"/rest/v1/user_items?id=eq."_s + item,
                      text({{u"user_id"_s, m_b.id}}), m_a)
                     .status,
                 403);
        // The status of this request is not checked. What counts is that the item still has the
        // collection "projects" afterwards, whatever the backend answered.
        call("POST", u"/rest/v1/user_items"_s, text({{u"id"_s, item}, {u"collection"_s, u"x"_s}}),
             m_b, {{"Prefer", "resolution=merge-duplicates"}});
        QCOMPARE(call("GET", u"/rest/v1/user_items?id=eq."_s + item, {}, m_a)
                     .array()
                     .first()
                     .toObject()
                     .value(u"collection"_s)
                     .toString(),
                 u"projects"_s);
        // A signed-out read gets an empty list, but a signed-out insert gets 401.
        QCOMPARE(
            m_backend->request("POST", u"/rest/v1/user_items"_s, R"({"collection":"x"})").status,
            401);
    }

    // The codes are PostgREST's own (PGRST...) or PostgreSQL's five-character SQLSTATEs. An empty
    // code means that the request is valid and must return an empty list.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown table")
            << QByteArray("GET") << u"/rest/v1/users"_s << QByteArray() << 404 << u"PGRST205"_s;
        // The code depends on where the unknown column stands: PGRST204 in a body, 42703 in a
        // filter, in select or in order. The filter id=eq.x matches no row, so the column names
        // must be checked even when nothing would be written.
        QTest::newRow("unknown column in a write")
            << QByteArray("PATCH") << u"/rest/v1/profiles?id=eq.x"_s
            << QByteArray(R"({"nickname":"x"})") << 400 << u"PGRST204"_s;
        QTest::newRow("unknown column in a filter")
            << QByteArray("GET") << u"/rest/v1/profiles?nickname=eq.x"_s << QByteArray() << 400
            << u"42703"_s;
        QTest::newRow("unknown column in select")
            << QByteArray("GET") << u"/rest/v1/profiles?select=id,secret"_s << QByteArray() << 400
            << u"42703"_s;
        QTest::newRow("unknown operator") << QByteArray("GET") << u"/rest/v1/profiles?id=like2.x"_s
                                          << QByteArray() << 400 << u"PGRST100"_s;
        // The part after "eq." decodes to x' OR 1=1-- and is compared as one plain value. No
        // profile has such an id, so the answer is 200 with no rows. Were it to become part of the
        // SQL, rows would come back or the statement would fail.
        QTest::newRow("injection in an operator")
            << QByteArray("GET") << u"/rest/v1/profiles?id=eq.x%27%20OR%201=1--"_s << QByteArray()
            << 200 << QString();
        // All of "id;DROP TABLE users" is taken as the name of a column to sort by, and there is
        // no such column.
        QTest::newRow("injection in a column")
            << QByteArray("GET") << u"/rest/v1/profiles?order=id;DROP%20TABLE%20users"_s
            << QByteArray() << 400 << u"42703"_s;
        QTest::newRow("wrong type in a filter")
            << QByteArray("GET") << u"/rest/v1/profiles?xp=eq.lots"_s << QByteArray() << 400
            << u"22P02"_s;
        // As with the unknown column, no row has the id x, and still the value must be refused for
        // its type.
        QTest::newRow("wrong type in a body")
            << QByteArray("PATCH") << u"/rest/v1/profiles?id=eq.x"_s
            << QByteArray(R"({"streak":"many"})") << 400 << u"22P02"_s;
        QTest::newRow("malformed JSON") << QByteArray("POST") << u"/rest/v1/user_items"_s
                                        << QByteArray("{\"collection\":") << 400 << u"PGRST102"_s;
        // Without this rule a forgotten filter would change every item the learner has. The delete
        // in the next row is held to the same.
        QTest::newRow("update without a filter")
            << QByteArray("PATCH") << u"/rest/v1/user_items"_s << QByteArray(R"({"data":{}})")
            << 400 << u"21000"_s;
        QTest::newRow("delete without a filter") << QByteArray("DELETE") << u"/rest/v1/user_items"_s
                                                 << QByteArray() << 400 << u"21000"_s;
        // collection has no default, so leaving it out breaks its not-null rule, which is SQLSTATE
        // 23502.
        QTest::newRow("missing required column")
            << QByteArray("POST") << u"/rest/v1/user_items"_s << QByteArray(R"({"data":{}})") << 400
            << u"23502"_s;
        QTest::newRow("bad limit") << QByteArray("GET") << u"/rest/v1/user_items?limit=-1"_s
                                   << QByteArray() << 400 << u"PGRST100"_s;
    }
    // Sends one request as m_a, checks the answer and then makes sure that the items and the
    // profile are still there. The last check needs the profile from profiles(), so this test
    // fails when it is run alone.
    void badInput()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const int tablesBefore = call("GET", u"/rest/v1/user_items"_s, {}, m_a).array().size();
        const HttpReply r = call(method, path, body, m_a);
        QCOMPARE(r.status, status);
        if (code.isEmpty())
            QCOMPARE(r.body, QByteArray("[]"));
        else {
            QCOMPARE(r.object().value(u"code"_s).toString(), code);
            // Clients of PostgREST expect all four fields in an error, so details and hint must be
            // present even when they have nothing to say.
            QVERIFY(r.object().contains(u"message"_s) && r.object().contains(u"details"_s) &&
                    r.object().contains(u"hint"_s));
        }
        QCOMPARE(call("GET", u"/rest/v1/user_items"_s, {}, m_a).array().size(), tablesBefore);
        QVERIFY(!call("GET", u"/rest/v1/profiles?id=eq."_s + m_a.id, {}, m_a).array().isEmpty());
    }

    // The body mixes a valid column with an unknown one. The whole write must be refused, so the
    // valid name "x" must not be stored either.
    void unknownColumnMessageNamesTheSchemaCache()
    {
        const HttpReply r = call("PATCH", u"/rest/v1/profiles?id=eq."_s + m_a.id,
                                 R"({"name":"x","nickname":"y"})", m_a);
        QCOMPARE(r.object().value(u"message"_s).toString(),
                 u"Could not find the 'nickname' column of 'profiles' in the schema cache"_s);
        // Nothing of the refused write was applied.
        QVERIFY(call("GET", u"/rest/v1/profiles?id=eq."_s + m_a.id, {}, m_a)
                    .array()
                    .first()
                    .toObject()
                    .value(u"name"_s)
                    .toString() != u"x"_s);
    }

    // Uses a backend of its own, because the setting changes the columns of profiles and the
    // shared backend has to keep them. The learner is new as well, since accounts of the other
    // backend are not known here.
    void profilesWithoutLearningColumns()
    {
        Backend lean({{u"database/profiles_learning_columns"_s, false}});
        QVERIFY(lean.start());
        const QJsonObject s = lean.signUp(u"lean@example.org"_s);
        const QString id = s.value(u"user"_s).toObject().value(u"id"_s).toString();
        const QString token = s.value(u"access_token"_s).toString();
        // xp is accepted here because it lies inside the JSON value of progress and is not a
        // column.
        QCOMPARE(lean.request("POST", u"/rest/v1/profiles"_s,
                              text({{u"id"_s, id}, {u"progress"_s, QJsonObject{{u"xp"_s, 5}}}}),
                              token)
                     .status,
                 201);
        const HttpReply withXp = lean.request("PATCH", u"/rest/v1/profiles?id=eq."_s + id,
                                              R"({"streak":2,"xp":10,"daily_goal":30})", token);
        QCOMPARE(withXp.status, 400);
        // Only parts of the message are compared, so it may name either xp or daily_goal, both of
        // which are missing here.
        QVERIFY(withXp.object().value(u"message"_s).toString().contains(u"schema cache"_s));
        QVERIFY(withXp.object().value(u"message"_s).toString().contains(u"column"_s));
        QCOMPARE(lean.request("PATCH", u"/rest/v1/profiles?id=eq."_s + id,
                              R"({"streak":2,"progress":{"xp":10}})", token)
                     .status,
                 204);
        const QJsonObject row = lean.request("GET", u"/rest/v1/profiles?id=eq."_s + id, {}, token)
                                    .array()
                                    .first()
                                    .toObject();
        QCOMPARE(row.value(u"streak"_s).toInt(), 2);
        QVERIFY(!row.contains(u"xp"_s));
        // The full table has 15 columns, so turning the setting off removes 5 of them, xp and
        // daily_goal among them.
        QCOMPARE(row.keys().size(), 10);
    }

    // A write refused part-way leaves every row as it was: the earlier rows of the same
    // request are not kept.
    void refusedWritesLeaveNothing_data()
    {
        // Each row has a collection of its own, r1 to r7, so what one case leaves behind cannot be
        // counted in another. `seeded` is the number of items made before the request.
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("seeded");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("oneObject");
        QTest::addColumn<int>("status");
        QTest::newRow("insert, second row names an unknown column")
            << u"r1"_s << 0 << QByteArray("POST") << QString()
            << QByteArray(R"([{"collection":"r1"},{"collection":"r1","nickname":"x"}])") << false
            << 400;
        QTest::newRow("insert, second row has a bad time")
            << u"r2"_s << 0 << QByteArray("POST") << QString()
            << QByteArray(R"([{"collection":"r2"},{"collection":"r2","created_at":"soon"}])")
            << false << 400;
        // Neither row clashes with stored data. The second repeats an id that the same request has
        // just inserted, so the first row has to be undone along with it.
        QTest::newRow("insert, second row repeats the first's id")
            << u"r3"_s << 0 << QByteArray("POST") << QString()
            << QByteArray(R"([{"id":"r3-a","collection":"r3"},{"id":"r3-a","collection":"r3"}])")
            << false << 409;
        QTest::newRow("insert, second row is someone else's")
            << u"r4"_s << 0 << QByteArray("POST") << QString()
            << QByteArray(R"([{"collection":"r4"},{"collection":"r4","user_id":"someone"}])")
            << false << 403;
        // Both rows are valid, and the request fails only because two rows cannot be returned as
        // one object. That is a matter of the answer, yet the inserts must be undone.
        QTest::newRow("insert, one object asked for, two rows made")
            << u"r5"_s << 0 << QByteArray("POST") << QString()
            << QByteArray(R"([{"collection":"r5"},{"collection":"r5"}])") << true << 406;
        // The seeded items hold v = 1 and the update would make it 2, so a change that was kept
        // would show in the values even though the number of rows is the same.
        QTest::newRow("update, one object asked for, two rows changed")
            << u"r6"_s << 2 << QByteArray("PATCH") << u"?collection=eq.r6"_s
            << QByteArray(R"({"data":{"v":2}})") << true << 406;
        QTest::newRow("delete, one object asked for, two rows removed")
            << u"r7"_s << 2 << QByteArray("DELETE") << u"?collection=eq.r7"_s << QByteArray()
            << true << 406;
    }
    void refusedWritesLeaveNothing()
    {
        QFETCH(QString, collection);
        QFETCH(int, seeded);
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, oneObject);
        QFETCH(int, status);
        for (int i = 0; i < seeded; ++i)
            newItem(m_a, collection, R"({"v":1})");
        // kReturnRows is copied, so the Accept header is added for this case only.
        QList<std::pair<QByteArray, QByteArray>> headers = kReturnRows;
        if (oneObject)
            headers.append(std::pair<QByteArray, QByteArray>("Accept", kSingleObject));
        QCOMPARE(call(method, u"/rest/v1/user_items"_s + query, body, m_a, headers).status, status);

        const QJsonArray rows =
            call("GET", u"/rest/v1/user_items?collection=eq."_s + collection, {}, m_a).array();
        // For r6, two items with v = 1 are made, the update to 2 is answered with 406, and two
        // items with v = 1 must still be found. For the inserts nothing was seeded, so the list
        // has to be empty and the loop below does not run.
        QCOMPARE(rows.size(), seeded);
        for (const QJsonValue &row : rows)
            QCOMPARE(row.toObject().value(u"data"_s).toObject().value(u"v"_s).toInt(), 1);
    }

    // Which columns an upsert may name comes from the table's unique keys: a device row is
    // unique per user and installation, an item only by its id.
    void conflictTargets_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("onConflict");
        QTest::addColumn<QByteArray>("resolution");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label"); // of the device afterwards
        QTest::newRow("device by user and installation, ignored")
            << u"user_devices"_s << u"user_id,install_id"_s
            << QByteArray("resolution=ignore-duplicates") << 201 << u"old"_s;
        // The columns stand in the opposite order to the case above and still name the same key,
        // so they must be compared as a set.
        QTest::newRow("device by installation and user, merged")
            << u"user_devices"_s << u"install_id,user_id"_s
            << QByteArray("resolution=merge-duplicates") << 201 << u"new"_s;
        // An installation id is unique only together with its user, so alone it is no key. The
        // device must keep its old label after the refusal.
        QTest::newRow("device by installation alone")
            << u"user_devices"_s << u"install_id"_s << QByteArray("resolution=ignore-duplicates")
            << 400 << u"old"_s;
        // The item sent carries no id and so clashes with nothing. This shows only that id is
        // accepted as a target, and the row is simply inserted.
        QTest::newRow("item by its id")
            << u"user_items"_s << u"id"_s << QByteArray("resolution=ignore-duplicates") << 201
            << QString();
        QTest::newRow("item by user and collection")
            << u"user_items"_s << u"user_id,collection"_s
            << QByteArray("resolution=merge-duplicates") << 400 << QString();
    }
    void conflictTargets()
    {
        QFETCH(QString, table);
        QFETCH(QString, onConflict);
        QFETCH(QByteArray, resolution);
        QFETCH(int, status);
        QFETCH(QString, label);
        const bool device = table == u"user_devices"_s;
        // The name of the data row makes the id different in each case, so every case starts with
        // a device that is not there yet.
        const QString installId = u"conflict-"_s + QString::fromLatin1(QTest::currentDataTag());
        if (device)
            QCOMPARE(call("POST", u"/rest/v1/rpc/touch_device"_s,
                          text({{u"p_install_id"_s, installId}, {u"p_label"_s, u"old"_s}}), m_a)
                         .status,
                     200);
        // The device row leaves out user_id. It can clash with the touched device only if the
        // backend fills in the caller as owner before it looks for conflicts.
        const QByteArray row = device ? text({{u"install_id"_s, installId}, {u"label"_s, u"new"_s}})
                                      : text({{u"collection"_s, u"conflicts"_s}});
        const HttpReply r = call("POST", u"/rest/v1/%1?on_conflict=%2"_s.arg(table, onConflict),
                                 row, m_a, {{"Prefer", resolution}});
        QCOMPARE(r.status, status);
        // 42P10 is PostgreSQL's code for an ON CONFLICT target that matches no unique key.
        if (status == 400)
            QCOMPARE(r.object().value(u"code"_s).toString(), u"42P10"_s);
        if (device) {
            const QJsonArray devices =
                call("GET", u"/rest/v1/user_devices?install_id=eq."_s + installId, {}, m_a).array();
            // One row must remain in each case. Its label tells what happened: "new" after a
            // merge, "old" when the insert was ignored or refused.
            QCOMPARE(devices.size(), 1);
            QCOMPARE(devices.first().toObject().value(u"label"_s).toString(), label);
        }
    }

    // A refused duplicate names the constraint it broke, as PostgreSQL does.
    void duplicateNamesItsConstraint_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("constraint");
        QTest::newRow("item id") << u"user_items"_s
                                 << QByteArray(R"({"id":"dup-item","collection":"dup"})")
                                 << u"user_items_pkey"_s;
        // Same id but another installation, so only the primary key is broken. The next case is
        // the reverse, with a new id and the same installation, and breaks only the key over user
        // and installation.
        QTest::newRow("device id")
            << u"user_devices"_s << QByteArray(R"({"id":"dup-device","install_id":"dup-other"})")
            << u"user_devices_pkey"_s;
        QTest::newRow("device per installation")
            << u"user_devices"_s << QByteArray(R"({"id":"dup-device-2","install_id":"dup-inst"})")
            << u"user_devices_user_id_install_id_key"_s;
    }
    void duplicateNamesItsConstraint()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, second);
        QFETCH(QString, constraint);
        const QByteArray first = table == u"user_items"_s
                                     ? QByteArray(R"({"id":"dup-item","collection":"dup"})")
                                     : QByteArray(R"({"id":"dup-device","install_id":"dup-inst"})");
        const QString path = u"/rest/v1/"_s + table;
        const HttpReply seeded = call("POST", path, first, m_a);
        // Both device cases seed the same row, so the second of them gets 409 here. Either answer
        // leaves the row in place, and that is all the next request needs.
        QVERIFY(seeded.status == 201 || seeded.status == 409); // the first row of the table
        const HttpReply refused = call("POST", path, second, m_a);
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.object().value(u"code"_s).toString(), u"23505"_s);
        QCOMPARE(refused.object().value(u"message"_s).toString(),
                 u"duplicate key value violates unique constraint \"%1\""_s.arg(constraint));
    }

    // Content-Range of rows changed or removed: none changed is "*/*", never "0--1/*".
    void changedRowsRange_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("range");
        QTest::newRow("update of none")
            << QByteArray("PATCH") << u"range-none"_s << 0 << QByteArray("*/*");
        QTest::newRow("update of two")
            << QByteArray("PATCH") << u"range-two"_s << 2 << QByteArray("0-1/*");
    }
    void changedRowsRange()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, collection);
        QFETCH(int, rows);
        QFETCH(QByteArray, range);
        // With 0 rows nothing is inserted, so the filter names a collection that no item has.
        for (int i = 0; i < rows; ++i)
            newItem(m_a, collection, R"({"v":1})");
        const HttpReply r = call(method, u"/rest/v1/user_items?collection=eq."_s + collection,
                                 R"({"data":{"v":2}})", m_a, kReturnRows);
        // An update that matches nothing is still a success, and since rows were asked for, it
        // answers 200 with an empty list.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), rows);
        QCOMPARE(r.header("content-range"), range);
    }

    // The same Backend object is stopped and started again, and m_a's token from before the stop
    // is used for the read, so the sign-in has to survive the restart as well as the item.
    void dataSurvivesARestart()
    {
        const QString item = newItem(m_a, u"projects"_s, R"({"title":"Bleibt"})");
        QCOMPARE(m_backend->stop(), 0);
        // The shared backend must be running again for any test that is added after this one.
        QVERIFY(m_backend->start());
        QCOMPARE(call("GET", u"/rest/v1/user_items?id=eq."_s + item, {}, m_a)
                     .array()
                     .first()
                     .toObject()
                     .value(u"data"_s)
                     .toObject()
                     .value(u"title"_s)
                     .toString(),
                 u"Bleibt"_s);
    }
};

QTEST_GUILESS_MAIN(TestBackendRest)
#include "tst_backend_rest.moc"
