/*
 * Drives several long-lived backends over HTTP and checks both ends of a call: the reply the
 * client gets and the request the scripted provider received. initTestCase starts the shared
 * backends and signs up their learners once, init clears the provider, and a test queues the
 * provider's reply before it makes the call that uses it. Slots ending in _data supply the rows
 * for the test they are named after. Accounts, counters and stored messages outlive a single test,
 * so tests that use up a limit sign up learners of their own. Language, voice and pronunciation
 * rules are also tested by calling their helpers directly, without a server.
 */
#include "../support/scripted_provider.h"
#include "backend_fixture.h"
#include "functions/speech.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Searched for as plain text in error replies and in the main backend's log, so it has to be a
// string that would not turn up there by chance.
const QString kKey = u"sk-test-4f1e9c2b7a"_s;
// Expected in the provider request when the client names no model. The settings passed to the
// backends here do not mention it, so it has to be changed together with the server's default.
const QString kDefaultModel = u"google/gemini-2.5-flash-lite"_s;

// One signed-up account. The token goes with each call, the id finds the account's rows in the
// database, and the email is kept to compare with the stored account_email.
struct Learner
{
    QString id;
    QString token;
    QString email;
};

using Headers = QList<std::pair<QByteArray, QByteArray>>;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// A mono 16-bit WAV of a 440 Hz tone, as the app records it.
QByteArray toneWav(int samples = 8000)
{
    // Two bytes a sample, left uninitialised because the loop below writes each of them. The
    // default 8000 samples at 16000 a second make half a second of sound.
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        // The amplitude of 8000 stays well inside the 16-bit range of 32767, so the cast cannot
        // overflow. Sample 9, for example, is close to the first crest and becomes 7999.
        const auto value = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
        qToLittleEndian<qint16>(value, data.data() + 2 * i);
    }
    // The size fields start as zeros and are filled in at the end, when the total length is known.
    // These 16 bytes and the 20 of fmt put the data tag at offset 36, its size at 40 and the first
    // sample at 44.
    QByteArray wav = "RIFF" + QByteArray(4, 0) + "WAVEfmt ";
    QByteArray fmt(20, 0);
    // The length of the format block that follows. It does not count its own four bytes, which is
    // why the buffer holds 20 and not 16.
    qToLittleEndian<quint32>(16, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 4);     // PCM
    qToLittleEndian<quint16>(1, fmt.data() + 6);     // mono
    qToLittleEndian<quint32>(16000, fmt.data() + 8); // rate
    // Bytes per second: 16000 samples of 2 bytes. The next two fields are the bytes per sample
    // frame and the bits per sample; all of them must change together if the rate or the sample
    // width does.
    qToLittleEndian<quint32>(32000, fmt.data() + 12);
    qToLittleEndian<quint16>(2, fmt.data() + 16);
    qToLittleEndian<quint16>(16, fmt.data() + 18);
    wav += fmt.mid(0, 20) + "data" + QByteArray(4, 0) + data;
    // The RIFF size leaves out the first eight bytes of the file. With 8000 samples the data takes
    // 16000 bytes, the file 16044, and this field holds 16036.
    qToLittleEndian<quint32>(quint32(wav.size() - 8), wav.data() + 4);
    qToLittleEndian<quint32>(quint32(data.size()), wav.data() + 40);
    return wav;
}

/// The samples of a WAV's data chunk, checking the container on the way.
struct WavCheck
{
    // True when both tags are in place and the RIFF size equals the file size minus 8.
    bool riffWave = false;
    // True only when the data chunk ends exactly at the end of the file, so another chunk after it
    // would make this false.
    bool dataSizeFits = false;
    // The largest absolute sample value. It stays 0 for silence and also when no data chunk is
    // found.
    int peak = 0;
    qsizetype samples = 0;
};

// Walks the chunks until it meets the data chunk. Without one, the size flag, the peak and the
// sample count keep their defaults, so the caller's checks fail rather than this function.
WavCheck inspectWav(const QByteArray &wav)
{
    WavCheck check;
    // The order of the conditions matters: a match on WAVE at offset 8 proves that at least 12
    // bytes exist, so the four-byte read at offset 4 stays inside the buffer even for an empty or
    // cut-off input.
    check.riffWave = wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE" &&
                     qFromLittleEndian<quint32>(wav.constData() + 4) == quint32(wav.size() - 8);
    // The first chunk starts after RIFF, the size and WAVE, four bytes each. For a file from
    // toneWav the format chunk is at 12 with length 16, so the next step lands on 12 + 8 + 16 =
    // 36, the data chunk.
    qsizetype at = 12;
    // A chunk header is a four-byte tag and a four-byte length; fewer than eight bytes left cannot
    // hold one.
    while (at + 8 <= wav.size()) {
        const quint32 length = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (wav.mid(at, 4) == "data") {
            check.dataSizeFits = at + 8 + qsizetype(length) == wav.size();
            // Reads to the end of the buffer and not to the declared length, which dataSizeFits
            // judges separately. The i + 1 keeps a single leftover byte from being read as half a
            // sample.
            for (qsizetype i = at + 8; i + 1 < wav.size(); i += 2) {
                // Widened to int before qAbs, because -32768 has no positive counterpart in 16
                // bits.
                check.peak =
                    qMax(check.peak, qAbs(int(qFromLittleEndian<qint16>(wav.constData() + i))));
                ++check.samples;
            }
            break;
        }
        // RIFF pads chunks of odd length with one byte that the length does not count: a length of
        // 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + length + length % 2;
    }
    return check;
}

/// The newest support message of a user in the backend's PostgreSQL database.
QVariantMap latestSupportRowOnPostgres(const QString &dataDir, const QString &userId)
{
    // The backend's own settings file tells which database it uses. The database name is the path
    // of that url without its leading slash, so /abc gives abc.
    const QString url = QSettings(dataDir + u"/settings.ini"_s, QSettings::IniFormat)
                            .value(u"database/url"_s)
                            .toString();
    QByteArray out;
    // row_to_json keeps column names and nulls through psql's text output. JSON has no type for
    // bytes, so the image travels as base64. The one arg call replaces both %1 places, in the
    // count and in the filter, and the dollar quotes delimit the id as an SQL string.
    const bool read = TestPostgres::shared()->psql(
        u"SELECT row_to_json(x) FROM (SELECT user_id, account_email, contact_email, message, "
        u"encode(image, 'base64') AS image, image_media_type, category, answer, created_at, "
        u"(SELECT COUNT(*) FROM support_messages WHERE user_id = $u$%1$u$) AS count "
        u"FROM support_messages WHERE user_id = $u$%1$u$ ORDER BY created_at DESC LIMIT 1) x"_s.arg(
            userId),
        QUrl(url).path().mid(1), &out);
    // An empty map reads as empty strings and a count of 0 in the callers, the same as a user
    // without messages.
    if (!read)
        return {};
    // With no matching row the output does not parse to an object, and the map stays empty.
    QVariantMap row = QJsonDocument::fromJson(out).object().toVariantMap();
    // Turns the text back into bytes so that callers can compare the image the same way for both
    // databases. PostgreSQL breaks long base64 into lines, which the default decoding skips over.
    // A null image is left alone, since it stands for a message without a picture.
    if (row.value(u"image"_s).isValid() && !row.value(u"image"_s).isNull())
        row.insert(u"image"_s, QByteArray::fromBase64(row.value(u"image"_s).toByteArray()));
    return row;
}

