/*
 * Checks the AI client in two halves that share one test object. The first half hands literal
 * status codes, bodies and exceptions to static functions and compares what they return or throw,
 * with no request made. The second half sends calls through a signed-in client to a started
 * backend whose provider address points at a scripted provider: a test queues the provider's
 * reply, runs the call, then reads back the request that arrived there. The main backend, its
 * client and the AI wrappers are built once in initTestCase and reused, so the provider is cleared
 * before each test to keep the tests apart.
 */
#include "../server/backend_fixture.h"
#include "../support/run_task.h"
#include "../support/scripted_provider.h"
#include "ai/json_repair.h"
#include "ai_client.h"
#include "assistant_ai.h"
#include "auth_service.h"
#include "backend/backend_client.h"
#include "failure_text.h"
#include "l10n/app_strings.h"
#include "models/user_profile.h"
#include "support_ai.h"

using namespace Qt::StringLiterals;

// Lets the enum be a column type for QTest::addColumn and QFETCH, which look types up through Qt's
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(OrchestraErrorKind)

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Runs `work` and returns the OrchestraException it must throw.
template<typename Work> std::optional<OrchestraException> orchestraFailure(Work work)
{
    // Other exception types are not caught here and so leave the helper, which keeps a wrong type
    // from passing as the expected failure. The exception is returned as a copy so that kind and
    // message can be compared after the handler has ended.
    try {
        work();
    } catch (const OrchestraException &e) {
        return e;
    }
    // Reached when `work` threw nothing. Callers therefore check the optional with QVERIFY before
    // they dereference it.
    return std::nullopt;
}

} // namespace

// The AI client: its reply handling on its own, then against a real morvik-backend whose AI
// provider is the scripted stand-in.
class TestAiClient : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order of declaration, so the AI wrappers go first, then the
    // client, then the backends. Keep a new member below whatever it is built from.
    std::unique_ptr<Backend> m_backend;
    // Filled by noProviderConfigured alone. Being a member, it outlives the local client and
    // AiClient of that test.
    std::unique_ptr<Backend> m_bare; // no provider configured
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AiClient> m_ai;
    std::unique_ptr<AssistantAi> m_assistant;
    std::unique_ptr<SupportAi> m_support;

    // Registers a new account on `backend` and hands over the client that now holds the session.
    // The AuthService is a local that ends here, while the returned client goes on being used as
    // signed in.
    std::unique_ptr<BackendClient> signedIn(Backend &backend, const QString &email)
    {
        auto c = std::make_unique<BackendClient>(QUrl(backend.url()), backend.key(),
                                                 std::make_unique<MemorySessionStore>());
        run(c->initialize());
        AuthService auth(*c);
        run(auth.registerUser(email, u"secret-1"_s));
        return c;
    }

