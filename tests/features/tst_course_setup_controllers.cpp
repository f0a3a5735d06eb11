/*
 * Runs the setup controllers as a page would, from topic to stored course, and compares what they
 * show, what the AI was asked and what ended up in the database. A test fills a SetupWorld with
 * scripted answers, installs it with useWorld(), then drives a controller that giveParts() has
 * connected to the signed-in state. The backend and the provider are shared by the whole run,
 * while the session is made afresh for each data row. Builds and blueprints run asynchronously, so
 * the tests wait for a signal or for a busy flag to drop before they read the stored projects.
 */
#include "build_setup_controller.h"
#include "l10n/app_strings.h"
#include "program_setup_controller.h"
#include "setup_world.h"
#include "state_over_backend.h"
#include "topic_start_controller.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// One entry of a plan's area list. The reason text is filled in just when ownCourse is set;
// otherwise the key is still present, with an empty string.
QJsonObject area(const QString &title, bool ownCourse = false)
{
    return {{u"title"_s, title},
            {u"description"_s, u"Über "_s + title},
            {u"own_course"_s, ownCourse},
            {u"own_course_reason"_s, ownCourse ? u"Groß genug für sich."_s : QString()}};
}

// Kind and subject are left out of the JSON when empty, so a row without a kind tests an absent
// key and not an empty value. The areas go in as an array in the order given, which is the order
// the tests later index by.
QString plan(const QString &kind, const QStringList &areas, const QString &subject = {})
{
    QJsonObject answer{{u"title"_s, u"Kurs"_s}, {u"center"_s, u"Mitte"_s}};
    if (!kind.isEmpty())
        answer.insert(u"kind"_s, kind);
    if (!subject.isEmpty())
        answer.insert(u"subject"_s, subject);
    QJsonArray list;
    for (const QString &a : areas)
        list.append(area(a));
    answer.insert(u"areas"_s, list);
    return planAnswer(answer);
}

} // namespace

// The setup pages' controllers against a real morvik-backend whose AI provider is scripted:
// planning and its failures, the questions, the build through the course builder (which
// outlives the page) and the blueprint of a build project.
class TestCourseSetupControllers : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Started once and shared by the tests. Declared between the provider and the session, so
    // destruction runs session, backend, provider, and none of them loses something it still
    // depends on.
    std::unique_ptr<Backend> m_backend;
    // Exists from init() to cleanup(); state() and strings() dereference it and must not be called
    // outside that span.
    std::unique_ptr<StateOverBackend> m_session;
    // Not reset between tests: the backend keeps its accounts for the whole run, so each sign-up
    // needs a new name (setup1, setup2 and so on) and starts with no courses.
    int m_counter = 0;

    AppState *state() { return m_session->state.get(); }
    // Built on demand from the learner's current language, so expected texts are in the same
    // language as the ones the controllers show.
    AppStrings strings() { return AppStrings(state()->learner()->language()); }

    // The lambda holds its own copy of the world. Changing the local object afterwards has no
    // effect; to change the answers, call this again, as the retry test does.
    void useWorld(const SetupWorld &world)
    {
        m_provider.setResponder([world](const ProviderRequest &r) { return world.reply(r); });
    }

    // Filters the provider's log by the course step a request belongs to, which lets a test count
    // block requests without counting the plan request.
    QList<ProviderRequest> requestsOf(CourseCall call)
    {
        QList<ProviderRequest> out;
        for (const ProviderRequest &r : m_provider.requests()) {
            if (courseCallOf(r) == call)
                out.append(r);
        }
        return out;
    }

    // Reads the projects from the database and not from state()->courses(), so a course that
    // exists just in memory would not pass for a stored one.
    QList<Project> stored()
    {
        const QJsonArray rows =
            run(state()->db()->getItems(state()->learner()->id(), u"projects"_s));
        QList<Project> out;
        for (const QJsonValue &row : rows)
            out.append(Project::fromItem(row.toObject(), QDateTime::currentDateTime()));
        return out;
    }

    /// A setup controller for `topic` over the state, its plan loaded.
    std::unique_ptr<ProgramSetupController> planned(const QString &topic)
    {
        // The parts and the topic have to be set before loading, which uses both. run() waits for
        // the load to end, so the controller comes back with either its areas or an error; the
        // failure tests use this helper too.
        auto c = std::make_unique<ProgramSetupController>();
        giveParts(*c, *state());
        c->setTopic(topic);
        run(c->loadAsync());
        return c;
    }

