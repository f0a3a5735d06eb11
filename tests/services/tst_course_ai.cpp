/*
 * Drives the course-planning calls end to end and checks both sides: the request the provider
 * received and the value the caller got back. Tests of a single call queue one reply and fetch the
 * one request with only(); the sub-course tests run several calls at once and therefore install a
 * responder that picks its reply from the request. Prompts are compared through fragments that
 * must follow one another, which leaves the wording between them free. Backend, client and profile
 * are set up once and shared, and the provider is cleared before each test.
 */
#include "../server/backend_fixture.h"
#include "../support/course_world.h"
#include "../support/run_task.h"
#include "../support/scripted_provider.h"
#include "ai/system_prompt.h"
#include "ai_client.h"
#include "auth_service.h"
#include "backend/backend_client.h"
#include "course_ai.h"
#include "models/user_profile.h"

using namespace Qt::StringLiterals;

namespace {

// Anything that is not an array goes through toObject(), so a null or a text prints as {}.
// QJsonObject keeps its keys sorted, which is why expected strings in this file list keys
// alphabetically, whatever order the model wrote them in.
QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Empty when every fragment occurs in `text`, each after the one before; else what is missing.
QString missingInOrder(const QString &text, const QStringList &fragments)
{
    qsizetype from = 0;
    for (const QString &fragment : fragments) {
        const qsizetype at = text.indexOf(fragment, from);
        if (at < 0)
            return u"not found (in this order): "_s + fragment;
        // The search resumes behind the match, so a fragment listed twice needs two occurrences.
        // In "a b a" the list {a, a} matches at 0 and then at 4; a third "a" would be reported as
        // missing.
        from = at + fragment.size();
    }
    return {};
}

// A block without a title gives an empty string and keeps its place, so a comparison with expected
// titles notices it.
QStringList titlesOf(const QList<QJsonObject> &blocks)
{
    QStringList out;
    for (const QJsonObject &b : blocks)
        out.append(b.value(u"title"_s).toString());
    return out;
}

// Placed last in the lists for missingInOrder, which requires the JSON instruction to come after
// the other rules checked there.
const QString kJsonOnly = u"Antworte AUSSCHLIESSLICH mit gültigem JSON, ohne Markdown-Codeblöcke, "
                          u"ohne erklärenden Text davor oder danach."_s;

} // namespace

// The course-planning calls of the AI client against a real morvik-backend whose AI provider
// is the scripted stand-in: what is asked (instructions, task, budget, model) and how each
// answer, well or badly shaped, comes back.
class TestCourseAi : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Declared in the order of construction. Destruction runs backwards, so the AI objects go
    // before the client and the client before the backend.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AiClient> m_aiClient;
    std::unique_ptr<CourseAi> m_ai;
    // Just the base. initTestCase replaces it with a copy that has a name and a language, and the
    // prompts are expected to mention both.
    UserProfile m_profile{u"u1"_s, u"lena@example.org"_s};
    // Expected model names are read from the default settings and not written out, so changing a
    // default does not break these tests.
    const ModelSettings m_models;

    ProviderRequest only()
    {
        // QCOMPARE cannot be used here because on failure it returns without a value. Instead a
        // wrong count is logged; with no request, value(0) yields a default-constructed one, and
        // the caller's comparisons then fail.
        const QList<ProviderRequest> sent = m_provider.requests();
        if (sent.size() != 1)
            qWarning() << "requests:" << sent.size();
        return sent.value(0);
    }

    // Queues a successful reply, so it has to run before the call under test.
    void answer(const QString &text) { m_provider.enqueue(ScriptedProvider::chat(text)); }