private slots:
    void initTestCase()
    {
        // Listening comes first because baseUrl() is written into the backend's settings just
        // below, and the backend is started with those settings.
        QVERIFY(m_provider.listen());
        // Later tests depend on these values: the API key must turn up in the provider request's
        // authorization header and must not turn up in an error message, and the auto model is
        // what the provider sees when the client names none.
        m_backend = std::make_unique<Backend>(QVariantMap{
            {u"ai/base_url"_s, m_provider.baseUrl()},
            {u"ai/api_key"_s, u"sk-test-key"_s},
            {u"ai/auto_model"_s, u"router/auto"_s},
            {u"ai/timeout_seconds"_s, 5},
        });
        QVERIFY(m_backend->start());
        m_client = signedIn(*m_backend, u"ai@example.org"_s);
        m_ai = std::make_unique<AiClient>(*m_client);
        m_assistant = std::make_unique<AssistantAi>(*m_ai);
        m_support = std::make_unique<SupportAi>(*m_ai);
    }

    // Qt Test calls this before each test function and each data row. Tests read
    // requests().first() or expect an empty list, so requests left from an earlier test would
    // spoil them.
    void init() { m_provider.clear(); }

    // Reply handling, without a network.

    void throwFor_data()
    {
        // The rows fix two independent rules. The message is the first usable one of answer, error
        // and message, else a fixed text; the kind follows from the status alone, with 401 and 403
        // giving unauthorized, 429 rateLimited and the other statuses here failed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<OrchestraErrorKind>("kind");

        QTest::newRow("500, not JSON")
            << 500 << QByteArray("<html>Bad Gateway</html>")
            << u"Morvik ist gerade nicht erreichbar."_s << OrchestraErrorKind::failed;
        QTest::newRow("429 with error")
            << 429 << QByteArray("{\"error\":\"Zu viele Anfragen\"}") << u"Zu viele Anfragen"_s
            << OrchestraErrorKind::rateLimited;
        QTest::newRow("401 with message") << 401 << QByteArray("{\"message\":\"Invalid JWT\"}")
                                          << u"Invalid JWT"_s << OrchestraErrorKind::unauthorized;
        QTest::newRow("403, answer before error")
            << 403 << QByteArray("{\"answer\":\"gesperrt\",\"error\":\"x\",\"message\":\"y\"}")
            << u"gesperrt"_s << OrchestraErrorKind::unauthorized;
        QTest::newRow("null answer falls through")
            << 502 << QByteArray("{\"answer\":null,\"error\":\"Anbieter weg\"}")
            << u"Anbieter weg"_s << OrchestraErrorKind::failed;
        // A number is turned into text instead of being skipped like null, so 5 becomes the
        // message "5".
        QTest::newRow("number answer as text")
            << 400 << QByteArray("{\"answer\":5}") << u"5"_s << OrchestraErrorKind::failed;
        // Valid JSON that is not an object has no keys to look up, so it ends in the same fixed
        // text as the HTML body.
        QTest::newRow("list body")
            << 503 << QByteArray("[1]") << u"Morvik ist gerade nicht erreichbar."_s
            << OrchestraErrorKind::failed;
    }

    void throwFor()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(OrchestraErrorKind, kind);
        const auto e = orchestraFailure([&] { AiClient::throwFor(status, body); });
        QVERIFY(e);
        QCOMPARE(e->message(), message);
        QCOMPARE(e->kind(), kind);
        // text() carries the class name in front, message() does not. Comparing both keeps the
        // prefix out of what message() returns.
        QCOMPARE(e->text(), u"OrchestraException: "_s + message);
    }

    void readReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Besides empty there are two meanings: "format" marks a row that must raise
        // JsonFormatError, and other text is the expected OrchestraException message.
        QTest::addColumn<QString>("failure"); // empty: the reply is taken

        QTest::newRow("ok") << QByteArray("{\"ok\":true,\"answer\":\"Hallo\",\"trace\":[]}")
                            << QString();
        QTest::newRow("ok false, no answer")
            << QByteArray("{\"ok\":false}") << u"Orchestra-Fehler"_s;
        QTest::newRow("ok missing, answer") << QByteArray("{\"answer\":\"kaputt\"}") << u"kaputt"_s;
        // Success needs the JSON value true. The text "true" counts as a refusal, and with no
        // answer in the body the default message appears.
        QTest::newRow("ok as text is not true")
            << QByteArray("{\"ok\":\"true\"}") << u"Orchestra-Fehler"_s;
        QTest::newRow("not JSON") << QByteArray("Hallo") << u"format"_s;
        QTest::newRow("a list") << QByteArray("[{\"ok\":true}]") << u"format"_s;
        // Although ok is true, the wrong type of trace makes the whole reply unreadable.
        QTest::newRow("trace not a list")
            << QByteArray("{\"ok\":true,\"trace\":\"x\"}") << u"format"_s;
    }

    void readReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        if (failure.isEmpty()) {
            // One row has an empty failure, so its answer is written here as a constant. Another
            // successful row would have to answer "Hallo" too or bring its own column.
            QCOMPARE(AiClient::readReply(200, body).value(u"answer"_s).toString(), u"Hallo"_s);
        } else if (failure == u"format"_s) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, AiClient::readReply(200, body));
        } else {
            const auto e = orchestraFailure([&] { AiClient::readReply(200, body); });
            QVERIFY(e);
            QCOMPARE(e->message(), failure);
            QCOMPARE(e->kind(), OrchestraErrorKind::failed);
        }
    }

    void readVisionReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // "!" prefix: the failure message
        // Compared just in the "!" rows. In rows that succeed it is a filler, needed because a row
        // must supply a value for each column.
        QTest::addColumn<OrchestraErrorKind>("kind");

        QTest::newRow("ok") << 200 << QByteArray("{\"ok\":true,\"answer\":\"Ein Baum\"}")
                            << u"Ein Baum"_s << OrchestraErrorKind::failed;
        // A missing answer is no error as long as ok is true; the caller gets an empty string.
        QTest::newRow("ok without answer")
            << 200 << QByteArray("{\"ok\":true}") << QString() << OrchestraErrorKind::failed;
        QTest::newRow("500 with error") << 500 << QByteArray("{\"ok\":false,\"error\":\"weg\"}")
                                        << u"!weg"_s << OrchestraErrorKind::failed;
        // With neither answer nor error in the object, the vision call's own default text is used,
        // not the one readReply gives.
        QTest::newRow("502 empty object")
            << 502 << QByteArray("{}") << u"!Bildanalyse fehlgeschlagen"_s
            << OrchestraErrorKind::failed;
        QTest::newRow("200 ok false") << 200 << QByteArray("{\"ok\":false,\"answer\":\"unscharf\"}")
                                      << u"!unscharf"_s << OrchestraErrorKind::failed;
        QTest::newRow("429") << 429 << QByteArray("{\"answer\":\"Limit\"}") << u"!Limit"_s
                             << OrchestraErrorKind::rateLimited;
        QTest::newRow("403, not JSON")
            << 403 << QByteArray("nope") << u"!Morvik ist gerade nicht erreichbar."_s
            << OrchestraErrorKind::unauthorized;
    }

    void readVisionReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(OrchestraErrorKind, kind);
        if (!result.startsWith(u'!')) {
            QCOMPARE(AiClient::readVisionReply(status, body), result);
            return;
        }
        const auto e = orchestraFailure([&] { AiClient::readVisionReply(status, body); });
        QVERIFY(e);
        // Drops the marker, so "!weg" is compared as "weg".
        QCOMPARE(e->message(), result.mid(1));
        QCOMPARE(e->kind(), kind);
    }

    void visionReplyNotJsonIsAFormatError()
    {
        // Contrast with the 403 row above, where a body that is not JSON still gives an
        // OrchestraException. At 500 the body has to be parsed, and the parse failure is what the
        // caller sees.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AiClient::readVisionReply(500, "<html>"));
    }

    void messagesToTask_data()
    {
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("task");

        // The second text keeps its two leading spaces but loses the trailing one. Trimming thus
        // applies to the ends of the joined text, not to each message.
        QTest::newRow("texts in order, roles not written")
            << QByteArray("[{\"role\":\"user\",\"content\":\"Was ist ATP?\"},"
                          "{\"role\":\"assistant\",\"content\":\"  Energie. \"}]")
            << u"Was ist ATP?\n  Energie."_s;
        QTest::newRow("text parts kept, others dropped")
            << QByteArray("[{\"content\":[{\"type\":\"text\",\"text\":\"Sieh her:\"},"
                          "{\"type\":\"image\",\"source\":{}},\"lose\",{\"type\":\"text\",\"text\":"
                          "\"Und?\"}]}]")
            << u"Sieh her:\nUnd?"_s;
        QTest::newRow("only an image part")
            << QByteArray("[{\"content\":[{\"type\":\"image\"}]}]") << QString();
        // The number, the message without content and the bare string leave no blank lines behind;
        // "ja" stands alone.
        QTest::newRow("other contents skipped")
            << QByteArray("[{\"content\":7},{\"role\":\"user\"},\"x\",{\"content\":\"ja\"}]")
            << u"ja"_s;
    }

    void messagesToTask()
    {
        QFETCH(QByteArray, messages);
        QFETCH(QString, task);
        QCOMPARE(AiClient::messagesToTask(QJsonDocument::fromJson(messages).array()), task);
    }

    void requestShapes()
    {
        // Comparing bytes also pins the key order. A QJsonObject would write its keys sorted, with
        // maxTokens first, so the order task, system, mode, maxTokens, model has to be produced
        // deliberately.
        QCOMPARE(
            AiClient::callBody(u"S"_s, u"T"_s, u"direct"_s, 4200, u"m/x"_s),
            QByteArray("{\"task\":\"T\",\"system\":\"S\",\"mode\":\"direct\",\"maxTokens\":4200,"
                       "\"model\":\"m/x\"}"));
        // Without a model the key is left out altogether, not sent as null, which leaves the
        // choice to the backend.
        QCOMPARE(
            AiClient::callBody(u"S"_s, u"T"_s, u"auto"_s, 2000, std::nullopt),
            QByteArray("{\"task\":\"T\",\"system\":\"S\",\"mode\":\"auto\",\"maxTokens\":2000}"));
        const AiClient::Headers headers = AiClient::headers(u"pk"_s, u"tok"_s);
        QCOMPARE(headers, (AiClient::Headers{{"content-type", "application/json"},
                                             {"apikey", "pk"},
                                             {"authorization", "Bearer tok"}}));
    }

    void aiErrorTexts()
    {
        const AppStrings de(u"de"_s);
        const QString generic = de.t(u"errorGeneric"_s);
        // Guards the comparisons below: with an empty generic text they could match for the wrong
        // reason.
        QVERIFY(!generic.isEmpty());
        // Taking the exception as `auto` keeps its concrete type inside the exception_ptr. A
        // parameter of a base class would slice it, and FailureText could no longer tell the kinds
        // apart.
        auto failure = [](auto e) { return std::make_exception_ptr(e); };
        QCOMPARE(
            FailureText::ofAiCall(failure(OrchestraException(u"Bitte melde dich an, um Morvik zu "
                                                             u"nutzen."_s,
                                                             OrchestraErrorKind::unauthorized)),
                                  de),
            u"Bitte melde dich an, um Morvik zu nutzen."_s);
        // The rate limit's own message is replaced by the generic text, whereas the sign-in
        // message above is shown word for word.
        QCOMPARE(FailureText::ofAiCall(
                     failure(OrchestraException(u"Limit"_s, OrchestraErrorKind::rateLimited)), de),
                 generic);
        QCOMPARE(FailureText::ofAiCall(failure(std::runtime_error("boom")), de), generic);
        QCOMPARE(FailureText::ofAiCall(failure(JsonFormatError(u"x"_s)), AppStrings(u"en"_s)),
                 AppStrings(u"en"_s).t(u"errorGeneric"_s));
    }

    // Against the real backend.

    void notSignedInSendsNothing()
    {
        BackendClient anonymous(QUrl(m_backend->url()), m_backend->key(),
                                std::make_unique<MemorySessionStore>());
        run(anonymous.initialize());
        AiClient ai(anonymous);
        const auto e = orchestraFailure([&] { run(ai.complete(QJsonArray(), u"S"_s)); });
        QVERIFY(e);
        QCOMPARE(e->message(), u"Bitte melde dich an, um Morvik zu nutzen."_s);
        QCOMPARE(e->kind(), OrchestraErrorKind::unauthorized);
        // authHeaders() throws by itself, without run(), so the missing session is noticed before
        // a request is put together.
        QVERIFY_THROWS_EXCEPTION(OrchestraException, ai.authHeaders());
        QVERIFY(m_provider.requests().isEmpty());
    }

    void rejectedTokenIsUnauthorized()
    {
        AuthSession forged;
        forged.accessToken = u"not-a-token"_s;
        forged.refreshToken = u"nope"_s;
        // The expiry lies an hour ahead, so by its own data the session is still current and the
        // refusal has to come from checking the token.
        forged.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
        forged.user.id = u"00000000-0000-0000-0000-000000000000"_s;
        forged.user.raw = QJsonObject{{u"id"_s, forged.user.id}};
        auto store = std::make_unique<MemorySessionStore>();
        // The session is saved before the store is moved into the client, because restore() reads
        // it from there. `store` is empty after the move.
        run(store->save(json(forged.toJson())));
        BackendClient client(QUrl(m_backend->url()), m_backend->key(), std::move(store));
        QVERIFY(run(client.restore()));
        AiClient ai(client);
        const auto e = orchestraFailure([&] { run(ai.call(u"S"_s, u"T"_s)); });
        QVERIFY(e);
        QCOMPARE(e->kind(), OrchestraErrorKind::unauthorized);
        QVERIFY(!e->message().isEmpty());
        QVERIFY(!e->message().contains(u"not-a-token"_s));
        QVERIFY(m_provider.requests().isEmpty());
    }

    void completeJsonThroughTheBackend()
    {
        // The reply wraps the object in prose and a code fence and leaves a comma before the
        // closing bracket. QJsonDocument would reject each of these, so the title is found only if
        // the text is cut out and repaired first.
        m_provider.enqueue(ScriptedProvider::chat(
            u"Gern! Hier ist der Plan:\n```json\n{\"areas\":[{\"title\":\"Zellen\"},]}\n```\n"
            u"Viel Spaß!"_s));
        const QJsonValue plan =
            run(m_ai->completeJson(4200, u"Plane einen Kurs."_s, u"Thema: Biologie"_s));
        QCOMPARE(plan.toObject().value(u"areas"_s).toArray().first().toObject().value(u"title"_s),
                 QJsonValue(u"Zellen"_s));

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.headers.value("authorization"), QByteArray("Bearer sk-test-key"));
        const QJsonObject body = sent.json();
        // completeJson was called without a model, yet the request names the settings' default
        // model and not the backend's auto model. Compare completePassesTheTask, where none is
        // sent.
        QCOMPARE(body.value(u"model"_s).toString(), ModelSettings().defaultModel);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 4200);
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        const QString system = messages.at(0).toObject().value(u"content"_s).toString();
        QVERIFY(system.startsWith(u"Plane einen Kurs.\n\nAntworte AUSSCHLIESSLICH mit gültigem "
                                  u"JSON"_s));
        QVERIFY(QJsonDocument(messages.at(1).toObject()).toJson().contains("Thema: Biologie"));
    }

    void completePassesTheTask()
    {
        m_provider.enqueue(ScriptedProvider::chat(u"Mitochondrien machen ATP."_s));
        const QJsonArray history =
            QJsonDocument::fromJson(
                "[{\"role\":\"user\",\"content\":\"Was machen Mitochondrien?\"}]")
                .array();
        QCOMPARE(run(m_ai->complete(history, u"Du hilfst."_s)), u"Mitochondrien machen ATP."_s);
        const QJsonObject body = m_provider.requests().first().json();
        QCOMPARE(body.value(u"model"_s).toString(), u"router/auto"_s); // none sent: the backend's
        QVERIFY(QJsonDocument(body).toJson().contains("Was machen Mitochondrien?"));
    }

    void askIsShortAndUsesTheChatModel()
    {
        m_provider.enqueue(ScriptedProvider::chat(u"  Ein Enzym beschleunigt Reaktionen.  "_s));
        UserProfile::Changes changes;
        changes.name = u"Lena"_s;
        const UserProfile profile = UserProfile(u"u1"_s, u"l@x.de"_s).copyWith(changes);
        const QJsonArray window =
            QJsonDocument::fromJson("[{\"role\":\"user\",\"content\":\"Was ist ein Enzym?\"}]")
                .array();
        // The spaces around the scripted reply must survive: ask() returns the model's text
        // untrimmed.
        QCOMPARE(run(m_assistant->ask(window, profile)),
                 u"  Ein Enzym beschleunigt Reaktionen.  "_s);
        const QJsonObject body = m_provider.requests().first().json();
        QCOMPARE(body.value(u"model"_s).toString(), ModelSettings().chatModel);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 700);
        const QString system =
            body.value(u"messages"_s).toArray().at(0).toObject().value(u"content"_s).toString();
        QVERIFY(system.contains(u"höchstens 120 Wörter"_s));
        QVERIFY(system.contains(u"Er heißt Lena"_s));
    }

    void modelTextThatIsNoJsonFails()
    {
        // The object breaks off after its first key. The call itself succeeds, so the error is a
        // JsonFormatError about the text and not an OrchestraException.
        m_provider.enqueue(ScriptedProvider::chat(u"{\"a\":"_s));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                 run(m_ai->completeJson(100, u"S"_s, u"T"_s, u"m/x"_s)));
    }

    void providerFailures_data()
    {
        QTest::addColumn<int>("providerStatus");
        QTest::addColumn<OrchestraErrorKind>("kind");

        QTest::newRow("provider refuses for rate") << 429 << OrchestraErrorKind::rateLimited;
        QTest::newRow("provider breaks") << 500 << OrchestraErrorKind::failed;
        QTest::newRow("provider unavailable") << 503 << OrchestraErrorKind::failed;
    }

    void providerFailures()
    {
        QFETCH(int, providerStatus);
        QFETCH(OrchestraErrorKind, kind);
        m_provider.enqueue(ScriptedProvider::error(providerStatus, u"upstream says no"_s));
        const auto e =
            orchestraFailure([&] { run(m_ai->call(u"S"_s, u"T"_s, u"direct"_s, 100, u"m/x"_s)); });
        QVERIFY(e);
        QCOMPARE(e->kind(), kind);
        // The backend's own words reach the learner, never the key.
        QVERIFY(!e->message().isEmpty());
        // This is the client's text for bodies it cannot use. Getting a different one shows that
        // the backend's reply held a message the client could read.
        QVERIFY(e->message() != u"Morvik ist gerade nicht erreichbar."_s);
        QVERIFY(!e->message().contains(u"sk-test-key"_s));
    }

    void visionSendsTheImage()
    {
        m_provider.enqueue(ScriptedProvider::chat(u"{\"topic\":\"Ahorn\"}"_s));
        const QString answer =
            run(m_ai->visionRaw(u"aGVsbG8="_s, 400, u"image/jpeg"_s, u"vision/m"_s,
                                u"Lies das Bild."_s, u"Was ist das?"_s));
        // The model's JSON comes back as a plain string; visionRaw leaves parsing to its caller.
        QCOMPARE(answer, u"{\"topic\":\"Ahorn\"}"_s);
        const QJsonObject body = m_provider.requests().first().json();
        QCOMPARE(body.value(u"model"_s).toString(), u"vision/m"_s);
        QVERIFY(QJsonDocument(body).toJson().contains("data:image/jpeg;base64,aGVsbG8="));
    }

    void noProviderConfigured()
    {
        m_bare = std::make_unique<Backend>();
        QVERIFY(m_bare->start());
        auto client = signedIn(*m_bare, u"bare@example.org"_s);
        AiClient ai(*client);
        const auto e = orchestraFailure([&] { run(ai.call(u"S"_s, u"T"_s)); });
        QVERIFY(e);
        QCOMPARE(e->kind(), OrchestraErrorKind::notConfigured);
        // Says where to set one up, and a screen says so too instead of inviting a retry.
        QVERIFY2(e->message().contains(u"base_url"_s), qPrintable(e->message()));
        const QString shown =
            FailureText::ofAiCall(std::make_exception_ptr(*e), AppStrings(u"de"_s));
        QCOMPARE(shown, AppStrings(u"de"_s).t(u"aiNotSetUp"_s));
        QVERIFY(shown.contains(u"settings.ini"_s));
        QVERIFY(shown != AppStrings(u"de"_s).t(u"errorGeneric"_s));

        // Support still takes the message and thanks.
        SupportAi support(ai);
        // The same missing provider that made call() throw above yields an ordinary result here:
        // category "other", no answer flag, but text to show.
        const SupportResult result =
            run(support.submitSupport({}, std::nullopt, u"image/jpeg"_s, u"Tolle App!"_s));
        QCOMPARE(result.category, u"other"_s);
        QVERIFY(!result.isAnswer());
        QVERIFY(!result.answer.isEmpty());
    }

    void supportAnswersAQuestion()
    {
        m_provider.enqueue(ScriptedProvider::chat(
            u"{\"category\":\"question\",\"answer\":\"Unter Profil › Tagesziel.\"}"_s));
        const SupportResult result =
            run(m_support->submitSupport(u"me@example.org"_s, u"iVBORw0KGgo="_s, u"image/png"_s,
                                         u"Wo stelle ich mein Tagesziel ein?"_s));
        QVERIFY(result.isAnswer());
        QCOMPARE(result.answer, u"Unter Profil › Tagesziel."_s);
    }

    void supportRefusalIsAnAiError()
    {
        // Blank text with no picture leaves nothing to submit. Unlike the missing provider above,
        // this does reach the caller as an exception.
        const auto e = orchestraFailure(
            [&] { run(m_support->submitSupport({}, std::nullopt, u"image/jpeg"_s, u"   "_s)); });
        QVERIFY(e);
        QCOMPARE(e->kind(), OrchestraErrorKind::failed);
        QVERIFY(!e->message().isEmpty());
    }
};

// Supplies main() with a QCoreApplication, which is enough for the event loop and networking
// without a GUI. The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestAiClient)
#include "tst_ai_client.moc"