private slots:
    void initTestCase()
    {
        // The provider has to listen first, because the backend's settings are made from its base
        // URL.
        QVERIFY(m_provider.listen());
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        // Half of the 20000 ms the tests wait for a result.
        settings.insert(u"ai/timeout_seconds"_s, 10);
        // Small enough that a course of a few hundred long blocks cannot be stored.
        settings.insert(u"server/max_body_bytes"_s, 32768);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
    }

    void init()
    {
        // Drops the requests logged by the previous row. Tests that count requests or look at the
        // first one rely on starting from an empty log.
        m_provider.clear();
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"setup%1@example.org"_s.arg(++m_counter)));
    }

    // Runs after the test function has returned, so controllers held in its locals are gone before
    // the state they were given.
    void cleanup() { m_session.reset(); }

    void planDecidesTheQuestions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subject");
        // The last two columns are expectations: whether the page asks if the program is
        // installed, and whether it treats the course as a language course. A general subject
        // expects neither.
        QTest::addColumn<bool>("install");
        QTest::addColumn<bool>("language");
        QTest::newRow("no kind: a program") << QString() << u"Blender"_s << true << false;
        QTest::newRow("coding") << u"coding"_s << u"Python"_s << true << false;
        QTest::newRow("language") << u"language"_s << u"Koptisch"_s << false << true;
        QTest::newRow("general") << u"general"_s << u"Fotografie"_s << false << false;
    }

    void planDecidesTheQuestions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, subject);
        QFETCH(bool, install);
        QFETCH(bool, language);
        SetupWorld world;
        // Plans are looked up by the topic, so this key must match the text given to planned()
        // below.
        world.plans[u"ich will das lernen"_s] =
            plan(kind, {u"Eins"_s, u"Zwei"_s, u"Drei"_s}, subject);
        useWorld(world);

        const auto c = planned(u"ich will das lernen"_s);
        QVERIFY(!c->loading());
        QVERIFY(c->error().isEmpty());
        // An answer without a kind counts as a program, which is why that row also expects the
        // install question.
        QCOMPARE(c->kind(), kind.isEmpty() ? u"program"_s : kind);
        QCOMPARE(c->subject(), subject);
        QCOMPARE(c->needsInstallQuestion(), install);
        QCOMPARE(c->isLanguage(), language);
        QCOMPARE(c->areas()->count(), 3);
        QCOMPARE(c->selectedCount(), 3);
        // The answer has three states: yes, no and not yet given. Loading a plan must leave it
        // ungiven, shown by an invalid QVariant.
        QVERIFY(!c->installed().isValid());
    }

    void areasWithoutTitleAreDropped()
    {
        SetupWorld world;
        // Two areas, both with an empty title, so the plan arrives but leaves nothing to choose.
        world.course.areas[u"Nichts"_s] = {QString(), QString()};
        useWorld(world);

        const auto c = planned(u"Nichts"_s);
        QCOMPARE(c->areas()->count(), 0);
        QCOMPARE(c->selectedCount(), 0);
        // With nothing selected, createPlan() must do nothing: no question, no build, and no
        // request beyond the one that fetched the plan.
        c->createPlan();
        QVERIFY(!c->choosing());
        QVERIFY(!c->building());
        QCOMPARE(m_provider.requests().size(), 1);
    }

    void planFailureShowsTheErrorAndRetryLoads_data()
    {
        QTest::addColumn<QString>("answer");
        // True where the general error text is expected; false where the message has to be a more
        // specific one.
        QTest::addColumn<bool>("generic");
        QTest::newRow("the AI fails") << QString() << false;
        QTest::newRow("an answer of the wrong shape") << u"[1, 2, 3]"_s << true;
        QTest::newRow("a plan without areas")
            << u"{\"title\":\"Fotografie\",\"kind\":\"general\",\"areas\":[]}"_s << false;
    }

    void planFailureShowsTheErrorAndRetryLoads()
    {
        QFETCH(QString, answer);
        QFETCH(bool, generic);
        SetupWorld world;
        // An empty answer stands for a failing call and not for an empty reply: the topic is
        // marked as failing and gets no plan.
        if (answer.isEmpty())
            world.course.failing.insert(u"Fotografie"_s);
        else
            world.plans[u"Fotografie"_s] = answer;
        useWorld(world);

        const auto c = planned(u"Fotografie"_s);
        QVERIFY(!c->loading());
        QVERIFY(!c->error().isEmpty());
        // The learner must see a readable message, without the name of the exception type in it.
        QVERIFY(!c->error().contains(u"OrchestraException"_s));
        // Comparing the two booleans checks both directions: a specific failure that showed the
        // general text would fail here as well.
        QCOMPARE(c->error() == strings().t(u"errorGeneric"_s), generic);
        QCOMPARE(c->view(), ProgramSetupController::View::Failed);

        // The same controller loads again with a working plan. This shows that a retry clears the
        // old error and needs no new page.
        SetupWorld mended;
        mended.course.areas[u"Fotografie"_s] = {u"Licht"_s, u"Blende"_s};
        useWorld(mended);
        // Connected after the first load, so the list holds the changes of the retry alone: Failed
        // to Loading, then Loading to Picking. An extra or repeated change would break the
        // comparison below.
        QList<ProgramSetupController::View> views;
        connect(c.get(), &ProgramSetupController::viewChanged, c.get(),
                [&views, &c] { views.append(c->view()); });
        run(c->loadAsync());
        QVERIFY(c->error().isEmpty());
        QVERIFY(!c->loading());
        QCOMPARE(c->areas()->count(), 2);
        QCOMPARE(views,
                 (QList<ProgramSetupController::View>{ProgramSetupController::View::Loading,
                                                      ProgramSetupController::View::Picking}));
    }

    // A plan with nothing to tick says so in plain words instead of a button that never works.
    void planWithoutAreasSaysSo_data()
    {
        // Four ways to end up without areas: an empty array, an absent key, entries whose title is
        // empty or absent, and text in place of the array. They share one expected message, so
        // there is no column for it.
        QTest::addColumn<QString>("answer");
        QTest::newRow("an empty list") << u"{\"title\":\"Fotografie\",\"areas\":[]}"_s;
        QTest::newRow("no areas") << u"{\"title\":\"Fotografie\",\"kind\":\"general\"}"_s;
        QTest::newRow("areas without titles")
            << u"{\"title\":\"Fotografie\",\"areas\":[{\"title\":\"\"},{\"description\":\"x\"}]}"_s;
        QTest::newRow("areas that are text") << u"{\"title\":\"Fotografie\",\"areas\":\"Licht\"}"_s;
    }
    void planWithoutAreasSaysSo()
    {
        QFETCH(QString, answer);
        SetupWorld world;
        world.plans[u"Fotografie"_s] = answer;
        useWorld(world);

        const auto c = planned(u"Fotografie"_s);
        QVERIFY(!c->loading());
        QCOMPARE(c->view(), ProgramSetupController::View::Failed);
        QCOMPARE(c->error(), strings().t(u"planNoAreasError"_s));
        // If the text lookup gave back the key itself, the comparison above would still hold; this
        // line makes sure there is a real sentence behind it.
        QVERIFY(c->error() != u"planNoAreasError"_s);
    }

    void learnerContextReachesTheBuild_data()
    {
        // A QVariant, so that a row can leave the question unanswered. In that case the expected
        // context has no sentence about the installation.
        QTest::addColumn<QVariant>("installed");
        QTest::addColumn<SetupAnswer::Experience>("experience");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("expected");
        using Experience = SetupAnswer::Experience;
        QTest::newRow("unanswered, none")
            << QVariant() << Experience::None << QString() << QString()
            << u"Vorerfahrung des Nutzers: keine Vorerfahrung."_s;
        QTest::newRow("none drops the detail typed before")
            << QVariant(true) << Experience::None << u"Ebenen"_s << QString()
            << u"Der Nutzer hat Blender bereits installiert/geöffnet. Vorerfahrung des Nutzers: "
               u"keine Vorerfahrung."_s;
        // Detail and photo text carry blanks at their ends, and the expected sentence has them
        // trimmed. Answering no to the install question also asks for a setup block in the plan.
        QTest::newRow("some, with detail and a photo")
            << QVariant(false) << Experience::Some << u"  Ebenen, Masken "_s
            << u" Ein Bildschirm "_s
            << u"Der Nutzer hat Blender NOCH NICHT installiert – plane einen "
               u"Installations-/Setup-Block ein. Vorerfahrung des Nutzers: etwas Vorerfahrung. "
               u"Er kennt sich schon aus mit: Ebenen, Masken. Der Nutzer hat ein Bild "
               u"mitgeschickt; darauf ist zu sehen: Ein Bildschirm"_s;
        QTest::newRow("lots") << QVariant() << Experience::Lots << QString() << QString()
                              << u"Vorerfahrung des Nutzers: viel Vorerfahrung."_s;
    }

    void learnerContextReachesTheBuild()
    {
        QFETCH(QVariant, installed);
        QFETCH(SetupAnswer::Experience, experience);
        QFETCH(QString, detail);
        QFETCH(QString, photo);
        QFETCH(QString, expected);
        SetupWorld world;
        world.plans[u"blender"_s] = plan(u"program"_s, {u"Modellieren"_s}, u"Blender"_s);
        useWorld(world);

        auto c = std::make_unique<ProgramSetupController>();
        giveParts(*c, *state());
        c->setTopic(u"blender"_s);
        c->setContext(photo);
        run(c->loadAsync());
        // The detail is typed while some experience is chosen, then the experience is set.
        c->chooseExperience(SetupAnswer::Experience::Some);
        c->setExperienceDetail(detail);
        c->chooseExperience(experience);
        // An invalid value means the learner skipped the question, so the controller is not told
        // anything.
        if (installed.isValid())
            c->answerInstalled(installed.toBool());
        QCOMPARE(c->learnerContext(), expected);

        QSignalSpy ready(c.get(), &ProgramSetupController::projectReady);
        // The plan has a single area, so createPlan() starts the build straight away without
        // asking how much to build.
        c->chooseDepth(SetupAnswer::Depth::Basics);
        c->createPlan();
        QVERIFY(ready.wait(20000));
        const QList<ProviderRequest> lists = requestsOf(CourseCall::blocks);
        QCOMPARE(lists.size(), 1);
        // The same text has to arrive in two places: in the system prompt of the block request
        // and, below, in the stored project.
        QVERIFY(lists.first().system().contains(expected));
        QCOMPARE(stored().first().setupContext, expected);
    }

    void completeSelectsEveryAreaAgain()
    {
        SetupWorld world;
        world.course.areas[u"Fotografie"_s] = {u"Licht"_s, u"Blende"_s, u"Zeit"_s};
        useWorld(world);
        const auto c = planned(u"Fotografie"_s);

        // Unticking the first and third of three areas leaves one. Choosing Basics keeps that
        // selection, while Complete ticks all three again.
        c->toggleArea(0);
        c->toggleArea(2);
        QCOMPARE(c->selectedCount(), 1);
        c->chooseDepth(SetupAnswer::Depth::Basics);
        QCOMPARE(c->selectedCount(), 1);
        c->chooseDepth(SetupAnswer::Depth::Complete);
        QCOMPARE(c->depth(), SetupAnswer::Depth::Complete);
        QCOMPARE(c->selectedCount(), 3);

        c->selectNone();
        QCOMPARE(c->selectedCount(), 0);
        c->createPlan();
        QVERIFY(!c->choosing() && !c->building());
    }

    void buildsAndOpensTheCourse_data()
    {
        QTest::addColumn<int>("areas");
        QTest::addColumn<QVariant>("allNow"); // none: no question asked
        // Building step by step makes the first area now and keeps the others as pending: four
        // areas give one built and three pending.
        QTest::addColumn<int>("built");
        QTest::addColumn<int>("pending");
        QTest::newRow("one area: no question") << 1 << QVariant() << 1 << 0;
        QTest::newRow("four, all now") << 4 << QVariant(true) << 4 << 0;
        QTest::newRow("four, step by step") << 4 << QVariant(false) << 1 << 3;
    }

    void buildsAndOpensTheCourse()
    {
        QFETCH(int, areas);
        QFETCH(QVariant, allNow);
        QFETCH(int, built);
        QFETCH(int, pending);
        const QStringList titles =
            QStringList{u"Licht"_s, u"Blende"_s, u"Zeit"_s, u"Farbe"_s}.mid(0, areas);
        SetupWorld world;
        world.course.areas[u"Fotografie"_s] = titles;
        world.course.kinds[u"Fotografie"_s] = u"general"_s;
        useWorld(world);
        const auto c = planned(u"Fotografie"_s);
        QCOMPARE(c->view(), ProgramSetupController::View::Picking);
        // The spies are set up before createPlan(), so a signal sent early in the build is still
        // recorded.
        QSignalSpy ready(c.get(), &ProgramSetupController::projectReady);
        QSignalSpy notices(state()->notices(), &Notices::notice);

        c->createPlan();
        // With several areas createPlan() stops at the question and the build waits for
        // chooseBuild(); with one area it is already running here.
        QCOMPARE(c->choosing(), allNow.isValid());
        if (allNow.isValid()) {
            QVERIFY(!c->building());
            c->chooseBuild(allNow.toBool());
            QVERIFY(!c->choosing());
        }
        QVERIFY(c->building());
        QCOMPARE(c->view(), ProgramSetupController::View::Building);
        QVERIFY(ready.wait(20000));

        const QList<Project> kept = stored();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ready.first().first().toString(), kept.first().id);
        // Complete depth: two blocks and the examiner's one per area built now.
        QCOMPARE(kept.first().nodes.size(), 3 * built);
        QCOMPARE(kept.first().pendingAreas.size(), pending);
        // The first title was built, so pending area i is title i + 1: Blende, Zeit, Farbe, in the
        // plan's order.
        for (int i = 0; i < pending; ++i)
            QCOMPARE(kept.first().pendingAreas.at(i).title, titles.at(i + 1));
        // For four areas step by step this gives 3 blocks, 1 group and a rest of 3, and the
        // partial text is expected. Building all four gives 12, 4 and 0 with the complete text.
        const StringParams counts{{u"blocks"_s, QString::number(3 * built)},
                                  {u"groups"_s, QString::number(built)},
                                  {u"rest"_s, QString::number(pending)}};
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(),
                 strings().t(pending == 0 ? u"planComplete"_s : u"planPartial"_s, counts));
        // One block request for each area built now; pending areas must not cost an AI call yet.
        QCOMPARE(requestsOf(CourseCall::blocks).size(), built);
    }

    void leavingThePageStillStoresTheCourse()
    {
        SetupWorld world;
        world.course.areas[u"Fotografie"_s] = {u"Licht"_s, u"Blende"_s};
        // Holds back the first area's answer, so the build is still under way when the controller
        // is destroyed.
        world.course.delayMs[u"Licht"_s] = 400;
        useWorld(world);
        auto c = planned(u"Fotografie"_s);
        QSignalSpy notices(state()->notices(), &Notices::notice);
        c->createPlan();
        c->chooseBuild(true);
        QVERIFY(c->building());
        c.reset();

        // No controller is left to send projectReady, so the test watches the state's course list
        // instead. Two areas of three blocks make the six nodes checked below.
        QTRY_COMPARE_WITH_TIMEOUT(state()->courses()->count(), 1, 20000);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().nodes.size(), 6);
        // The course is stored silently once its page has gone; the spy sits on the state, so it
        // would have caught a notice.
        QVERIFY(notices.isEmpty());
    }

    void aFailedStoreAddsNothing()
    {
        SetupWorld world;
        const QString longArea = u"Ein sehr langer Bereichsname, damit der Kurs zu groß wird "
                                 u"und nicht gespeichert werden kann"_s;
        world.course.areas[u"Fotografie"_s] = {longArea};
        // At 300 blocks an average of about 110 bytes each is enough to pass the body limit of
        // 32768, so the AI part succeeds and storing the course is what fails.
        world.course.blockCount[longArea] = 300;
        useWorld(world);
        const auto c = planned(u"Fotografie"_s);
        QSignalSpy ready(c.get(), &ProgramSetupController::projectReady);
        c->chooseDepth(SetupAnswer::Depth::Basics);
        c->createPlan();
        QVERIFY(c->building());
        // projectReady must not come after a failure, so the end of the build is recognised by the
        // flag dropping.
        QTRY_VERIFY_WITH_TIMEOUT(!c->building(), 20000);
        QVERIFY(!c->error().isEmpty());
        QCOMPARE(ready.size(), 0);
        // Checks both sides: the course may stay neither in the state's list nor in the database.
        QCOMPARE(state()->courses()->count(), 0);
        QVERIFY(stored().isEmpty());
    }

    void aBlueprintBecomesABuildCourse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("ownProgram");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("topic");
        // Part of a JSON object: each row puts its own head in front and adds the closing brace.
        // The middle entry has no title and must be dropped.
        const QString milestones =
            uR"("milestones": [{"title": "Projekt anlegen", "goal": "Ein leeres Projekt",
                "check": "Es startet", "group": "Grundgerüst"},
               {"title": "", "goal": "ohne Titel"},
               {"title": "Figur bewegen", "goal": "Die Figur läuft", "check": "WASD geht",
                "group": "Spielfigur"}])"_s;
        // The same milestones under other keys, blocks for milestones and done_when for check.
        // Both forms must give the same course.
        const QString older =
            uR"("blocks": [{"title": "Projekt anlegen", "goal": "Ein leeres Projekt",
                "done_when": "Es startet", "group": "Grundgerüst"},
               {"title": "", "goal": "ohne Titel"},
               {"title": "Figur bewegen", "goal": "Die Figur läuft", "done_when": "WASD geht",
                "group": "Spielfigur"}])"_s;
        // The program named in the AI's answer wins over the one the learner picked and becomes
        // the topic.
        QTest::newRow("milestones, named program")
            << u"{\"title\": \"Fluchtspiel\", \"program\": \"Godot\", \"center\": \"Raus\", "_s +
                   milestones + u'}'
            << u"Unreal Engine 5"_s << QString() << u"Fluchtspiel"_s << u"Godot"_s;
        // Without a title in the answer, the trimmed idea becomes the title. With no program from
        // either side, it becomes the topic as well.
        QTest::newRow("older keys, no title, no program named")
            << u"{\"center\": \"Raus\", "_s + older + u'}' << u"__custom__"_s << u"  "_s
            << u"Horror-Spiel"_s << u"Horror-Spiel"_s;
        // When the answer names no program, the learner's own entry becomes the topic, without its
        // surrounding blanks.
        QTest::newRow("own program, none named by the AI")
            << u"{\"center\": \"Raus\", "_s + milestones + u'}' << u"__custom__"_s << u" Krita "_s
            << u"Horror-Spiel"_s << u"Krita"_s;
    }

    void aBlueprintBecomesABuildCourse()
    {
        QFETCH(QString, answer);
        QFETCH(QString, program);
        QFETCH(QString, ownProgram);
        QFETCH(QString, title);
        QFETCH(QString, topic);
        SetupWorld world;
        world.blueprint = answer;
        useWorld(world);
        BuildSetupController c;
        giveParts(c, *state());
        c.setTopic(u" Horror-Spiel "_s);
        c.setContext(u"ein dunkler Flur"_s);
        c.setProgram(program);
        c.setOwnProgram(ownProgram);
        QVERIFY(c.canCreate());
        QSignalSpy ready(&c, &BuildSetupController::projectReady);
        QSignalSpy notices(state()->notices(), &Notices::notice);

        c.create();
        QVERIFY(c.busy());
        QVERIFY(ready.wait(20000));

        const QList<Project> kept = stored();
        QCOMPARE(kept.size(), 1);
        const Project &p = kept.first();
        QCOMPARE(ready.first().first().toString(), p.id);
        QCOMPARE(p.kind, u"build"_s);
        QCOMPARE(p.title, title);
        QCOMPARE(p.topic, topic);
        QCOMPARE(p.planCenter, u"Raus"_s);
        QCOMPARE(p.nodes.size(), 2);
        // Ids are numbered over the kept milestones, starting at n0. The third entry of the answer
        // is therefore n1, not n2.
        QCOMPARE(p.nodes.at(1).id, u"n1"_s);
        QCOMPARE(p.nodes.at(1).check, u"WASD geht"_s);
        QCOMPARE(p.nodes.at(0).group, u"Grundgerüst"_s);
        QVERIFY(p.pendingAreas.isEmpty());
        QCOMPARE(notices.first().first().toString(),
                 strings().t(u"buildPlanReady"_s, {{u"n"_s, u"2"_s}}));

        const ProviderRequest request = m_provider.requests().first();
        // The idea is trimmed before it is sent, and the photo's description follows it in
        // brackets on the same line.
        QVERIFY(request.user().startsWith(
            u"Vorhaben: Horror-Spiel (Der Nutzer hat ein Bild mitgeschickt; darauf ist zu "
            u"sehen: ein dunkler Flur)\nProgramm: "_s));
        // The model may choose the program just when the learner picked the custom entry and left
        // its field blank; blanks alone count as empty.
        QCOMPARE(request.user().contains(u"vom Modell wählen lassen"_s),
                 program == u"__custom__"_s && ownProgram.trimmed().isEmpty());
    }

    // The chosen experience and size reach the AI as the words the blueprint task has always
    // had.
    void theAnswersReachTheBlueprint_data()
    {
        using Experience = SetupAnswer::Experience;
        using Size = SetupAnswer::Size;
        QTest::addColumn<Experience>("experience");
        QTest::addColumn<Size>("size");
        QTest::addColumn<QString>("lines");
        QTest::newRow("none, small")
            << Experience::None << Size::Small << u"\nErfahrung: keine\nUmfang: klein"_s;
        QTest::newRow("some, medium")
            << Experience::Some << Size::Medium << u"\nErfahrung: etwas\nUmfang: mittel"_s;
        QTest::newRow("lots, large")
            << Experience::Lots << Size::Large << u"\nErfahrung: viel\nUmfang: gross"_s;
    }
    void theAnswersReachTheBlueprint()
    {
        QFETCH(SetupAnswer::Experience, experience);
        QFETCH(SetupAnswer::Size, size);
        QFETCH(QString, lines);
        SetupWorld world;
        world.blueprint = uR"({"title": "Flucht", "milestones": [{"title": "Anlegen"}]})"_s;
        useWorld(world);
        BuildSetupController c;
        giveParts(c, *state());
        c.setTopic(u"Horror-Spiel"_s);
        // Another value is set first, so the rows also show that a later choice replaces an
        // earlier one. For Lots and Large the same value is set twice.
        c.setExperience(SetupAnswer::Experience::Lots);
        c.setExperience(experience);
        c.setSize(SetupAnswer::Size::Large);
        c.setSize(size);
        QCOMPARE(c.experience(), experience);
        QCOMPARE(c.size(), size);
        QSignalSpy ready(&c, &BuildSetupController::projectReady);
        c.create();
        QVERIFY(ready.wait(20000));
        // Experience and size must be the last lines of the prompt, in this order, with nothing
        // after them.
        QVERIFY(m_provider.requests().first().user().endsWith(lines));
    }

    void aBlueprintWithoutMilestonesStoresNothing_data()
    {
        QTest::addColumn<QString>("answer");
        // The key of the expected message. A list whose single milestone has no title is reported
        // as an empty blueprint, while entries that are text and not objects give the general
        // error.
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << uR"({"title": "X", "milestones": [{"title": ""}]})"_s
                               << u"emptyBlueprintExceptionMsg"_s;
        QTest::newRow("milestones of the wrong shape")
            << uR"({"title": "X", "milestones": ["eins", "zwei"]})"_s << u"errorGeneric"_s;
    }

    void aBlueprintWithoutMilestonesStoresNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, key);
        SetupWorld world;
        world.blueprint = answer;
        useWorld(world);
        BuildSetupController c;
        giveParts(c, *state());
        c.setIdea(u"Ein Spiel"_s);
        c.create();
        // Nothing is stored and so no projectReady is expected; the busy flag shows when the
        // attempt is over.
        QTRY_VERIFY_WITH_TIMEOUT(!c.busy(), 20000);
        QCOMPARE(c.error(), strings().t(key));
        // What the learner typed survives the failure, so create() can be tried again without
        // entering it anew.
        QCOMPARE(c.idea(), u"Ein Spiel"_s);
        QCOMPARE(state()->courses()->count(), 0);
        QVERIFY(stored().isEmpty());
    }

    void topicStartHandsOnTheTrimmedTopic_data()
    {
        QTest::addColumn<QString>("typed");
        // The topics expected from the signal, in order. An empty list means the signal must not
        // be sent.
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blank") << u"   "_s << QStringList();
        QTest::newRow("a topic") << u"  Koptisch "_s << QStringList{u"Koptisch"_s};
    }

    void topicStartHandsOnTheTrimmedTopic()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, handed);
        // This controller gets no parts: checking and handing on a topic needs neither state nor
        // backend.
        TopicStartController c;
        QSignalSpy spy(&c, &TopicStartController::setupRequested);
        c.setTopic(typed);
        QCOMPARE(c.canGo(), !handed.isEmpty());
        // Called even when canGo() is false, so go() itself has to refuse an empty or blank topic
        // and not rely on a disabled button.
        c.go();
        // Collects the argument of each signal sent, so a topic handed on twice would fail the
        // comparison too.
        QStringList got;
        for (const QList<QVariant> &args : spy)
            got.append(args.first().toString());
        QCOMPARE(got, handed);
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so its generated moc code
// has to be included after it for the program to link.
QTEST_MAIN(TestCourseSetupControllers)
#include "tst_course_setup_controllers.moc"