private slots:
    void initTestCase()
    {
        // The provider must be listening before its address is put into the backend's settings
        // below.
        QVERIFY(m_provider.listen());
        // A single sub-course test makes one planning call and at least one more per sub-area,
        // eight or more in quick succession, all from the same account. The limits are set here so
        // that they do not get in the way.
        m_backend = std::make_unique<Backend>(QVariantMap{
            {u"ai/base_url"_s, m_provider.baseUrl()},
            {u"ai/api_key"_s, u"sk-test-key"_s},
            {u"ai/timeout_seconds"_s, 10},
            {u"limits/ai_requests_per_minute"_s, 0},
            {u"limits/ai_tokens_per_day"_s, 0},
        });
        QVERIFY(m_backend->start());
        m_client = std::make_unique<BackendClient>(QUrl(m_backend->url()), m_backend->key(),
                                                   std::make_unique<MemorySessionStore>());
        run(m_client->initialize());
        // The AuthService is needed for registration alone. The session stays with m_client, which
        // the AI client built below uses.
        AuthService auth(*m_client);
        run(auth.registerUser(u"course-ai@example.org"_s, u"secret-1"_s));
        m_aiClient = std::make_unique<AiClient>(*m_client);
        m_ai = std::make_unique<CourseAi>(*m_aiClient);
        UserProfile::Changes changes;
        changes.name = u"Lena"_s;
        changes.language = u"en"_s;
        // copyWith returns a new profile, so the result has to be assigned. The name and the
        // language "en" reappear in the prompt as "Er heißt Lena" and "English".
        m_profile = m_profile.copyWith(changes);
    }

    // Runs before each data row as well. only() expects exactly one request, so those of the
    // previous row must be gone.
    void init() { m_provider.clear(); }

    void planLearningTopicAsksForAllAreas()
    {
        // The object follows a word of prose and holds a key outside the plan's own; the first
        // must be cut off and the second kept.
        answer(u"Klar! {\"title\":\"Koptisch\",\"kind\":\"language\",\"extra\":[1]}"_s);
        const QJsonObject plan =
            run(m_ai->planLearningTopic(m_profile, u"ich will coptisch lernen"_s));
        // The object comes back as the model wrote it, keys the client does not know included.
        QCOMPARE(compact(plan), u"{\"extra\":[1],\"kind\":\"language\",\"title\":\"Koptisch\"}"_s);

        const ProviderRequest sent = only();
        const QJsonObject body = sent.json();
        QCOMPARE(body.value(u"model"_s).toString(), m_models.planModel);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 4200);
        QCOMPARE(sent.user(), u"Thema: ich will coptisch lernen"_s);
        // Kept with its quotation marks, since the prompt quotes the user's words as typed,
        // spelling mistake included.
        const QString topic = u"\"ich will coptisch lernen\""_s;
        // The topic is listed three times: within the opening sentence, after "4. " and after "8.
        // ". As each search starts behind the previous match, the prompt has to repeat it at all
        // three places in that order.
        const QString missing = missingInOrder(
            sent.system(),
            {u"Du bist Morvik Learning, ein enthusiastischer persönlicher KI-Lernassistent."_s,
             u"SPRACHE – diese Regel steht über allen anderen:"_s,
             u"Der Nutzer möchte "_s + topic +
                 u" von Grund auf KOMPLETT lernen – so gründlich, als würde er es studieren."_s,
             u"ALLE wichtigen Lernbereiche"_s,
             u"\"Koptisch\""_s,
             u"\"Unreal Engine 5\""_s,
             u"\"Bruchrechnen\""_s,
             u"16 bis 25"_s,
             u"4. "_s,
             topic,
             u"\"A1 – Anfänger\""_s,
             u"\"C2 – Muttersprachliches Niveau\""_s,
             u"Du verstehst Hauptpunkte zu vertrauten Themen und kannst zusammenhängend über "
             u"Erfahrungen sprechen."_s,
             u"\"Japanisch B2\""_s,
             u"22 bis 34"_s,
             u"A1 IMMER mit dem Lesen"_s,
             u"\"kind\" \"language\""_s,
             u"8. "_s,
             topic,
             u"40 Lernblöcke"_s,
             u"Höchstens 2"_s,
             u"ZU DIESEM NUTZER: Er heißt Lena"_s,
             u"Seine eingestellte Sprache ist English"_s,
             kJsonOnly});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void planLearningTopicFailures_data()
    {
        QTest::addColumn<QString>("modelText");
        // With 200 the provider answers with modelText. With another status it reports an error
        // and modelText is not used.
        QTest::addColumn<int>("providerStatus");

        // The list is valid JSON, but a plan must be an object, so the call has to fail and not
        // pick out the first element.
        QTest::newRow("a list instead of an object") << u"[{\"title\":\"A\"}]"_s << 200;
        QTest::newRow("prose instead of JSON") << u"Das kann ich leider nicht planen."_s << 200;
        QTest::newRow("the provider breaks") << QString() << 500;
    }

    void planLearningTopicFailures()
    {
        QFETCH(QString, modelText);
        QFETCH(int, providerStatus);
        m_provider.enqueue(providerStatus == 200
                               ? ScriptedProvider::chat(modelText)
                               : ScriptedProvider::error(providerStatus, u"kaputt"_s));
        // The rows fail for different reasons: wrong shape, unreadable text, provider error.
        // Catching std::exception covers them all, as the test asks only that planning does not
        // hide a failure.
        bool failed = false;
        try {
            run(m_ai->planLearningTopic(m_profile, u"Fotografie"_s));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void buildAreaBlocksInstructions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("description");
        // Fragments that must follow one another, while `absent` lists text that must not occur at
        // all, such as wording that belongs to another kind or level.
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");

        // The level "komplett" asks for 30 to 45 blocks and the description stands in brackets
        // after the area's name. "Vorerfahrung" is listed again further on, so the prompt must
        // come back to it after quoting the context.
        QTest::newRow("complete area with context and description")
            << u"general"_s << u"komplett"_s << u"Vorerfahrung des Nutzers: etwas Vorerfahrung."_s
            << u"Wie Licht ein Bild formt"_s
            << QStringList{u"Der Nutzer lernt \"Fotografie\" gründlich – so als würde er es "
                           u"studieren. Vorerfahrung des Nutzers: etwas Vorerfahrung. "_s,
                           u"Erstelle NUR für den Bereich \"Licht\" (Wie Licht ein Bild formt) "
                           u"eine lückenlose Liste von Lernblöcken. "_s,
                           u"WIRKLICH VOLLSTÄNDIG"_s,
                           u"30 bis 45"_s,
                           u"Vorerfahrung"_s,
                           u"\"blocks\""_s,
                           u"Bleib streng im Bereich \"Licht\""_s}
            << QStringList{u"NIVEAUSTUFE"_s, u"WICHTIGSTEN"_s, u"Licht\" ()"_s};
        // Empty context and description must leave no trace: "studieren." may not be followed by
        // two spaces, and the area's name is followed directly by "eine", with no empty brackets.
        // The level "basic" asks for 5 to 8 blocks.
        QTest::newRow("basic language level without context or description")
            << u"language"_s << u"basic"_s << QString() << QString()
            << QStringList{u"Der Nutzer lernt \"Fotografie\" gründlich – so als würde er es "
                           u"studieren. Der Bereich \"Licht\" ist eine NIVEAUSTUFE des "
                           u"Gemeinsamen Europäischen Referenzrahmens, kein Themengebiet."_s,
                           u"ALLE vier Fertigkeiten"_s,
                           u"Erstelle NUR für den Bereich \"Licht\" eine lückenlose Liste von "
                           u"Lernblöcken. Gib nur die WICHTIGSTEN Kern-Blöcke dieses Bereichs – "
                           u"das Nötigste, kompakt, meist 5 bis 8."_s}
            << QStringList{u"WIRKLICH VOLLSTÄNDIG"_s, u"studieren.  "_s};
    }

    void buildAreaBlocksInstructions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, level);
        QFETCH(QString, context);
        QFETCH(QString, description);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        // An empty list is enough of a reply, because this test looks at the request and not at
        // the result.
        answer(u"{\"blocks\":[]}"_s);
        // Context, description, kind and level are neighbouring parameters of the same type.
        // Swapping two of them still compiles and shows up only in the prompt.
        run(m_ai->buildAreaBlocks(m_profile, u"Fotografie"_s, u"Licht"_s, context, description,
                                  kind, level));
        const ProviderRequest sent = only();
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.planModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 4200);
        // The user message holds just topic and area; context and description belong to the system
        // prompt checked below.
        QCOMPARE(sent.user(), u"Thema: Fotografie\nBereich: Licht"_s);
        QVERIFY(sent.system().startsWith(u"Du bist Morvik Learning"_s));
        const QString missing = missingInOrder(sent.system(), inOrder);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        for (const QString &fragment : absent)
            QVERIFY2(!sent.system().contains(fragment), qPrintable(fragment));
    }

    void buildAreaBlocksAnswers_data()
    {
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<QString>("blocks"); // "!" = the call fails

        // The blocks stay in the model's order, while the keys inside a block come out sorted:
        // title, goal, level is compared as goal, level, title.
        QTest::newRow("blocks in order, extra keys kept")
            << u"{\"blocks\":[{\"title\":\"Blende\",\"goal\":\"g\",\"level\":1},"
               u"{\"title\":\"ISO\"}]}"_s
            << u"[{\"goal\":\"g\",\"level\":1,\"title\":\"Blende\"},{\"title\":\"ISO\"}]"_s;
        QTest::newRow("an empty list") << u"{\"blocks\":[]}"_s << u"[]"_s;
        // A missing key means no blocks and is no error. The following rows show the difference: a
        // value of the wrong type under that key makes the call fail.
        QTest::newRow("no blocks at all") << u"{\"note\":\"nichts\"}"_s << u"[]"_s;
        QTest::newRow("blocks as an object") << u"{\"blocks\":{\"title\":\"Blende\"}}"_s << u"!"_s;
        // One element that is not an object spoils the whole answer; it is not dropped to save the
        // rest.
        QTest::newRow("blocks as texts") << u"{\"blocks\":[\"Blende\"]}"_s << u"!"_s;
        QTest::newRow("a bare list") << u"[{\"title\":\"Blende\"}]"_s << u"!"_s;
        QTest::newRow("prose") << u"Hier sind deine Blöcke: Blende, ISO."_s << u"!"_s;
    }

    void buildAreaBlocksAnswers()
    {
        QFETCH(QString, modelText);
        QFETCH(QString, blocks);
        answer(modelText);
        // Passed for context, description and kind alike, so these answers are read for an area
        // with no kind given.
        const QString none;
        const QString level = u"komplett"_s;
        if (blocks == u"!"_s) {
            bool failed = false;
            try {
                run(m_ai->buildAreaBlocks(m_profile, u"Fotografie"_s, u"Licht"_s, none, none, none,
                                          level));
            } catch (const std::exception &) {
                failed = true;
            }
            QVERIFY(failed);
            return;
        }
        const QList<QJsonObject> got = run(
            m_ai->buildAreaBlocks(m_profile, u"Fotografie"_s, u"Licht"_s, none, none, none, level));
        // The result is packed into an array again so that compact() can compare titles, extra
        // keys and order in a single string.
        QJsonArray list;
        for (const QJsonObject &b : got)
            list.append(b);
        QCOMPARE(compact(list), blocks);
    }

    void verifyAreaBlocksAsksTheExaminer()
    {
        // Only the objects under "missing" come back to the caller; the verdict and the note are
        // used up or dropped inside the call.
        answer(u"{\"complete\":false,\"missing\":[{\"title\":\"Weißabgleich\",\"goal\":\"g\"}],"
               u"\"note\":\"fehlt\"}"_s);
        const QStringList titles{u"Blende"_s, u"ISO"_s};
        const QList<QJsonObject> missing = run(m_ai->verifyAreaBlocks(
            m_profile, u"Fotografie"_s, u"Licht"_s, titles, u"Wie Licht wirkt"_s));
        QCOMPARE(titlesOf(missing), QStringList{u"Weißabgleich"_s});

        const ProviderRequest sent = only();
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.planModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 1200);
        // The examiner gets the existing titles as a dashed list after a blank line, because it
        // can judge gaps only against what is already there.
        QCOMPARE(sent.user(),
                 u"Thema: Fotografie\nBereich: Licht\n\nVorhandene Blöcke:\n- Blende\n- ISO"_s);
        // Its own prompt, not the persona's, but the same language rule.
        QVERIFY(!sent.system().contains(u"Du bist Morvik Learning"_s));
        // The language rules are built with the same functions and profile as the prompt, and
        // joined to the line breaks around them. That fixes their place as a block of its own
        // between the JSON shape and the numbered demands.
        const QString gap = missingInOrder(
            sent.system(),
            {u"Du bist die Prüfer-KI in einem KI-Orchester für Lernpläne. Du prüfst streng, ob "
             u"eine Blockliste einen Lernbereich WIRKLICH vollständig abdeckt. Der Nutzer will "
             u"\"Fotografie\" so gründlich lernen, als würde er es studieren – geprüft wird nur "
             u"der Bereich \"Licht\" (Wie Licht wirkt). Antworte als JSON: "_s,
             u"\"complete\""_s, u"\"missing\""_s, u"\"note\""_s,
             u"\n\n"_s + languageRule() + u"\n"_s + fallbackLanguageRule(m_profile) + u"\n"_s,
             u"NUR"_s, u"\"Licht\""_s, u"Erfinde nichts"_s, u"\n\n"_s + kJsonOnly});
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }

    void verifyAreaBlocksNeverFails_data()
    {
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<int>("providerStatus");
        // Empty stands for "nothing to add". An examiner that cannot be reached or understood
        // gives the same result as one that is satisfied.
        QTest::addColumn<QStringList>("missing");

        // The verdict true decides: X is not reported although the list names it.
        QTest::newRow("complete wins over a non-empty list")
            << u"{\"complete\":true,\"missing\":[{\"title\":\"X\"}]}"_s << 200 << QStringList();
        QTest::newRow("no verdict, a list")
            << u"{\"missing\":[{\"title\":\"X\"},{\"title\":\"Y\"}]}"_s << 200
            << QStringList{u"X"_s, u"Y"_s};
        // Only a JSON true ends the check. The text "true" is ignored, so the list is used as if
        // no verdict had been given.
        QTest::newRow("complete as text is no verdict")
            << u"{\"complete\":\"true\",\"missing\":[{\"title\":\"X\"}]}"_s << 200
            << QStringList{u"X"_s};
        QTest::newRow("missing as an object")
            << u"{\"complete\":false,\"missing\":{\"title\":\"X\"}}"_s << 200 << QStringList();
        QTest::newRow("prose") << u"Die Liste ist vollständig."_s << 200 << QStringList();
        QTest::newRow("the provider breaks") << QString() << 502 << QStringList();
        QTest::newRow("rate limited") << QString() << 429 << QStringList();
    }

    void verifyAreaBlocksNeverFails()
    {
        QFETCH(QString, modelText);
        QFETCH(int, providerStatus);
        QFETCH(QStringList, missing);
        m_provider.enqueue(providerStatus == 200
                               ? ScriptedProvider::chat(modelText)
                               : ScriptedProvider::error(providerStatus, u"nein"_s));
        const QStringList titles{u"Blende"_s};
        // There is no try block here, as an exception leaving this call would itself be the test
        // failure.
        const QList<QJsonObject> got =
            run(m_ai->verifyAreaBlocks(m_profile, u"Fotografie"_s, u"Licht"_s, titles, QString()));
        QCOMPARE(titlesOf(got), missing);
    }

    void verifyWithoutTitlesAsksNothing()
    {
        const QStringList none;
        // With no titles there is nothing to examine, so the result is empty and the provider is
        // not called. No reply is queued for this reason.
        QVERIFY(run(m_ai->verifyAreaBlocks(m_profile, u"Fotografie"_s, u"Licht"_s, none, u"d"_s))
                    .isEmpty());
        QVERIFY(m_provider.requests().isEmpty());
    }

    void subCourseRunsThreeSubAreasAtATimeInPlanOrder()
    {
        CourseWorld world;
        // Seven sub-areas are chosen so that batches of three do not come out even: 3, 3 and 1.
        world.areas[u"Shader"_s] = {u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s, u"S5"_s, u"S6"_s, u"S7"_s};
        world.kinds[u"Shader"_s] = u"program"_s;
        // Within each batch the later sub-areas answer first.
        for (int i = 1; i <= 7; ++i)
            world.delayMs[u"S"_s + QString::number(i)] = (4 - (i - 1) % 3) * 60;
        // The lambda copies `world`, so it must be filled completely before this line; later
        // changes would not reach the responder. Choosing the reply by request is necessary
        // because calls running side by side have no fixed order of arrival, and a queue would
        // hand them each other's answers.
        m_provider.setResponder([world](const ProviderRequest &r) { return world.reply(r); });

        QStringList reports;
        // Holds a reference to `reports`, which is valid because run() returns before the list is
        // read or goes out of scope.
        const CourseAi::ProgressFn onProgress = [&reports](const QString &text) {
            reports.append(text);
        };
        // Left empty, so the area's own name is what gets planned; the first request below is
        // therefore "Thema: Shader".
        const std::optional<QString> planning;
        const QList<QJsonObject> blocks = run(m_ai->buildSubTopicBlocks(
            m_profile, u"Unreal Engine 5"_s, u"Shader"_s, u"Kontext."_s, planning, onProgress));

        // One report announces the plan, then one follows per batch. The last batch holds a single
        // sub-area and still prints as a range, "7–7".
        QCOMPARE(reports,
                 (QStringList{u"„Shader\" ist ein eigenes großes Thema – Morvik plant es …"_s,
                              u"„Shader\": Unterbereich 1–3 von 7 …"_s,
                              u"„Shader\": Unterbereich 4–6 von 7 …"_s,
                              u"„Shader\": Unterbereich 7–7 von 7 …"_s}));
        QStringList expected;
        for (int i = 1; i <= 7; ++i) {
            const QString s = u"S"_s + QString::number(i);
            // Three titles per sub-area, 21 in all, with those of one sub-area kept together.
            expected << s + u" 1"_s << s + u" 2"_s << s + u" +"_s;
        }
        QCOMPARE(titlesOf(blocks), expected);
        // The group joins the area and the sub-area, which lets blocks from the flat result be
        // told apart by origin.
        QCOMPARE(blocks.first().value(u"group"_s).toString(), u"Shader · S1"_s);
        QCOMPARE(blocks.last().value(u"group"_s).toString(), u"Shader · S7"_s);

        // The sub-plan plans the area; each sub-area is built with the area as its topic.
        const QList<ProviderRequest> sent = m_provider.requests();
        QCOMPARE(sent.first().user(), u"Thema: Shader"_s);
        const QList<ChainSpan> spans = chainSpans(sent);
        QCOMPARE(spans.size(), 7);
        for (const ChainSpan &s : spans)
            QCOMPARE(s.topic, u"Shader"_s);
        // An exact comparison works in both directions: four at once would break the limit, and
        // fewer than three would mean that the batches do not really run side by side.
        QCOMPARE(mostAtOnce(spans), 3);
    }

    void subCourseGapsAndPlanningSubject()
    {
        CourseWorld world;
        // The world is keyed by the planning subject, not by the area "A1 – Anfänger", because
        // that subject is what the sub-plan asks about. The second title is empty on purpose.
        world.areas[u"Koptisch A1 – Anfänger"_s] = {u"Alphabet"_s, QString(), u"Zahlen"_s,
                                                    u"Familie"_s};
        world.kinds[u"Koptisch A1 – Anfänger"_s] = u"language"_s;
        // This sub-area fails while its neighbours succeed, so the call must go on without it.
        world.failing.insert(u"Zahlen"_s);
        m_provider.setResponder([world](const ProviderRequest &r) { return world.reply(r); });

        // The spaces at both ends are deliberate: the request checked below must carry the subject
        // trimmed.
        const std::optional<QString> planning = u" Koptisch A1 – Anfänger "_s;
        // An empty callback, as from a caller that does not follow progress; the call has to
        // manage without one.
        const CourseAi::ProgressFn none;
        const QList<QJsonObject> blocks = run(m_ai->buildSubTopicBlocks(
            m_profile, u"Koptisch"_s, u"A1 – Anfänger"_s, QString(), planning, none));
        // An empty title and a failing sub-area leave gaps; the others keep their order.
        QCOMPARE(titlesOf(blocks), (QStringList{u"Alphabet 1"_s, u"Alphabet 2"_s, u"Alphabet +"_s,
                                                u"Familie 1"_s, u"Familie 2"_s, u"Familie +"_s}));
        // Index 3 is the first block after the three of "Alphabet". Its group names the area as
        // given and not the longer planning subject.
        QCOMPARE(blocks.at(3).value(u"group"_s).toString(), u"A1 – Anfänger · Familie"_s);

        const QList<ProviderRequest> sent = m_provider.requests();
        QCOMPARE(sent.first().user(), u"Thema: Koptisch A1 – Anfänger"_s);
        // Each field of the level is built as a language level.
        for (const ProviderRequest &r : sent) {
            // Planning and examiner requests are skipped, since the language-level wording is
            // expected in the block prompts alone. Filtering by type also avoids relying on the
            // order in which parallel requests arrive.
            if (courseCallOf(r) == CourseCall::blocks)
                QVERIFY(r.system().contains(u"NIVEAUSTUFE"_s));
        }
    }

    void subCourseFallsBackToOneFlatList_data()
    {
        // Two ways to end up with no blocks from sub-areas: there is no plan to follow, or there
        // is one and none of its sub-areas delivers.
        QTest::addColumn<bool>("planFails");

        QTest::newRow("the sub-plan fails") << true;
        QTest::newRow("every sub-area fails") << false;
    }

    void subCourseFallsBackToOneFlatList()
    {
        QFETCH(bool, planFails);
        CourseWorld world;
        world.areas[u"Anatomie"_s] = {u"Knochen"_s, u"Muskeln"_s};
        if (planFails)
            world.failing.insert(u"Anatomie"_s);
        else
            world.failing += QSet<QString>{u"Knochen"_s, u"Muskeln"_s};
        // Used by the flat list for the whole area, hence the titles "Anatomie 1" to "Anatomie 3"
        // below.
        world.blockCount[u"Anatomie"_s] = 3;
        // The failing "Anatomie" plan must not fail the fallback list of the same name too.
        m_provider.setResponder([world](const ProviderRequest &r) {
            // Recognises the fallback: a block request whose area is "Anatomie" itself. The
            // sub-areas ask for "Knochen" and "Muskeln" and go on to the failing world.
            if (courseCallOf(r) == CourseCall::blocks &&
                taskLine(r, u"Bereich"_s) == u"Anatomie"_s) {
                // The captured world is const inside the lambda, so the failures are cleared in a
                // copy. That also leaves them in force for the other requests.
                CourseWorld flat = world;
                flat.failing.clear();
                return flat.reply(r);
            }
            return world.reply(r);
        });
        const std::optional<QString> planning;
        const CourseAi::ProgressFn none;
        const QList<QJsonObject> blocks = run(m_ai->buildSubTopicBlocks(
            m_profile, u"Medizin"_s, u"Anatomie"_s, u"Kontext."_s, planning, none));
        QCOMPARE(titlesOf(blocks),
                 (QStringList{u"Anatomie 1"_s, u"Anatomie 2"_s, u"Anatomie 3"_s}));
        // A flat list has no sub-areas, so there is no group to name.
        for (const QJsonObject &b : blocks)
            QVERIFY(!b.contains(u"group"_s));
        // Taking the last request works because the fallback starts after the sub-course has
        // failed and nothing is asked after it.
        const ProviderRequest flat = m_provider.requests().last();
        // Here the topic is the whole course, "Medizin". The sub-areas of a sub-course are built
        // with the area as their topic instead.
        QCOMPARE(flat.user(), u"Thema: Medizin\nBereich: Anatomie"_s);
        QVERIFY(flat.system().contains(u"Kontext."_s));
        // The fallback asks for the full list and not the short basic one, so the area is still
        // covered in depth.
        QVERIFY(flat.system().contains(u"WIRKLICH VOLLSTÄNDIG"_s));
    }

    void detectIntent_data()
    {
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<int>("providerStatus");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reason");

        // Mode is compared without regard to case and returned in lower case; subject and reason
        // lose their outer spaces.
        QTest::newRow("capitalised practice")
            << u"{\"mode\":\"Practice\",\"subject\":\" Biologie – Zellatmung \",\"reason\":\" "
               u"Test am Freitag \"}"_s
            << 200 << u"practice"_s << u"Biologie – Zellatmung"_s << u"Test am Freitag"_s;
        QTest::newRow("build") << u"{\"mode\":\"build\",\"subject\":\"Horror-Spiel\"}"_s << 200
                               << u"build"_s << u"Horror-Spiel"_s << QString();
        // An unknown mode becomes "learn", but the subject is kept, so part of an answer is still
        // used.
        QTest::newRow("an unknown mode is learn")
            << u"{\"mode\":\"quiz\",\"subject\":\"Vokabeln\"}"_s << 200 << u"learn"_s
            << u"Vokabeln"_s << QString();
        QTest::newRow("no mode") << u"{\"subject\":\"Blender\"}"_s << 200 << u"learn"_s
                                 << u"Blender"_s << QString();
        // The element inside the list says "build", yet it is not looked at. Anything other than
        // an object gives "learn" with empty texts.
        QTest::newRow("a list") << u"[{\"mode\":\"build\"}]"_s << 200 << u"learn"_s << QString()
                                << QString();
        QTest::newRow("prose") << u"Du willst bauen."_s << 200 << u"learn"_s << QString()
                               << QString();
        QTest::newRow("the provider breaks")
            << QString() << 500 << u"learn"_s << QString() << QString();
    }

    void detectIntent()
    {
        QFETCH(QString, modelText);
        QFETCH(int, providerStatus);
        QFETCH(QString, mode);
        QFETCH(QString, subject);
        QFETCH(QString, reason);
        m_provider.enqueue(providerStatus == 200
                               ? ScriptedProvider::chat(modelText)
                               : ScriptedProvider::error(providerStatus, u"nein"_s));
        // No row expects an exception. Failures arrive as the default intent, so a caller always
        // has a mode to go on with.
        const CourseAnswers::Intent intent =
            run(m_ai->detectIntent(m_profile, u"  ich schreib freitag bio test  "_s));
        QCOMPARE(intent.mode, mode);
        QCOMPARE(intent.subject, subject);
        QCOMPARE(intent.reason, reason);

        const ProviderRequest sent = only();
        // The outer spaces of the input are gone, and the text goes out alone, without a "Thema:"
        // label.
        QCOMPARE(sent.user(), u"ich schreib freitag bio test"_s);
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.planModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 200);
        QVERIFY(!sent.system().contains(u"Du bist Morvik Learning"_s));
        // The longer sentence about "zellatmung" is an example inside the prompt, not the input of
        // this test. The language rules follow the JSON shape and precede the descriptions of the
        // three modes.
        const QString gap = missingInOrder(
            sent.system(),
            {u"Du ordnest die Eingabe eines Nutzers einer Lern-App in GENAU EINE von drei "
             u"Absichten ein. Antworte als JSON: "_s,
             u"\"ich schreib freitag bio test über zellatmung\""_s, u"\"Biologie – Zellatmung\""_s,
             u"\"Biology – Cell respiration\""_s,
             u"\n\n"_s + languageRule() + u"\n"_s + fallbackLanguageRule(m_profile) + u"\n\n"_s,
             u"\"practice\""_s, u"\"auswendig\""_s, u"\"nächste Woche\""_s, u"\"Photoshop-Test\""_s,
             u"\"build\""_s, u"\"learn\""_s, u"Im Zweifel"_s, u"NICHT nach dem Fachgebiet"_s,
             kJsonOnly});
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }

    void blueprintInstructions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("experience");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QString>("task");

        // The name is trimmed in the instructions, "mit Blender.", but not in the task, where the
        // label's space and the name's own make two: "Programm:  Blender ". The size "klein"
        // stands for 10 to 16 milestones.
        QTest::newRow("named program, no experience, small")
            << u" Blender "_s << u"keine"_s << u"klein"_s
            << QStringList{u"Der Nutzer will etwas BAUEN, nicht ein Thema lernen: \"ein "
                           u"Raumschiff\" mit Blender. Erstelle den Bauplan als Folge von "
                           u"Meilensteinen. Antworte als JSON: "_s,
                           u"\"milestones\""_s,
                           u"\"check\""_s,
                           u"\"Die Figur läuft mit WASD über den Boden und fällt nicht durch\""_s,
                           u"\"Feinschliff\""_s,
                           u"Der Nutzer hat mit Blender noch nie gearbeitet. Der erste "
                           u"Meilenstein ist Installation und Einrichtung, danach der erste "
                           u"Blick in die Oberfläche. Halte es KLEIN: ein erstes lauffähiges "
                           u"Ergebnis in wenigen Abenden. Etwa 10 bis 16 Meilensteine."_s,
                           u"SCHRITT, KEIN KAPITEL"_s,
                           u"WIRKLICH BAUT"_s,
                           u"drei"_s,
                           u"Unspektakuläre"_s,
                           u"keine Lerntipps"_s}
            << u"Vorhaben: ein Raumschiff\nProgramm:  Blender \nErfahrung: keine\nUmfang: "
               u"klein"_s;
        // A program of blanks counts as not chosen. The sentence then ends right after the idea,
        // and the task says that the model is to choose.
        QTest::newRow("the model chooses, much experience, large")
            << u"  "_s << u"viel"_s << u"gross"_s
            << QStringList{u"nicht ein Thema lernen: \"ein Raumschiff\". Erstelle den Bauplan"_s,
                           u"Der Nutzer kennt das Programm gut. Überspringe Grundlagen und "
                           u"Installation, geh direkt an die Sache. Das wird ein großes Projekt. "
                           u"Nimm dir Zeit für Struktur und Feinschliff: etwa 40 bis 70 "
                           u"Meilensteine."_s}
            << u"Vorhaben: ein Raumschiff\nProgramm: vom Modell wählen lassen\nErfahrung: "
               u"viel\nUmfang: gross"_s;
        QTest::newRow("some experience, medium")
            << u"Godot"_s << u"etwas"_s << u"mittel"_s
            << QStringList{u"Der Nutzer hat Godot schon benutzt, aber nichts Größeres gebaut. "
                           u"Erkläre Bekanntes kurz, nicht von vorn. Mittlerer Umfang: ein "
                           u"richtiges, vorzeigbares Ergebnis, aber ohne Jahresprojekt. Etwa 20 "
                           u"bis 35 Meilensteine."_s}
            << u"Vorhaben: ein Raumschiff\nProgramm: Godot\nErfahrung: etwas\nUmfang: mittel"_s;
    }

    void blueprintInstructions()
    {
        QFETCH(QString, program);
        QFETCH(QString, experience);
        QFETCH(QString, size);
        QFETCH(QStringList, inOrder);
        QFETCH(QString, task);
        answer(u"{\"title\":\"Raumschiff\",\"milestones\":[]}"_s);
        // Experience comes before the idea and the program after it, all as plain strings, so a
        // mix-up would compile and be seen only in the prompt.
        const QJsonObject blueprint = run(
            m_ai->buildProjectBlueprint(m_profile, experience, u"ein Raumschiff"_s, program, size));
        QCOMPARE(blueprint.value(u"title"_s).toString(), u"Raumschiff"_s);
        const ProviderRequest sent = only();
        // Blueprints have a model setting of their own, unlike the plan, block and intent calls,
        // which use planModel.
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.blueprintModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 4200);
        QCOMPARE(sent.user(), task);
        QVERIFY(sent.system().startsWith(u"Du bist Morvik Learning"_s));
        const QString gap = missingInOrder(sent.system(), inOrder);
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
        // Catches a dangling "mit" without a program name, which the fragments in `inOrder` do not
        // search for as absent.
        if (program.trimmed().isEmpty())
            QVERIFY(!sent.system().contains(u"\"ein Raumschiff\" mit"_s));
    }

    void blueprintAnswersBecomeMilestones_data()
    {
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<QString>("chosenProgram");
        QTest::addColumn<QString>("nodes"); // id:title:check|...
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("center");
        QTest::addColumn<QString>("topic");

        // The program named in the answer wins over the one passed in, so the placeholder must not
        // show up as the topic.
        QTest::newRow("milestones with check")
            << u"{\"title\":\"Flucht\",\"program\":\"Unreal Engine 5\",\"center\":\"Raus aus "
               u"dem Haus\",\"milestones\":[{\"title\":\"Projekt anlegen\",\"check\":\"Es "
               u"öffnet sich\",\"group\":\"Grundgerüst\"},{\"title\":\"Figur\",\"check\":"
               u"\"läuft\"}]}"_s
            << u"__ignored__"_s << u"n0:Projekt anlegen:Es öffnet sich|n1:Figur:läuft"_s
            << u"Flucht"_s << u"Raus aus dem Haus"_s << u"Unreal Engine 5"_s;
        // "blocks" and "done_when" are accepted in place of "milestones" and "check", and "check"
        // wins when both are there, so "alt" is not used. Numbers are given after entries without
        // a title are dropped, hence n0 and n1 for the second and fourth entry. Missing title and
        // center fall back to the idea.
        QTest::newRow("older blocks and done_when, empty titles skipped without gaps")
            << u"{\"blocks\":[{\"title\":\"\"},{\"title\":\"Projekt anlegen\",\"done_when\":"
               u"\"Es öffnet sich\"},{\"goal\":\"ohne Titel\"},{\"title\":\"Figur\",\"check\":"
               u"\"läuft\",\"done_when\":\"alt\"}]}"_s
            << u"Godot"_s << u"n0:Projekt anlegen:Es öffnet sich|n1:Figur:läuft"_s
            << u"ein Horror-Spiel"_s << u"ein Horror-Spiel"_s << u"Godot"_s;
        // Blank texts count as missing: title and center become the idea, and so does the topic,
        // as no program was chosen either. The colon at the end of "n0:Idee:" is followed by an
        // empty check.
        QTest::newRow("no program anywhere: the idea is the topic")
            << u"{\"title\":\" \",\"program\":\"  \",\"milestones\":[{\"title\":\"Idee\"}]}"_s
            << QString() << u"n0:Idee:"_s << u"ein Horror-Spiel"_s << u"ein Horror-Spiel"_s
            << u"ein Horror-Spiel"_s;
    }

    void blueprintAnswersBecomeMilestones()
    {
        QFETCH(QString, modelText);
        QFETCH(QString, chosenProgram);
        QFETCH(QString, nodes);
        QFETCH(QString, title);
        QFETCH(QString, center);
        QFETCH(QString, topic);
        // This calls the member function. It has to come before the local variable `answer` is
        // declared below, which hides that name for the rest of the test.
        answer(modelText);
        const QString idea = u"ein Horror-Spiel"_s;
        const QJsonObject answer = run(
            m_ai->buildProjectBlueprint(m_profile, u"keine"_s, idea, chosenProgram, u"mittel"_s));
        // The call returns the model's object as it is; read() applies the fallbacks. It therefore
        // needs the same idea and program that were passed to the call.
        const CourseAnswers::BuildBlueprint plan =
            CourseAnswers::BuildBlueprint::read(answer, idea, chosenProgram);
        QStringList got;
        for (const ProjectNode &n : plan.nodes)
            got.append(n.id + u':' + n.title + u':' + n.check);
        QCOMPARE(got.join(u'|'), nodes);
        QCOMPARE(plan.title, title);
        QCOMPARE(plan.center, center);
        QCOMPARE(plan.topic, topic);
    }

    void readLearningImage_data()
    {
        // The length of the list is also the expected number of requests: a try that is not
        // needed, or one too many, fails the test.
        QTest::addColumn<QList<int>>("statuses"); // per try: 200 answers `modelText`
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("task");

        const QString question = u"Worum geht es hier und was muss ich dafür lernen?"_s;
        // The user's words are trimmed, quoted and placed before the fixed question; without words
        // the question stands alone.
        QTest::newRow("object on the first try")
            << QList<int>{200}
            << u"```json\n{\"topic\":\" Bruchrechnen \",\"context\":\" Ein Arbeitsblatt. \"}\n```"_s
            << u"  hilf mir  "_s << u"Bruchrechnen"_s << u"Ein Arbeitsblatt."_s
            << u"Der Nutzer schreibt dazu: \"hilf mir\". "_s + question;
        // Text that is not JSON is not thrown away. It becomes the context, trimmed, and the topic
        // stays empty.
        QTest::newRow("prose becomes the context")
            << QList<int>{200} << u"  Ein Foto von einem Baum.  "_s << QString() << QString()
            << u"Ein Foto von einem Baum."_s << question;
        QTest::newRow("the fallback model answers")
            << QList<int>{500, 200} << u"{\"topic\":\"Zellen\"}"_s << QString() << u"Zellen"_s
            << QString() << question;
        // Two failures give an empty reading and no exception. The words consist of blanks and are
        // treated as if none had been written.
        QTest::newRow("both models fail")
            << QList<int>{503, 429} << QString() << u"   "_s << QString() << QString() << question;
    }

    void readLearningImage()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QString, modelText);
        QFETCH(QString, words);
        QFETCH(QString, topic);
        QFETCH(QString, context);
        QFETCH(QString, task);
        for (int status : statuses)
            m_provider.enqueue(status == 200 ? ScriptedProvider::chat(modelText)
                                             : ScriptedProvider::error(status, u"nein"_s));
        const CourseAnswers::ImageReading reading =
            run(m_ai->readLearningImage(u"aGVsbG8="_s, words, m_profile));
        QCOMPARE(reading.topic, topic);
        QCOMPARE(reading.context, context);

        const QList<ProviderRequest> sent = m_provider.requests();
        // Confirms both ends of the retry rule: a success on the first try is not asked again, and
        // after the second failure there is no third try.
        QCOMPARE(sent.size(), statuses.size());
        QCOMPARE(sent.at(0).json().value(u"model"_s).toString(), m_models.visionModel);
        // A second request exists only when the first failed, and it must go to the fallback
        // model.
        if (sent.size() > 1)
            QCOMPARE(sent.at(1).json().value(u"model"_s).toString(), m_models.visionFallbackModel);
        // Both tries must match in budget, question, picture and instructions, so that the model
        // is the one thing that changes.
        for (const ProviderRequest &r : sent) {
            QCOMPARE(r.json().value(u"max_tokens"_s).toInt(), 400);
            QCOMPARE(r.user(), task);
            // The test passes no image type, so this also fixes JPEG as the type the call uses.
            QVERIFY(r.body.contains("data:image/jpeg;base64,aGVsbG8="));
            const QString gap = missingInOrder(
                r.system(),
                {u"Du bist Morvik Learning"_s,
                 u"Du siehst ein Bild, das der Nutzer mitgeschickt hat, weil er etwas daraus "
                 u"lernen möchte. Erkenne, WORUM es geht – Schulfach, Aufgabe, Programm, "
                 u"Sprache, Thema."_s,
                 u"\"topic\""_s, u"\"context\""_s, u"Erfinde nichts, was nicht im Bild steht."_s,
                 u"ZU DIESEM NUTZER"_s});
            QVERIFY2(gap.isEmpty(), qPrintable(gap));
        }
    }
};

// Gives this test a main() of its own with a QCoreApplication, so it cannot share an executable
// with another such file. The .moc include must follow because the Q_OBJECT class is defined here
// and not in a header.
QTEST_GUILESS_MAIN(TestCourseAi)
#include "tst_course_ai.moc"
