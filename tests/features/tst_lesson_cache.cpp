#include "../support/scripted_provider.h"
#include "ai/lesson_prompts.h"
#include "backend/session_store.h"
#include "lesson_cache.h"
#include "state_over_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

const QString kCollection = u"lesson_cache"_s;

/// A lesson of the AI's form with `screens` screens and `questions` questions.
QJsonObject lessonObject(const QString &title, int screens, int questions)
{
    QJsonArray screenList;
    for (int i = 0; i < screens; ++i)
        screenList.append(QJsonObject{{u"title"_s, title + u" %1"_s.arg(i + 1)},
                                      {u"type"_s, i == 0 ? u"text"_s : u"concept"_s},
                                      {u"narration"_s, u"Los geht es."_s},
                                      {u"data"_s, QJsonObject{{u"text"_s, u"Lesetext"_s}}},
                                      {u"image_query"_s, u"Rosetta Stone"_s}});
    QJsonArray quiz;
    for (int i = 0; i < questions; ++i)
        quiz.append(QJsonObject{{u"question"_s, u"Frage %1"_s.arg(i + 1)},
                                {u"kind"_s, u"short"_s},
                                {u"answer"_s, u"A"_s}});
    const QJsonObject plan{{u"center"_s, title}, {u"branches"_s, QJsonArray()}};
    return {{u"title"_s, title}, {u"plan"_s, plan}, {u"screens"_s, screenList}, {u"quiz"_s, quiz}};
}

QString lessonText(const QString &title, int screens, int questions)
{
    return QString::fromUtf8(
        QJsonDocument(lessonObject(title, screens, questions)).toJson(QJsonDocument::Compact));
}

/// The title the scripted model gives a lesson: the task's topic line without "Thema: ".
QString titleOf(const ProviderRequest &r)
{
    return r.user().section(u'\n', 0, 0).mid(7).trimmed();
}

/// A whole lesson for every request, sized for a compact or a full lesson as the system
/// prompt asks, titled after the topic and the model.
ScriptedProvider::Reply wholeLesson(const ProviderRequest &r)
{
    const bool compact = r.system().contains(u"GENAU 3 Bildschirme"_s);
    const QString title = titleOf(r) + u" / "_s + r.json().value(u"model"_s).toString() +
                          (compact ? u" kurz"_s : u""_s);
    return ScriptedProvider::chat(compact ? lessonText(title, 3, 6) : lessonText(title, 6, 12));
}

} // namespace

Q_DECLARE_METATYPE(ScriptedProvider::Reply)