/// The newest support message of a user, read straight from the backend's database.
QVariantMap latestSupportRow(const QString &dataDir, const QString &userId)
{
    if (Backend::onPostgres())
        return latestSupportRowOnPostgres(dataDir, userId);
    QVariantMap row;
    // A connection name of its own keeps this from replacing Qt's default connection. The name is
    // free again after each call, so the function can be called repeatedly.
    const QString name = u"support-check"_s;
    {
        // The database handle and the query live in this inner block because both must be gone
        // before removeDatabase runs; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(dataDir + u"/morvik.sqlite"_s);
        // The backend is running and may be writing to the same file. Read-only access keeps the
        // check from changing anything, and a locked database is waited for up to 5000
        // milliseconds instead of failing at once.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (db.open()) {
            QSqlQuery q(db);
            // The rowid settles the order when two messages carry the same created_at, so the one
            // inserted later wins.
            q.prepare(u"SELECT user_id, account_email, contact_email, message, image, "
                      u"image_media_type, category, answer, created_at, "
                      u"(SELECT COUNT(*) FROM support_messages WHERE user_id = ?) "
                      u"FROM support_messages WHERE user_id = ? ORDER BY created_at DESC, "
                      u"rowid DESC LIMIT 1"_s);
            // Bound twice because the placeholders are positional: the first belongs to the count,
            // the second to the filter.
            q.addBindValue(userId);
            q.addBindValue(userId);
            // A user without messages has no row at all, not a row with a count of 0. The map then
            // stays empty and its count converts to 0.
            if (q.exec() && q.next()) {
                // Has to list the columns in the order of the SELECT, because the values are
                // fetched by index: 4 is the image and 9 the count.
                const QStringList names = {u"user_id"_s,  u"account_email"_s, u"contact_email"_s,
                                           u"message"_s,  u"image"_s,         u"image_media_type"_s,
                                           u"category"_s, u"answer"_s,        u"created_at"_s,
                                           u"count"_s};
                for (int i = 0; i < names.size(); ++i)
                    row.insert(names.at(i), q.value(i));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

} // namespace

// The server functions orchestra and support of a real morvik-backend, with a scripted
// provider in place of the AI service and real espeak-ng for speech.
class TestBackendFunctions : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    std::unique_ptr<Backend> m_main;    // provider, a provider voice, no per-minute limit
    std::unique_ptr<Backend> m_bare;    // no provider: espeak-ng, 503 for AI
    std::unique_ptr<Backend> m_limited; // 2 calls a minute, small bodies
    std::unique_ptr<Backend> m_tokens;  // 100 tokens a day
    // Belongs to m_main and is shared by most of its tests, so the support messages of this
    // account add up during the run.
    Learner m_learner;
    // Belongs to m_bare and has no profile, so no preferred language is known for it.
    Learner m_bareLearner;
    // Also on m_bare, but with a profile that sets the language to Turkish.
    Learner m_turkish;
    // Belongs to m_main and is signed out during setup. The token is kept to show that a correctly
    // signed one is refused once its session has ended.
    Learner m_ended;

    static Learner signUp(Backend &backend, const QString &email)
    {
        // Fields missing from the reply become empty strings here, so a failed sign-up shows only
        // later, as an empty token or id.
        const QJsonObject s = backend.signUp(email);
        return {s.value(u"user"_s).toObject().value(u"id"_s).toString(),
                s.value(u"access_token"_s).toString(), email};
    }

    // Takes raw bytes so that tests can also send bodies that are not JSON; orchestra builds on it
    // for the ordinary case of an object.
    static HttpReply call(Backend &backend, const QString &function, const QByteArray &body,
                          const Learner &who, const Headers &headers = {})
    {
        return backend.request("POST", u"/functions/v1/"_s + function, body, who.token, headers);
    }

    static HttpReply orchestra(Backend &backend, const QJsonObject &body, const Learner &who)
    {
        return call(backend, u"orchestra"_s, compact(body), who);
    }

    // A complete, valid request in direct mode. Tests vary it with insert, which replaces an
    // existing key, so a changed mode does not leave the old one behind. passThrough compares the
    // system text, the default task and the 700 with what the provider receives.
    static QJsonObject chatBody(const QString &task = u"Erkläre Photosynthese."_s)
    {
        return {{u"task"_s, task},
                {u"system"_s, u"Du bist Morvik."_s},
                {u"mode"_s, u"direct"_s},
                {u"maxTokens"_s, 700}};
    }

    /// A refusal of a function: ok false, a German answer, the status and the code.
    static void verifyRefusal(const HttpReply &reply, int status, const QString &code)
    {
        // A failing check returns from this helper only: the test is marked as failed, but the
        // lines after the call in the test still run.
        QCOMPARE(reply.status, status);
        const QJsonObject body = reply.object();
        // Compared as a JSON value on purpose. With toBool a missing ok field would also read as
        // false and pass.
        QCOMPARE(body.value(u"ok"_s), QJsonValue(false));
        QCOMPARE(body.value(u"error"_s).toString(), code);
        QVERIFY2(!body.value(u"answer"_s).toString().trimmed().isEmpty(), reply.body.constData());
    }

private slots:
    void initTestCase()
    {
        // A key in the environment wins over the one in the settings, as keyFromEnvironment shows.
        // One left over from the developer's shell would be inherited by the backends and break
        // the authorization checks.
        qunsetenv("MORVIK_AI_API_KEY");
        // Has to come before baseUrl is read, since the backends get that address in their
        // settings.
        QVERIFY(m_provider.listen());
        const QString base = m_provider.baseUrl();
        // The timeout of one second keeps the row with a hanging provider short. Naming a speech
        // model makes this backend send speech to the provider, while those without one use
        // espeak-ng.
        m_main = std::make_unique<Backend>(QVariantMap{{u"ai/base_url"_s, base},
                                                       {u"ai/api_key"_s, kKey},
                                                       {u"ai/timeout_seconds"_s, 1},
                                                       {u"ai/speech_model"_s, u"tts-scripted"_s},
                                                       {u"limits/ai_requests_per_minute"_s, 0}});
        m_bare = std::make_unique<Backend>(QVariantMap{{u"limits/ai_requests_per_minute"_s, 0}});
        // The limit for functions is lower than the one for the whole server, so a body can exceed
        // the first without the second. functionBodyLimit has rows for both cases.
        m_limited = std::make_unique<Backend>(QVariantMap{{u"ai/base_url"_s, base},
                                                          {u"limits/ai_requests_per_minute"_s, 2},
                                                          {u"limits/function_body_bytes"_s, 4096},
                                                          {u"server/max_body_bytes"_s, 16384}});
        // The daily budget is small enough for a single answer to use it up.
        m_tokens = std::make_unique<Backend>(
            QVariantMap{{u"ai/base_url"_s, base}, {u"limits/ai_tokens_per_day"_s, 100}});
        for (Backend *b : {m_main.get(), m_bare.get(), m_limited.get(), m_tokens.get()})
            QVERIFY(b->start());

        m_learner = signUp(*m_main, u"lena@example.org"_s);
        // The sign-out must follow the sign-up and succeed with 204; otherwise the ended session
        // rows in unauthorized would be testing a live session.
        m_ended = signUp(*m_main, u"gone@example.org"_s);
        QCOMPARE(m_main->request("POST", u"/auth/v1/logout"_s, {}, m_ended.token).status, 204);
        m_bareLearner = signUp(*m_bare, u"ben@example.org"_s);
        m_turkish = signUp(*m_bare, u"ayse@example.org"_s);
        // The saved language is what speechWithEspeak expects to decide the voice when the text
        // itself gives no hint.
        const QJsonObject profile{{u"id"_s, m_turkish.id}, {u"language"_s, u"tr"_s}};
        QCOMPARE(m_bare->request("POST", u"/rest/v1/profiles"_s, compact(profile), m_turkish.token)
                     .status,
                 201);
        // Without this check an empty token would surface much later, as a 401 in unrelated tests.
        QVERIFY(!m_learner.token.isEmpty() && !m_bareLearner.token.isEmpty());
    }

    // Qt Test calls this before each data row as well as each plain test, so the request counts
    // checked in a test cover its own calls only.
    void init() { m_provider.clear(); }

    void unauthorized_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<QString>("message");
        // Same header and claims, another signature.
        QString forged = m_learner.token;
        // Two characters are swapped at the end, and the replacement depends on the old ending so
        // that it always differs: a token ending in AA gets BB, any other gets AA.
        forged.chop(2);
        forged += m_learner.token.endsWith(u"AA"_s) ? u"BB"_s : u"AA"_s;
        for (const QString &function : {u"orchestra"_s, u"support"_s}) {
            const QByteArray f = function.toLatin1();
            QTest::newRow((f + " no header").constData())
                << function << QString() << false << u"Missing authorization header"_s;
            // An empty token without a header override is expected to count as an invalid token,
            // not as a missing header.
            QTest::newRow((f + " signed out").constData())
                << function << QString() << true << u"Invalid JWT"_s;
            QTest::newRow((f + " garbage").constData())
                << function << u"not-a-jwt"_s << true << u"Invalid JWT"_s;
            QTest::newRow((f + " forged").constData())
                << function << forged << true << u"Invalid JWT"_s;
            QTest::newRow((f + " ended session").constData())
                << function << m_ended.token << true << u"Invalid JWT"_s;
        }
    }

    void unauthorized()
    {
        QFETCH(QString, function);
        QFETCH(QString, token);
        QFETCH(bool, withHeader);
        QFETCH(QString, message);
        // The row without a header passes an explicit Authorization entry with a null value. An
        // empty token alone would not do, because it stands for the signed out case with a
        // different message.
        const Headers headers = withHeader ? Headers{} : Headers{{"Authorization", QByteArray()}};
        // Holds the required field of both functions, so the same body is valid for orchestra and
        // support and only the token can be the reason for the refusal.
        const QByteArray body = compact({{u"task"_s, u"x"_s}, {u"message"_s, u"x"_s}});
        const HttpReply reply =
            m_main->request("POST", u"/functions/v1/"_s + function, body, token, headers);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.object().value(u"code"_s).toInt(), 401);
        QCOMPARE(reply.object().value(u"message"_s).toString(), message);
        QCOMPARE(reply.object().value(u"ok"_s), QJsonValue(false));
        QVERIFY(!reply.object().value(u"answer"_s).toString().isEmpty());
        // The refusal has to come before any call that would cost provider usage.
        QVERIFY(m_provider.requests().isEmpty());
    }

    void passThrough_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("sentModel");
        // Direct and auto mode are expected to choose the model in the same way: a named one
        // passes unchanged, and otherwise the default is used.
        QTest::newRow("direct, model named")
            << u"direct"_s << u"z-ai/glm-5.2"_s << u"z-ai/glm-5.2"_s;
        QTest::newRow("auto, model named")
            << u"auto"_s << u"google/gemma-4-31b-it:free"_s << u"google/gemma-4-31b-it:free"_s;
        QTest::newRow("auto, no model") << u"auto"_s << QString() << kDefaultModel;
        QTest::newRow("direct, no model") << u"direct"_s << QString() << kDefaultModel;
    }

    void passThrough()
    {
        QFETCH(QString, mode);
        QFETCH(QString, model);
        QFETCH(QString, sentModel);
        QJsonObject body = chatBody();
        body.insert(u"mode"_s, mode);
        // Leaves the key out entirely, which is a different request from one with an empty model
        // name.
        if (!model.isEmpty())
            body.insert(u"model"_s, model);
        m_provider.enqueue(ScriptedProvider::chat(u"Pflanzen machen aus Licht Zucker."_s));
        const HttpReply reply = orchestra(*m_main, body, m_learner);
        QCOMPARE(reply.status, 200);
        const QJsonObject envelope = reply.object();
        QCOMPARE(envelope.value(u"ok"_s), QJsonValue(true));
        QCOMPARE(envelope.value(u"answer"_s).toString(), u"Pflanzen machen aus Licht Zucker."_s);
        // This name differs from the sentModel of each row, so an envelope that merely repeated
        // the requested model would fail here.
        QCOMPARE(envelope.value(u"final_model"_s).toString(), u"scripted-model"_s);
        QVERIFY(envelope.value(u"strategy"_s).isString());
        QVERIFY(envelope.value(u"trace"_s).isArray());

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, u"/v1/chat/completions"_s);
        QCOMPARE(sent.headers.value("authorization"), "Bearer " + kKey.toLatin1());
        const QJsonObject request = sent.json();
        QCOMPARE(request.value(u"model"_s).toString(), sentModel);
        QCOMPARE(request.value(u"max_tokens"_s).toInt(), 700);
        const QJsonArray messages = request.value(u"messages"_s).toArray();
        // Exactly two messages, system before user: the server may not add instructions of its own
        // or merge the two.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toObject().value(u"role"_s).toString(), u"system"_s);
        QCOMPARE(messages.at(0).toObject().value(u"content"_s).toString(), u"Du bist Morvik."_s);
        QCOMPARE(messages.at(1).toObject().value(u"role"_s).toString(), u"user"_s);
        QCOMPARE(messages.at(1).toObject().value(u"content"_s).toString(),
                 u"Erkläre Photosynthese."_s);
    }

    void answerText_data()
    {
        QTest::addColumn<QByteArray>("providerBody");
        QTest::addColumn<QString>("answer");
        QTest::newRow("text content")
            << QByteArray(R"({"choices":[{"message":{"content":"Hallo Welt"}}]})")
            << u"Hallo Welt"_s;
        // Content may also be a list of parts. The text parts are joined without a separator,
        // "Hallo " and "Welt" giving "Hallo Welt", and the image part between them is skipped.
        QTest::newRow("content parts")
            << QByteArray(
                   R"({"choices":[{"message":{"content":[{"type":"text","text":"Hallo "},{"type":"image_url","image_url":{"url":"x"}},{"type":"text","text":"Welt"}]}}]})")
            << u"Hallo Welt"_s;
        // An empty text is still a successful answer. Compare the row with no choices in
        // providerFailures, which has no message at all and ends in a 502.
        QTest::newRow("empty text")
            << QByteArray(R"({"choices":[{"message":{"content":""}}]})") << QString();
    }

    void answerText()
    {
        QFETCH(QByteArray, providerBody);
        QFETCH(QString, answer);
        ScriptedProvider::Reply r;
        r.body = providerBody;
        m_provider.enqueue(r);
        const HttpReply reply = orchestra(*m_main, chatBody(), m_learner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"ok"_s), QJsonValue(true));
        QCOMPARE(reply.object().value(u"answer"_s).toString(), answer);
    }

    void vision()
    {
        // A PNG signature followed by filler. It is not a picture that could be decoded; the test
        // only needs bytes that it can recognise again in the provider request.
        const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'x');
        const QJsonObject body{{u"mode"_s, u"vision"_s},
                               {u"model"_s, u"google/gemini-3.1-flash-lite"_s},
                               {u"system"_s, u"Lies das Bild."_s},
                               {u"task"_s, u"Was steht auf dem Foto?"_s},
                               {u"imageBase64"_s, QString::fromLatin1(image.toBase64())},
                               {u"imageMediaType"_s, u"image/png"_s},
                               {u"maxTokens"_s, 400}};
        m_provider.enqueue(ScriptedProvider::chat(u"Ein Apfel."_s));
        const HttpReply reply = orchestra(*m_main, body, m_learner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"answer"_s).toString(), u"Ein Apfel."_s);

        QCOMPARE(m_provider.requests().size(), 1);
        const QJsonObject request = m_provider.requests().first().json();
        QCOMPARE(request.value(u"model"_s).toString(), u"google/gemini-3.1-flash-lite"_s);
        QCOMPARE(request.value(u"max_tokens"_s).toInt(), 400);
        const QJsonArray messages = request.value(u"messages"_s).toArray();
        QCOMPARE(messages.at(0).toObject().value(u"content"_s).toString(), u"Lies das Bild."_s);
        // With an image the user content is a list instead of a plain string: the task as text
        // first, then the picture.
        const QJsonArray parts = messages.at(1).toObject().value(u"content"_s).toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).toObject().value(u"type"_s).toString(), u"text"_s);
        QCOMPARE(parts.at(0).toObject().value(u"text"_s).toString(), u"Was steht auf dem Foto?"_s);
        QCOMPARE(parts.at(1).toObject().value(u"type"_s).toString(), u"image_url"_s);
        // Media type and base64 data are combined into one data URL, and the base64 text must
        // arrive exactly as the client sent it.
        QCOMPARE(parts.at(1).toObject().value(u"image_url"_s).toObject().value(u"url"_s).toString(),
                 u"data:image/png;base64,"_s + QString::fromLatin1(image.toBase64()));
    }

    void providerFailures_data()
    {
        // The first three columns describe what the provider does, the last two what the client
        // should see. The two statuses differ in most rows.
        QTest::addColumn<int>("providerStatus");
        QTest::addColumn<QByteArray>("providerBody");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Only the body is taken from the helper, because the status has a column of its own.
        const auto error = [](int status, const QString &message) {
            return ScriptedProvider::error(status, message).body;
        };
        QTest::newRow("busy") << 429 << error(429, u"Rate limit reached"_s) << false << 429
                              << u"rate_limited"_s;
        // Same status as the busy row; only the code in the error body tells a used-up quota from
        // a short-lived rate limit. The 402 in the next row is reported as a quota problem too,
        // and also becomes a 429.
        QTest::newRow("quota")
            << 429
            << QByteArray(
                   R"({"error":{"message":"You exceeded your current quota","code":"insufficient_quota"}})")
            << false << 429 << u"quota_exhausted"_s;
        QTest::newRow("no credits")
            << 402 << error(402, u"Insufficient credits"_s) << false << 429 << u"quota_exhausted"_s;
        QTest::newRow("server error")
            << 500 << error(500, u"boom"_s) << false << 502 << u"provider_error"_s;
        // The body is not JSON, so the mapping has to work from the status alone.
        QTest::newRow("overloaded")
            << 503 << QByteArray("upstream down") << false << 502 << u"provider_error"_s;
        // A status of 200 is not enough: this body cannot be parsed, and the next one parses but
        // holds no answer. Both count as a bad reply.
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>") << false << 502
                                  << u"provider_bad_reply"_s;
        QTest::newRow("no choices") << 200 << QByteArray(R"({"id":"x","choices":[]})") << false
                                    << 502 << u"provider_bad_reply"_s;
        // The provider's 401 reaches the client as 502, which keeps it apart from the 401 for a
        // bad learner token. The message repeats the key, to show that it is not passed on.
        QTest::newRow("key refused, echoed")
            << 401 << error(401, u"Incorrect API key provided: "_s + kKey) << false << 502
            << u"provider_auth"_s;
        QTest::newRow("unknown model, echoing key")
            << 404 << error(404, u"model not found for key "_s + kKey) << false << 502
            << u"provider_rejected"_s;
        // The provider accepts the request but does not answer, so the outcome depends on the
        // one-second timeout of m_main and not on the status or body given here.
        QTest::newRow("no answer in time")
            << 200 << QByteArray() << true << 504 << u"provider_timeout"_s;
    }

    void providerFailures()
    {
        QFETCH(int, providerStatus);
        QFETCH(QByteArray, providerBody);
        QFETCH(bool, hang);
        QFETCH(int, status);
        QFETCH(QString, code);
        ScriptedProvider::Reply r;
        r.status = providerStatus;
        r.body = providerBody;
        r.hang = hang;
        m_provider.enqueue(r);
        const HttpReply reply = orchestra(*m_main, chatBody(), m_learner);
        verifyRefusal(reply, status, code);
        QVERIFY(!reply.body.contains(kKey.toLatin1()));
        // The word is the provider's message in the server error row; its absence shows that this
        // text is not forwarded to the learner.
        QVERIFY(!reply.body.contains("boom"));
    }

    void unreachableProviderAndMissingEspeak()
    {
        // Lets the system pick a free port and then gives it up, so that a connection to it is
        // refused. The number must be read before close, because a closed server reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        // A separate backend, because both settings are broken on purpose and would spoil the
        // shared ones.
        Backend broken({{u"ai/base_url"_s, u"http://127.0.0.1:%1/v1"_s.arg(port)},
                        {u"speech/espeak_path"_s, u"/nonexistent/espeak-ng"_s}});
        QVERIFY(broken.start());
        const Learner who = signUp(broken, u"kim@example.org"_s);
        verifyRefusal(orchestra(broken, chatBody(), who), 502, u"provider_unreachable"_s);
        // A provider is configured but no speech model, so speech is expected to go to espeak-ng.
        // That is why the code is speech_unavailable and not provider_unreachable.
        const QJsonObject speech{{u"mode"_s, u"speech"_s}, {u"text"_s, u"Hallo"_s}};
        verifyRefusal(orchestra(broken, speech, who), 503, u"speech_unavailable"_s);
    }

    void noProvider_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QJsonObject vision = chatBody();
        vision.insert(u"mode"_s, u"vision"_s);
        // Valid base64 with a media type, so that the missing provider is the only reason left to
        // refuse the request.
        vision.insert(u"imageBase64"_s, u"aGFsbG8="_s);
        vision.insert(u"imageMediaType"_s, u"image/jpeg"_s);
        QJsonObject autoMode = chatBody();
        autoMode.insert(u"mode"_s, u"auto"_s);
        QTest::newRow("direct") << chatBody();
        QTest::newRow("auto") << autoMode;
        QTest::newRow("vision") << vision;
        // Plain speech works on this backend through espeak-ng, but judging a recording needs a
        // transcription, and that needs a provider.
        QTest::newRow("judging") << QJsonObject{
            {u"mode"_s, u"speech"_s},
            {u"text"_s, u"Katze"_s},
            {u"userAudioBase64"_s, QString::fromLatin1(toneWav().toBase64())},
            {u"userAudioFormat"_s, u"wav"_s},
            {u"judge"_s, true}};
    }

    void noProvider()
    {
        QFETCH(QJsonObject, body);
        const HttpReply reply = orchestra(*m_bare, body, m_bareLearner);
        verifyRefusal(reply, 503, u"no_provider"_s);
        // It says where the provider is set up.
        QVERIFY(reply.object().value(u"answer"_s).toString().contains(u"settings.ini"_s));
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Used in the mp3 row: the audio itself is a good WAV, so the refusal must come from the
        // declared format alone.
        const QByteArray wav = toneWav().toBase64();
        QTest::newRow("not json") << QByteArray("task=hallo");
        QTest::newRow("json list") << QByteArray(R"(["task"])");
        QTest::newRow("no task") << QByteArray(R"({"mode":"direct","system":"s"})");
        QTest::newRow("blank task") << QByteArray(R"({"mode":"auto","task":"   "})");
        QTest::newRow("task not text") << QByteArray(R"({"mode":"auto","task":5})");
        QTest::newRow("unknown mode") << QByteArray(R"({"mode":"poetry","task":"x"})");
        QTest::newRow("negative maxTokens")
            << QByteArray(R"({"mode":"direct","task":"x","maxTokens":-5})");
        QTest::newRow("speech without text") << QByteArray(R"({"mode":"speech","voice":"onyx"})");
        QTest::newRow("vision without image")
            << QByteArray(R"({"mode":"vision","task":"x","imageMediaType":"image/png"})");
        QTest::newRow("vision, broken base64") << QByteArray(
            R"({"mode":"vision","task":"x","imageBase64":"@@@","imageMediaType":"image/png"})");
        QTest::newRow("judging, broken base64") << QByteArray(
            R"({"mode":"speech","text":"Katze","judge":true,"userAudioBase64":"%%"})");
        // The base64 is well formed here, unlike in the row before, so the check has to look at
        // the decoded bytes.
        QTest::newRow("judging, not a wav") << QByteArray(
            R"({"mode":"speech","text":"Katze","judge":true,"userAudioBase64":"aGFsbG8gd2VsdA=="})");
        QTest::newRow("judging, mp3") << QByteArray(
            R"({"mode":"speech","text":"Katze","judge":true,"userAudioFormat":"mp3","userAudioBase64":")" +
            wav + R"("})");
    }

    void badRequests()
    {
        QFETCH(QByteArray, body);
        verifyRefusal(call(*m_main, u"orchestra"_s, body, m_learner), 400, u"bad_request"_s);
        // Bad input has to be caught before the provider is asked, including audio and images that
        // need decoding first.
        QVERIFY(m_provider.requests().isEmpty());
    }

    void speechWithEspeak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("turkishLearner");
        QTest::addColumn<QString>("voice");
        QTest::newRow("Cyrillic") << u"Привет, как дела?"_s << false << u"ru"_s;
        QTest::newRow("Greek") << u"Καλημέρα"_s << false << u"el"_s;
        QTest::newRow("kana") << u"こんにちは"_s << false << u"ja"_s;
        // The expected value is the name of an espeak-ng voice and not a language code, hence cmn
        // for Chinese text.
        QTest::newRow("Han") << u"你好"_s << false << u"cmn"_s;
        QTest::newRow("German letters") << u"Schöne Grüße"_s << false << u"de"_s;
        // Cyrillic text gets the Russian voice even though this learner's profile says Turkish.
        QTest::newRow("script beats profile") << u"Привет"_s << true << u"ru"_s;
        // Plain Latin letters do not point to a language, so the profile decides. The next row
        // sends the same word without a profile and falls back to English.
        QTest::newRow("plain Latin, learner's language") << u"house"_s << true << u"tr"_s;
        QTest::newRow("plain Latin, no profile") << u"house"_s << false << u"en"_s;
        // The text looks like command-line options. It must be spoken as text and not be
        // interpreted by espeak-ng.
        QTest::newRow("leading dashes stay text") << u"--help -v xx"_s << false << u"en"_s;
    }

    void speechWithEspeak()
    {
        QFETCH(QString, text);
        QFETCH(bool, turkishLearner);
        QFETCH(QString, voice);
        // The voice and the instructions are meant for a provider. The reply has to name the
        // espeak-ng voice instead, which the voice comparison below confirms.
        const QJsonObject body{{u"mode"_s, u"speech"_s},
                               {u"text"_s, text},
                               {u"voice"_s, u"onyx"_s},
                               {u"instructions"_s, u"Lies genau den Text vor."_s}};
        const HttpReply reply =
            orchestra(*m_bare, body, turkishLearner ? m_turkish : m_bareLearner);
        QCOMPARE(reply.status, 200);
        const QJsonObject answer = reply.object();
        QCOMPARE(answer.value(u"ok"_s), QJsonValue(true));
        QCOMPARE(answer.value(u"transcript"_s).toString(), text);
        QCOMPARE(answer.value(u"voice"_s).toString(), voice);
        // Strict decoding returns an empty array for malformed base64, which then fails the
        // container check instead of being quietly repaired.
        const QByteArray wav =
            QByteArray::fromBase64(answer.value(u"audioBase64"_s).toString().toLatin1(),
                                   QByteArray::AbortOnBase64DecodingErrors);
        const WavCheck check = inspectWav(wav);
        QVERIFY(check.riffWave);
        QVERIFY(check.dataSizeFits);
        // A low bar that only rules out an empty or clipped result; the real length depends on the
        // text and the voice.
        QVERIFY2(check.samples > 2000, QByteArray::number(check.samples));
        QVERIFY2(check.peak > 1000, QByteArray::number(check.peak)); // not silence
    }

    void speechWithProviderVoice()
    {
        // A tenth of a second, 3244 bytes with the header. The reply must contain exactly these
        // bytes, so the provider's audio is passed on without being converted.
        const QByteArray audio = toneWav(1600);
        ScriptedProvider::Reply r;
        r.body = audio;
        r.contentType = "audio/wav";
        m_provider.enqueue(r);
        const QJsonObject body{{u"mode"_s, u"speech"_s},
                               {u"text"_s, u"Schmetterling"_s},
                               {u"voice"_s, u"onyx"_s},
                               {u"instructions"_s, u"Lies genau den Text vor."_s}};
        const HttpReply reply = orchestra(*m_main, body, m_learner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"transcript"_s).toString(), u"Schmetterling"_s);
        QCOMPARE(
            QByteArray::fromBase64(reply.object().value(u"audioBase64"_s).toString().toLatin1()),
            audio);

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.path, u"/v1/audio/speech"_s);
        QCOMPARE(sent.headers.value("authorization"), "Bearer " + kKey.toLatin1());
        const QJsonObject request = sent.json();
        QCOMPARE(request.value(u"model"_s).toString(), u"tts-scripted"_s);
        QCOMPARE(request.value(u"input"_s).toString(), u"Schmetterling"_s);
        // In contrast to espeak-ng, the provider receives both the voice and the instructions from
        // the client.
        QCOMPARE(request.value(u"voice"_s).toString(), u"onyx"_s);
        QCOMPARE(request.value(u"instructions"_s).toString(), u"Lies genau den Text vor."_s);
        QCOMPARE(request.value(u"response_format"_s).toString(), u"wav"_s);
    }

    void speechLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << u"Доброе утро"_s << u"ru"_s;
        // The letter ї sets this apart from Russian, which is the result for Cyrillic without such
        // a mark.
        QTest::newRow("Ukrainian") << u"Доброго ранку, їжак"_s << u"uk"_s;
        QTest::newRow("Greek") << u"Ευχαριστώ"_s << u"el"_s;
        QTest::newRow("Arabic") << u"شكرا جزيلا"_s << u"ar"_s;
        // The first letter is used in Persian but not in Arabic, which share the script otherwise.
        QTest::newRow("Persian") << u"پدر"_s << u"fa"_s;
        QTest::newRow("Hebrew") << u"שלום"_s << u"he"_s;
        QTest::newRow("Hindi") << u"नमस्ते"_s << u"hi"_s;
        QTest::newRow("Korean") << u"감사합니다"_s << u"ko"_s;
        QTest::newRow("Japanese kana") << u"ありがとう"_s << u"ja"_s;
        // A few kana among Han characters are enough for Japanese. Han characters alone, as in the
        // next row, mean Chinese.
        QTest::newRow("Japanese Han and kana") << u"日本語を話します"_s << u"ja"_s;
        QTest::newRow("Chinese") << u"谢谢你"_s << u"zh"_s;
        QTest::newRow("Thai") << u"สวัสดี"_s << u"th"_s;
        QTest::newRow("German") << u"Straße"_s << u"de"_s;
        QTest::newRow("German capitals") << u"ÜBUNG"_s << u"de"_s;
        QTest::newRow("Spanish ñ") << u"mañana"_s << u"es"_s;
        QTest::newRow("Spanish ¿") << u"¿Qué tal?"_s << u"es"_s;
        QTest::newRow("French") << u"garçon"_s << u"fr"_s;
        // Contains ç, which alone gives French in the row above; the ã is what has to tip it to
        // Portuguese.
        QTest::newRow("Portuguese") << u"não, obrigação"_s << u"pt"_s;
        // The ü also occurs in German, so the dotless ı has to decide. Swedish below works alike:
        // its ö is shared with German, its å is not.
        QTest::newRow("Turkish") << u"Günaydın"_s << u"tr"_s;
        QTest::newRow("Polish") << u"dziękuję"_s << u"pl"_s;
        QTest::newRow("Swedish") << u"Smörgåsbord"_s << u"sv"_s;
        QTest::newRow("Vietnamese") << u"Cảm ơn"_s << u"vi"_s;
        // An empty result means undecided, which leaves the choice to the profile or the fallback.
        QTest::newRow("plain Latin") << u"hello world"_s << QString();
        QTest::newRow("digits") << u"12 345"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Six Cyrillic letters against five Latin ones, so the Cyrillic word wins.
        QTest::newRow("more Cyrillic than Latin") << u"Привет world"_s << u"ru"_s;
        // Six letters on each side. A tie must not fall to Latin, since Latin letters alone say
        // little about the language.
        QTest::newRow("tie goes to the other script") << u"Moskau Москва"_s << u"ru"_s;
        // Three Cyrillic letters against eighteen Latin ones: a single foreign word does not
        // decide the voice for the sentence.
        QTest::newRow("mostly Latin") << u"the word мир in a sentence"_s << QString();
    }

    void speechLanguage()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QCOMPARE(speechLanguageOf(text), language);
    }

    void espeakHasEveryPickedVoice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voice");
        // Every code the text heuristic or the app's language list can produce.
        for (const char *code : {"ru", "uk", "el", "ar", "fa", "he", "hi", "bn", "ta", "ko",
                                 "ja", "th", "ka", "hy", "vi", "tr", "pt", "es", "hu", "da",
                                 "sv", "de", "pl", "cs", "ro", "is", "it", "fr", "nl", "en"})
            QTest::newRow(code) << QString::fromLatin1(code) << QString::fromLatin1(code);
        QTest::newRow("zh") << u"zh"_s << u"cmn"_s;
        // The app writes the region in capitals, the voice list in lower case, so the lookup must
        // not depend on case.
        QTest::newRow("regional code") << u"pt-BR"_s << u"pt-br"_s;
        // A code without a voice falls back to English instead of giving an empty name.
        QTest::newRow("unknown code") << u"xx"_s << u"en"_s;
    }

    void espeakHasEveryPickedVoice()
    {
        QFETCH(QString, language);
        QFETCH(QString, voice);
        // Asks the espeak-ng installed on this machine, so a package that lacks one of the voices
        // fails here by name and not as an odd result in a speech test.
        QProcess espeak;
        espeak.start(u"espeak-ng"_s, {u"--voices"_s});
        QVERIFY(espeak.waitForFinished(10000));
        // The voice is chosen from the parsed list, which means both the parser and the choice are
        // tested against real output.
        const QSet<QString> voices = parseEspeakVoices(espeak.readAllStandardOutput());
        QCOMPARE(espeakVoiceFor(language, voices), voice);
    }

    void judging_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<bool>("correct");
        QTest::newRow("same word") << u"Katze"_s << u"Katze."_s << true;
        QTest::newRow("other word") << u"Katze"_s << u"Hund"_s << false;
        // One t is missing from a word of thirteen letters, which is still accepted.
        QTest::newRow("near miss of a long word")
            << u"Schmetterling"_s << u"Schmeterling"_s << true;
    }

    void judging()
    {
        QFETCH(QString, word);
        QFETCH(QString, transcript);
        QFETCH(bool, correct);
        // The tone contains no speech. It only has to pass as a WAV, since the verdict rests on
        // the scripted transcript.
        const QByteArray wav = toneWav();
        m_provider.enqueue(ScriptedProvider::transcription(transcript));
        const QJsonObject body{{u"mode"_s, u"speech"_s},
                               {u"text"_s, word},
                               {u"userAudioBase64"_s, QString::fromLatin1(wav.toBase64())},
                               {u"userAudioFormat"_s, u"wav"_s},
                               {u"judge"_s, true}};
        const HttpReply reply = orchestra(*m_main, body, m_learner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"ok"_s), QJsonValue(true));
        QCOMPARE(reply.object().value(u"correct"_s), QJsonValue(correct));
        // Returned as the provider gave it, full stop included; punctuation is ignored only for
        // the comparison.
        QCOMPARE(reply.object().value(u"transcript"_s).toString(), transcript);

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.path, u"/v1/audio/transcriptions"_s);
        QVERIFY(sent.headers.value("content-type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.headers.value("authorization"), "Bearer " + kKey.toLatin1());
        // No transcription model is set for this backend, so this is the server's default. The
        // blank line between the part's header and its value belongs to the multipart format.
        QVERIFY(sent.body.contains("name=\"model\"\r\n\r\nwhisper-1\r\n"));
        QVERIFY(sent.body.contains("name=\"file\"; filename="));
        // The file part carries the decoded bytes, not the base64 text that the client sent.
        QVERIFY(sent.body.contains(wav));
    }

    void judgingRule_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<bool>("correct");
        QTest::newRow("punctuation and case") << u"Guten Morgen"_s << u"guten morgen!"_s << true;
        QTest::newRow("inside a sentence") << u"Katze"_s << u"Das ist eine Katze."_s << true;
        // The word has to stand on its own: a longer word that begins with it does not count,
        // while the sentence in the row above does.
        QTest::newRow("part of a longer word") << u"Katze"_s << u"Katzenfutter"_s << false;
        QTest::newRow("accents dropped") << u"café"_s << u"Cafe"_s << true;
        QTest::newRow("Cyrillic stress mark") << u"моло́ко"_s << u"Молоко"_s << true;
        // The sharp s and ss count as equal, so neither spelling costs a slip.
        QTest::newRow("sharp s") << u"Straße"_s << u"Strasse"_s << true;
        // One wrong letter out of two. Short words get no tolerance, because a single change often
        // makes another word.
        QTest::newRow("short words exact") << u"ab"_s << u"ak"_s << false;
        // The tolerance grows with length. Six letters allow one slip, here a missing s, but not
        // the two of Wasser and Messer, where W and a are both replaced.
        QTest::newRow("one slip in six letters") << u"Wasser"_s << u"Waser"_s << true;
        QTest::newRow("two slips in six letters") << u"Wasser"_s << u"Messer"_s << false;
        // A missing t and an added e make two slips, which thirteen letters still allow.
        QTest::newRow("two slips in thirteen letters")
            << u"Schmetterling"_s << u"Schmeterlinge"_s << true;
        QTest::newRow("near miss inside a sentence")
            << u"Schmetterling"_s << u"ich sage Schmeterling jetzt"_s << true;
        // There are no spaces to split on, so the word has to be found inside the run of
        // characters.
        QTest::newRow("Chinese inside a sentence") << u"你好"_s << u"我说你好。"_s << true;
        // The vowel sign is a combining mark, like the accents dropped in the rows above. Removing
        // it too would make two different words equal.
        QTest::newRow("Hindi vowel signs count") << u"कमल"_s << u"कुमल"_s << false;
        // An empty transcript must count as wrong and not as a trivial match.
        QTest::newRow("nothing heard") << u"Katze"_s << QString() << false;
    }

    void judgingRule()
    {
        QFETCH(QString, word);
        QFETCH(QString, transcript);
        QFETCH(bool, correct);
        QCOMPARE(pronunciationMatches(word, transcript), correct);
    }

    void perMinuteLimit()
    {
        // A new account, because the limit is counted for each learner and the two allowed calls
        // must still be unused.
        const Learner who = signUp(*m_limited, u"fast@example.org"_s);
        QCOMPARE(orchestra(*m_limited, chatBody(), who).status, 200);
        QCOMPARE(orchestra(*m_limited, chatBody(), who).status, 200);
        const HttpReply third = orchestra(*m_limited, chatBody(), who);
        verifyRefusal(third, 429, u"rate_limited"_s);
        QCOMPARE(third.object().value(u"limit"_s).toString(), u"requests_per_minute"_s);
        // Support counts against the same limit; another learner is not affected.
        verifyRefusal(call(*m_limited, u"support"_s, R"({"message":"Hallo"})", who), 429,
                      u"rate_limited"_s);
        const Learner other = signUp(*m_limited, u"calm@example.org"_s);
        QCOMPARE(orchestra(*m_limited, chatBody(), other).status, 200);
        // Two calls from the first learner and one from the second. The refused ones never reached
        // the provider.
        QCOMPARE(m_provider.requests().size(), 3);
    }

    void functionBodyLimit_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("body");
        QJsonObject vision = chatBody();
        vision.insert(u"mode"_s, u"vision"_s);
        // 6000 bytes become 8000 characters of base64: over the function limit of 4096, yet under
        // the server's 16384.
        vision.insert(u"imageBase64"_s, QString::fromLatin1(QByteArray(6000, 'i').toBase64()));
        vision.insert(u"imageMediaType"_s, u"image/png"_s);
        QTest::newRow("orchestra image") << u"orchestra"_s << compact(vision);
        // 20000 characters exceed both limits. The client is expected to get the same kind of
        // refusal whichever limit stops the body.
        QTest::newRow("over the server's own limit")
            << u"orchestra"_s << compact(chatBody(QString(20000, u'x')));
        QTest::newRow("support image")
            << u"support"_s
            << compact({{u"message"_s, u"Screenshot"_s},
                        {u"imageBase64"_s, QString::fromLatin1(QByteArray(6000, 'i').toBase64())},
                        {u"imageMediaType"_s, u"image/png"_s}});
    }

    void functionBodyLimit()
    {
        QFETCH(QString, function);
        QFETCH(QByteArray, body);
        const Learner who = signUp(*m_limited, u"big-%1@example.org"_s.arg(function));
        verifyRefusal(call(*m_limited, function, body, who), 413, u"payload_too_large"_s);
        QVERIFY(m_provider.requests().isEmpty());
    }

    void dailyTokens()
    {
        const Learner reported = signUp(*m_tokens, u"tokens@example.org"_s);
        // The reply reports 150 tokens against a budget of 100. This call still passes, because
        // nothing had been counted when it began; the next one is refused.
        m_provider.enqueue(ScriptedProvider::chat(u"lang"_s, 150));
        QCOMPARE(orchestra(*m_tokens, chatBody(), reported).status, 200);
        HttpReply refused = orchestra(*m_tokens, chatBody(), reported);
        verifyRefusal(refused, 429, u"rate_limited"_s);
        QCOMPARE(refused.object().value(u"limit"_s).toString(), u"tokens_per_day"_s);

        // Without usage in the reply, the answer's length is counted.
        const Learner estimated = signUp(*m_tokens, u"estimate@example.org"_s);
        // A reply with 1000 characters of text and no usage. The estimate must come to at least
        // 100 tokens, or the second call would get through.
        ScriptedProvider::Reply noUsage;
        noUsage.body =
            compact({{u"choices"_s,
                      QJsonArray{QJsonObject{
                          {u"message"_s, QJsonObject{{u"content"_s, QString(1000, u'a')}}}}}}});
        m_provider.enqueue(noUsage);
        QCOMPARE(orchestra(*m_tokens, chatBody(), estimated).status, 200);
        verifyRefusal(orchestra(*m_tokens, chatBody(), estimated), 429, u"rate_limited"_s);

        // The count lives in the database: a restart does not forget it.
        m_tokens->stop();
        QVERIFY(m_tokens->start());
        // The old access token has to work after the restart as well: a lost session would give
        // 401 here instead of 429.
        refused = orchestra(*m_tokens, chatBody(), reported);
        verifyRefusal(refused, 429, u"rate_limited"_s);
        QCOMPARE(refused.object().value(u"limit"_s).toString(), u"tokens_per_day"_s);
        // One answered call for each of the two learners; the three refusals did not reach the
        // provider.
        QCOMPARE(m_provider.requests().size(), 2);
    }

    void supportStored_data()
    {
        QTest::addColumn<int>("providerStatus");
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<bool>("withExtras");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("answer");
        // The model wraps its JSON in chatter, so the object has to be found inside the text.
        QTest::newRow("question answered at once")
            << 200
            << uR"(Gern! {"category":"question","answer":"Unter Profil > Tagesziel."} Viel Spaß)"_s
            << false << u"question"_s << u"Unter Profil > Tagesziel."_s;
        QTest::newRow("feedback in a code fence")
            << 200 << u"```json\n{\"category\":\"feedback\",\"answer\":\"\"}\n```"_s << true
            << u"feedback"_s << QString();
        // The category is accepted regardless of case and returned in lower case.
        QTest::newRow("bug") << 200 << uR"({"category":"Bug","answer":""})"_s << false << u"bug"_s
                             << QString();
        // A question is only kept as such when there is an answer to show; without one it is filed
        // under other.
        QTest::newRow("question without answer")
            << 200 << uR"({"category":"question","answer":""})"_s << false << u"other"_s
            << QString();
        QTest::newRow("prose only")
            << 200 << u"Ich weiß es nicht."_s << false << u"other"_s << QString();
        // A failing provider must not lose the message: the learner still gets a 200 and the row
        // is stored under other.
        QTest::newRow("provider fails") << 500 << QString() << true << u"other"_s << QString();
    }

    void supportStored()
    {
        QFETCH(int, providerStatus);
        QFETCH(QString, modelText);
        QFETCH(bool, withExtras);
        QFETCH(QString, category);
        QFETCH(QString, answer);
        // The row's name makes each message different, so finding it in the newest database row
        // proves that this call stored it and not an earlier one.
        const QString message = u"Wie ändere ich mein Tagesziel? %1"_s.arg(
            QString::fromLatin1(QTest::currentDataTag()));
        // The first four bytes are those of a JPEG file; the rest is filler that only has to come
        // back unchanged.
        const QByteArray image = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(200, 'j');
        // The added spaces and the line break must be gone in the provider request and in the
        // stored row, both of which are compared with the bare message.
        QJsonObject body{{u"message"_s, u"  "_s + message + u"\n"_s}};
        if (withExtras) {
            body.insert(u"contactEmail"_s, u"privat@example.net"_s);
            body.insert(u"imageBase64"_s, QString::fromLatin1(image.toBase64()));
            body.insert(u"imageMediaType"_s, u"image/jpeg"_s);
        }
        m_provider.enqueue(providerStatus == 200
                               ? ScriptedProvider::chat(modelText)
                               : ScriptedProvider::error(providerStatus, u"down"_s));
        const HttpReply reply = call(*m_main, u"support"_s, compact(body), m_learner);
        QCOMPARE(reply.status, 200);
        const QJsonObject result = reply.object();
        QCOMPARE(result.value(u"ok"_s), QJsonValue(true));
        QCOMPARE(result.value(u"category"_s).toString(), category);
        const QString shown = result.value(u"answer"_s).toString();
        // Without an answer from the model the learner gets a fixed thank-you text, recognised
        // here by its first word.
        if (answer.isEmpty())
            QVERIFY2(shown.startsWith(u"Danke"_s), qPrintable(shown));
        else
            QCOMPARE(shown, answer);

        // Holds for the failing provider too, so a failure is not followed by a second attempt.
        QCOMPARE(m_provider.requests().size(), 1);
        const QJsonObject asked = m_provider.requests().first().json();
        QCOMPARE(asked.value(u"model"_s).toString(), kDefaultModel);
        const QJsonArray messages = asked.value(u"messages"_s).toArray();
        QCOMPARE(messages.last().toObject().value(u"content"_s).toString(), message);

        const QVariantMap row = latestSupportRow(m_main->dataDir(), m_learner.id);
        QCOMPARE(row.value(u"user_id"_s).toString(), m_learner.id);
        QCOMPARE(row.value(u"account_email"_s).toString(), m_learner.email);
        QCOMPARE(row.value(u"message"_s).toString(), message);
        QCOMPARE(row.value(u"category"_s).toString(), category);
        // The stored answer is the text the learner actually saw, including the thank-you when the
        // model gave none.
        QCOMPARE(row.value(u"answer"_s).toString(), shown);
        QVERIFY(!row.value(u"created_at"_s).toString().isEmpty());
        // Null and an empty string both read as empty here, so this does not tell which of them
        // marks a missing address.
        QCOMPARE(row.value(u"contact_email"_s).toString(),
                 withExtras ? u"privat@example.net"_s : QString());
        QCOMPARE(row.value(u"image"_s).toByteArray(), withExtras ? image : QByteArray());
        QCOMPARE(row.value(u"image_media_type"_s).toString(),
                 withExtras ? u"image/jpeg"_s : QString());
    }

    void supportWithoutProvider()
    {
        // Unlike orchestra, which refuses with 503 on this backend, support works without a
        // provider: it skips the sorting and still stores the message.
        const HttpReply reply =
            call(*m_bare, u"support"_s, compact({{u"message"_s, u"Tolle App!"_s}}), m_bareLearner);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(u"category"_s).toString(), u"other"_s);
        QVERIFY(reply.object().value(u"answer"_s).toString().startsWith(u"Danke"_s));
        const QVariantMap row = latestSupportRow(m_bare->dataDir(), m_bareLearner.id);
        QCOMPARE(row.value(u"message"_s).toString(), u"Tolle App!"_s);
        QCOMPARE(row.value(u"user_id"_s).toString(), m_bareLearner.id);
    }

    void supportValidation_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("blank message") << QByteArray(R"({"message":"  \n "})");
        QTest::newRow("no message") << QByteArray(R"({"contactEmail":"a@example.org"})");
        QTest::newRow("message not text") << QByteArray(R"({"message":["Hallo"]})");
        QTest::newRow("contact not an address")
            << QByteArray(R"({"message":"Hallo","contactEmail":"nicht-erreichbar"})");
        // Image and media type are only valid together; this row and the next each leave one of
        // them out.
        QTest::newRow("image without type")
            << QByteArray(R"({"message":"Hallo","imageBase64":"aGFsbG8="})");
        QTest::newRow("type without image")
            << QByteArray(R"({"message":"Hallo","imageMediaType":"image/png"})");
        // The data has the same valid base64 as the row without a type, so it is the image type
        // that is refused.
        QTest::newRow("gif") << QByteArray(
            R"({"message":"Hallo","imageBase64":"aGFsbG8=","imageMediaType":"image/gif"})");
        QTest::newRow("broken base64") << QByteArray(
            R"({"message":"Hallo","imageBase64":"a b!","imageMediaType":"image/png"})");
        QTest::newRow("not json") << QByteArray("message=Hallo");
    }

    void supportValidation()
    {
        QFETCH(QByteArray, body);
        // Counted before the call, because this learner may already have messages from
        // supportStored. The test needs the number to stay the same, not to be zero.
        const int before =
            latestSupportRow(m_main->dataDir(), m_learner.id).value(u"count"_s).toInt();
        verifyRefusal(call(*m_main, u"support"_s, body, m_learner), 400, u"bad_request"_s);
        QCOMPARE(latestSupportRow(m_main->dataDir(), m_learner.id).value(u"count"_s).toInt(),
                 before);
        QVERIFY(m_provider.requests().isEmpty());
    }

    void supportMessagesNotServedOverRest()
    {
        const HttpReply reply =
            m_main->request("GET", u"/rest/v1/support_messages?select=*"_s, {}, m_learner.token);
        // The table exists, but the REST side answers as if it did not, even to the learner who
        // wrote the messages.
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.object().value(u"code"_s).toString(), u"PGRST205"_s);
    }

    void unknownFunctionAndMethod()
    {
        QCOMPARE(m_main->request("POST", u"/functions/v1/nothing"_s, "{}", m_learner.token).status,
                 404);
        // A known function called with the wrong method gives 405 in the usual refusal form, while
        // an unknown name above is a plain 404.
        verifyRefusal(m_main->request("GET", u"/functions/v1/orchestra"_s, {}, m_learner.token),
                      405, u"method_not_allowed"_s);
    }

    void keyFromEnvironment()
    {
        // Must be set before start, because the backend process takes over the environment at that
        // moment. The settings hold another key, so the header checked below shows which of the
        // two wins.
        qputenv("MORVIK_AI_API_KEY", "sk-env-99887766");
        Backend backend(
            {{u"ai/base_url"_s, m_provider.baseUrl()}, {u"ai/api_key"_s, u"sk-file-11223344"_s}});
        // Kept in a variable so that the environment is cleaned up before QVERIFY can leave the
        // function. Otherwise a failed start would leave the key set for whatever runs next.
        const bool started = backend.start();
        qunsetenv("MORVIK_AI_API_KEY");
        QVERIFY(started);
        const Learner who = signUp(backend, u"env@example.org"_s);
        QCOMPARE(orchestra(backend, chatBody(), who).status, 200);
        QCOMPARE(m_provider.requests().first().headers.value("authorization"),
                 QByteArray("Bearer sk-env-99887766"));
        // The key from the environment must be used from memory only and not be written back into
        // the settings file.
        QFile settings(backend.dataDir() + u"/settings.ini"_s);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("sk-env-99887766"));
    }

    // Runs last: everything above went through the main backend's log.
    void keyNeverInLog()
    {
        const QByteArray log = m_main->stderrText();
        // Shows that the log was captured and covers these calls. With an empty log the next check
        // would pass without proving anything.
        QVERIFY(log.contains("/functions/v1/orchestra"));
        QVERIFY(!log.contains(kKey.toLatin1()));
    }
};

// The guiless variant creates a QCoreApplication, so sockets and processes have an event loop and
// the tests can run on a machine without a display.
QTEST_GUILESS_MAIN(TestBackendFunctions)
#include "tst_backend_functions.moc"