// The lesson cache against a real morvik-backend whose scripted AI provider writes the lessons:
// memory first, then the learner's stored records, then the AI; and lesson building itself with
// its one retry on the fallback model.
class TestLessonCache : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    const ModelSettings m_models;
    int m_counter = 0;

    AppState *state() { return m_session->state.get(); }
    UserProfile profile() { return *state()->learner()->profile(); }
    QString learnerId() { return state()->learner()->id(); }

    Lesson lessonFor(LessonCache &cache, const QString &topic, bool compact = false,
                     const QStringList &covered = {})
    {
        return run(cache.lessonFor(profile(), topic, compact, covered));
    }

    /// The data of the learner's stored lesson records.
    QList<QJsonObject> storedRecords()
    {
        const QJsonArray rows = run(state()->db()->getItems(learnerId(), kCollection));
        QList<QJsonObject> out;
        for (const QJsonValue &row : rows)
            out.append(row.toObject().value(u"data"_s).toObject());
        return out;
    }

    QJsonObject storedRecord(const QString &key)
    {
        for (const QJsonObject &data : storedRecords()) {
            if (data.value(u"topic"_s).toString() == key)
                return data;
        }
        return {};
    }

    /// Waits until the detached store has written a record for `key` that `accept`s.
    bool waitForStored(const QString &key, const std::function<bool(const QJsonObject &)> &accept)
    {
        return QTest::qWaitFor(
            [&] {
                const QJsonObject data = storedRecord(key);
                return !data.isEmpty() && accept(data);
            },
            10000);
    }

    static int screensOf(const QJsonObject &data)
    {
        return int(data.value(u"lesson"_s).toObject().value(u"screens"_s).toArray().size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        m_backend = std::make_unique<Backend>(providerBackendSettings(m_provider.baseUrl()));
        QVERIFY(m_backend->start());
    }

    // Every test starts with a learner of its own: no records, an empty memory.
    void init()
    {
        m_provider.clear();
        m_provider.setResponder(wholeLesson);
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"lessons%1@example.org"_s.arg(++m_counter)));
    }

    void cleanup() { m_session.reset(); }

    // A lesson is built once: the key is the trimmed topic, the model gets the topic as the page
    // had it; the same key again costs no AI call, from memory and, for a cache that starts
    // empty, from the stored record.
    void builtOnceThenServedFromTheCaches_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<int>("screens");
        QTest::newRow("full") << false << u"Fotografie"_s << 6000 << 6;
        QTest::newRow("compact") << true << u"kurz:Fotografie"_s << 3200 << 3;
    }
    void builtOnceThenServedFromTheCaches()
    {
        QFETCH(bool, compact);
        QFETCH(QString, key);
        QFETCH(int, tokens);
        QFETCH(int, screens);
        LessonCache &cache = *state()->lessons();
        const Lesson built = lessonFor(cache, u"  Fotografie \n"_s, compact);
        QCOMPARE(built.screens.size(), screens);

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().constFirst();
        QCOMPARE(sent.user(), u"Thema:   Fotografie \n"_s);
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.lessonModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), tokens);
        QVERIFY(sent.system().contains(LessonPrompts::lessonInstructions(compact)));
        QVERIFY(sent.system().startsWith(u"Du bist Morvik Learning"_s));

        // Memory: differently spaced, the same key.
        QCOMPARE(lessonFor(cache, u"Fotografie"_s, compact), built);
        QCOMPARE(m_provider.requests().size(), 1);

        QVERIFY(waitForStored(key, [&](const QJsonObject &d) { return screensOf(d) == screens; }));
        QCOMPARE(storedRecords().size(), 1);
        QCOMPARE(Lesson::fromJson(storedRecord(key).value(u"lesson"_s).toObject()), built);

        LessonCache fresh(*state()->db(), *state()->lessonAi());
        QCOMPARE(lessonFor(fresh, u"Fotografie "_s, compact), built);
        QCOMPARE(m_provider.requests().size(), 1);
        // Served from the record, it is in the fresh cache's memory now.
        QCOMPARE(lessonFor(fresh, u"Fotografie"_s, compact), built);
        QCOMPARE(m_provider.requests().size(), 1);
    }

    void compactAndFullAreCachedApart()
    {
        LessonCache &cache = *state()->lessons();
        const Lesson compact = lessonFor(cache, u"Zellatmung"_s, true);
        const Lesson full = lessonFor(cache, u"Zellatmung"_s, false);
        QCOMPARE(m_provider.requests().size(), 2);
        QCOMPARE(compact.screens.size(), 3);
        QCOMPARE(full.screens.size(), 6);
        QCOMPARE(lessonFor(cache, u"Zellatmung"_s, true), compact);
        QCOMPARE(lessonFor(cache, u"Zellatmung"_s, false), full);
        QCOMPARE(m_provider.requests().size(), 2);

        QVERIFY(
            waitForStored(u"Zellatmung"_s, [](const QJsonObject &d) { return screensOf(d) == 6; }));
        QVERIFY(waitForStored(u"kurz:Zellatmung"_s,
                              [](const QJsonObject &d) { return screensOf(d) == 3; }));
        QCOMPARE(storedRecords().size(), 2);
    }

    // A stored lesson is served only when whole enough for its kind; otherwise it is built
    // again and the record is brought up to date rather than doubled.
    void storedLessonsAreJudgedBySize_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("screens");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("served");
        QTest::newRow("compact 2 screens, 3 questions") << true << 2 << 3 << true;
        QTest::newRow("compact 1 screen") << true << 1 << 6 << false;
        QTest::newRow("compact 2 questions") << true << 3 << 2 << false;
        QTest::newRow("full 5 screens, 6 questions") << false << 5 << 6 << true;
        QTest::newRow("full 4 screens, 12 questions") << false << 4 << 12 << false;
        QTest::newRow("full 6 screens, 5 questions") << false << 6 << 5 << false;
    }
    void storedLessonsAreJudgedBySize()
    {
        QFETCH(bool, compact);
        QFETCH(int, screens);
        QFETCH(int, questions);
        QFETCH(bool, served);
        const QString key = LessonCache::cacheKey(u"Römisches Reich"_s, compact);
        const QJsonObject data{{u"topic"_s, key},
                               {u"lesson"_s, lessonObject(u"Gespeichert"_s, screens, questions)}};
        run(state()->db()->saveItem(learnerId(), kCollection, data));

        const Lesson got = lessonFor(*state()->lessons(), u"Römisches Reich"_s, compact);
        if (served) {
            QCOMPARE(m_provider.requests().size(), 0);
            QCOMPARE(got.title, u"Gespeichert"_s);
            QCOMPARE(got.screens.size(), screens);
            return;
        }
        QCOMPARE(m_provider.requests().size(), 1);
        QVERIFY(got.title.startsWith(u"Römisches Reich"_s));
        const int rebuilt = compact ? 3 : 6;
        QVERIFY(waitForStored(key, [&](const QJsonObject &d) { return screensOf(d) == rebuilt; }));
        QCOMPARE(storedRecords().size(), 1);
    }

    // A stored lesson whose questions the runner cannot ask is not served, however many it
    // has: its quiz could never be finished. It is built again and the record replaced.
    void storedLessonsWithoutAskableQuestionsAreRebuilt_data()
    {
        QTest::addColumn<QJsonObject>("question");
        QTest::newRow("choice without options")
            << QJsonObject{{u"question"_s, u"Frage"_s}, {u"kind"_s, u"choice"_s}, {u"answer"_s, 0}};
        QTest::newRow("choice with one option") << QJsonObject{
            {u"question"_s, u"Frage"_s}, {u"options"_s, QJsonArray{u"A"_s}}, {u"answer"_s, 0}};
        QTest::newRow("index out of range")
            << QJsonObject{{u"question"_s, u"Frage"_s},
                           {u"options"_s, QJsonArray{u"A"_s, u"B"_s}},
                           {u"answer"_s, 5}};
        QTest::newRow("match without pairs")
            << QJsonObject{{u"question"_s, u"Frage"_s}, {u"kind"_s, u"match"_s}};
    }
    void storedLessonsWithoutAskableQuestionsAreRebuilt()
    {
        QFETCH(QJsonObject, question);
        QJsonObject lesson = lessonObject(u"Gespeichert"_s, 6, 0);
        QJsonArray quiz;
        for (int i = 0; i < 12; ++i)
            quiz.append(question);
        lesson.insert(u"quiz"_s, quiz);
        run(state()->db()->saveItem(learnerId(), kCollection,
                                    {{u"topic"_s, u"Vulkane"_s}, {u"lesson"_s, lesson}}));

        const Lesson got = lessonFor(*state()->lessons(), u"Vulkane"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        QVERIFY(got.title.startsWith(u"Vulkane"_s));
        QCOMPARE(got.quiz.size(), 12);
        QVERIFY(waitForStored(u"Vulkane"_s, [](const QJsonObject &d) {
            return d.value(u"lesson"_s).toObject().value(u"title"_s).toString() != u"Gespeichert"_s;
        }));
        QCOMPARE(storedRecords().size(), 1);
    }

    // A lesson held in memory is judged by the same questions.
    void askableQuestionsAreCounted_data()
    {
        QTest::addColumn<int>("askable");
        QTest::addColumn<bool>("whole");
        QTest::newRow("6 of 12 askable") << 6 << true;
        QTest::newRow("5 of 12 askable") << 5 << false;
    }
    void askableQuestionsAreCounted()
    {
        QFETCH(int, askable);
        QFETCH(bool, whole);
        Lesson lesson = Lesson::fromJson(lessonObject(u"T"_s, 6, askable));
        for (int i = askable; i < 12; ++i)
            lesson.quiz.append(QJsonObject{{u"question"_s, u"Frage"_s}, {u"answer"_s, 0}});
        QCOMPARE(LessonCache::isWhole(lesson, false), whole);
    }

    // A record that cannot be read is passed over: the lesson is built and the record replaced.
    void unreadableRecordsAreRebuilt_data()
    {
        QTest::addColumn<QJsonValue>("lesson");
        QTest::newRow("no lesson") << QJsonValue();
        QTest::newRow("lesson is text") << QJsonValue(u"Lektion"_s);
        QJsonObject badScreen = lessonObject(u"Kaputt"_s, 6, 12);
        QJsonArray screens = badScreen.value(u"screens"_s).toArray();
        screens.append(7);
        badScreen.insert(u"screens"_s, screens);
        QTest::newRow("a screen is a number") << QJsonValue(badScreen);
        QJsonObject badQuiz = lessonObject(u"Kaputt"_s, 6, 12);
        badQuiz.insert(u"quiz"_s, u"keine"_s);
        QTest::newRow("quiz is text") << QJsonValue(badQuiz);
    }
    void unreadableRecordsAreRebuilt()
    {
        QFETCH(QJsonValue, lesson);
        QJsonObject data{{u"topic"_s, u"Vulkane"_s}};
        if (!lesson.isUndefined())
            data.insert(u"lesson"_s, lesson);
        run(state()->db()->saveItem(learnerId(), kCollection, data));

        const Lesson got = lessonFor(*state()->lessons(), u"Vulkane"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(got.screens.size(), 6);
        QVERIFY(
            waitForStored(u"Vulkane"_s, [](const QJsonObject &d) { return screensOf(d) == 6; }));
        QCOMPARE(storedRecords().size(), 1);
    }

    // Of 45 covered titles, some blank, the last 40 that are not blank are named in the task.
    void coveredTitlesReachTheTask()
    {
        QStringList covered;
        for (int i = 1; i <= 45; ++i)
            covered.append(u"Block %1"_s.arg(i));
        covered.insert(10, u"  "_s);
        covered.insert(40, QString());
        covered.append(u" "_s);
        lessonFor(*state()->lessons(), u"Gitarre"_s, true, covered);
        QCOMPARE(m_provider.requests().size(), 1);
        QStringList named;
        for (int i = 6; i <= 45; ++i)
            named.append(u"Block %1"_s.arg(i));
        const QString user = m_provider.requests().constFirst().user();
        QVERIFY2(user.startsWith(u"Thema: Gitarre\n\nDAS HAT DER NUTZER IN DIESEM KURS BEREITS "
                                 u"ABGESCHLOSSEN: "_s +
                                 named.join(u"; "_s) + u". "_s),
                 qPrintable(user.left(200)));
        QVERIFY(!user.contains(u"Block 5;"_s));
    }

    // Whatever goes wrong with the lesson model's answer, the default model gets the same
    // request once more.
    void fallbackModelTakesOver_data()
    {
        QTest::addColumn<ScriptedProvider::Reply>("first");
        QTest::newRow("provider error") << ScriptedProvider::error(500, u"overloaded"_s);
        QTest::newRow("not JSON") << ScriptedProvider::chat(u"Gern! Hier ist deine Lektion."_s);
        QTest::newRow("a list") << ScriptedProvider::chat(u"[{\"title\": \"A\"}]"_s);
        QJsonObject badScreen = lessonObject(u"Kaputt"_s, 6, 12);
        QJsonArray screens = badScreen.value(u"screens"_s).toArray();
        screens.insert(2, u"Bildschirm"_s);
        badScreen.insert(u"screens"_s, screens);
        QTest::newRow("a screen that is not an object") << ScriptedProvider::chat(
            QString::fromUtf8(QJsonDocument(badScreen).toJson(QJsonDocument::Compact)));
        QJsonObject badBranch = lessonObject(u"Kaputt"_s, 6, 12);
        badBranch.insert(u"plan"_s, QJsonObject{{u"branches"_s, QJsonArray{u"Ast"_s}}});
        QTest::newRow("a branch that is not an object") << ScriptedProvider::chat(
            QString::fromUtf8(QJsonDocument(badBranch).toJson(QJsonDocument::Compact)));
    }
    void fallbackModelTakesOver()
    {
        QFETCH(ScriptedProvider::Reply, first);
        m_provider.setResponder([first, calls = 0](const ProviderRequest &r) mutable {
            return ++calls == 1 ? first : wholeLesson(r);
        });
        const Lesson got = lessonFor(*state()->lessons(), u"Vulkane"_s);
        const QList<ProviderRequest> sent = m_provider.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].json().value(u"model"_s).toString(), m_models.lessonModel);
        QCOMPARE(sent[1].json().value(u"model"_s).toString(), m_models.defaultModel);
        QCOMPARE(sent[1].system(), sent[0].system());
        QCOMPARE(sent[1].user(), sent[0].user());
        QCOMPARE(sent[1].json().value(u"max_tokens"_s), sent[0].json().value(u"max_tokens"_s));
        QCOMPARE(got.title, u"Vulkane / "_s + m_models.defaultModel);
    }

    // Two failures reach the caller; nothing is cached, so the next request tries again.
    void secondFailureReachesTheCaller()
    {
        m_provider.setResponder(
            [](const ProviderRequest &) { return ScriptedProvider::chat(u"[]"_s); });
        QVERIFY_THROWS_EXCEPTION(std::exception, lessonFor(*state()->lessons(), u"Vulkane"_s));
        QCOMPARE(m_provider.requests().size(), 2);

        m_provider.setResponder(wholeLesson);
        QCOMPARE(lessonFor(*state()->lessons(), u"Vulkane"_s).screens.size(), 6);
        QCOMPARE(m_provider.requests().size(), 3);
    }

    // A lesson the model made too short is still handed out and stored, and built again the
    // next time.
    void shortBuiltLessonIsServedOnceAndRebuilt()
    {
        m_provider.setResponder([](const ProviderRequest &) {
            return ScriptedProvider::chat(lessonText(u"Kurz"_s, 2, 12));
        });
        LessonCache &cache = *state()->lessons();
        QCOMPARE(lessonFor(cache, u"Vulkane"_s).screens.size(), 2);
        QVERIFY(
            waitForStored(u"Vulkane"_s, [](const QJsonObject &d) { return screensOf(d) == 2; }));
        m_provider.setResponder(wholeLesson);
        QCOMPARE(lessonFor(cache, u"Vulkane"_s).screens.size(), 6);
        QCOMPARE(m_provider.requests().size(), 2);
        QVERIFY(
            waitForStored(u"Vulkane"_s, [](const QJsonObject &d) { return screensOf(d) == 6; }));
        QCOMPARE(storedRecords().size(), 1);
    }

    // Neither a look-up nor a store that fails reaches the learner: over a record store that
    // cannot be reached, the lesson still comes.
    void cacheFailuresNeverReachTheCaller()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl nowhere(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        closed.close();
        BackendClient unreachable(nowhere, m_backend->key(),
                                  std::make_unique<MemorySessionStore>());
        FirestoreService db(unreachable);
        LessonCache cache(db, *state()->lessonAi());
        QCOMPARE(lessonFor(cache, u"Vulkane"_s).screens.size(), 6);
        QCOMPARE(lessonFor(cache, u"Vulkane"_s).screens.size(), 6);
        QCOMPARE(m_provider.requests().size(), 1);
        QTest::qWait(200);
    }

    // The store runs on after the cache that started it is gone, as long as the record store
    // is there; and ends quietly when the whole state goes.
    void storeOutlivesItsCache()
    {
        auto cache = std::make_unique<LessonCache>(*state()->db(), *state()->lessonAi());
        lessonFor(*cache, u"Vulkane"_s);
        cache.reset();
        QVERIFY(
            waitForStored(u"Vulkane"_s, [](const QJsonObject &d) { return screensOf(d) == 6; }));

        lessonFor(*state()->lessons(), u"Gletscher"_s);
        m_session->state.reset();
        QTest::qWait(500);
    }
};

QTEST_GUILESS_MAIN(TestLessonCache)
#include "tst_lesson_cache.moc"
