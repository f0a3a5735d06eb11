/*
 * Turns topic plans into courses and checks the finished nodes, the copy stored in the backend and
 * the timing of the provider calls. A CourseWorld describes how the provider answers: block
 * counts, delays, failures and sub-areas per title. useWorld() installs a copy of it, so a later
 * change takes effect only after another call. The provider and the backend are shared, while
 * init() gives each test a new learner, session and builder. Delays make later chains answer
 * first, so matching node order shows that results are sorted by plan and not by arrival.
 */
#include "../support/course_world.h"
#include "../support/scripted_provider.h"
#include "course_builder.h"
#include "l10n/app_strings.h"
#include "state_over_backend.h"

#include <QPointer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Equal arguments give equal areas, description included. The tests use this to write down the
// expected pending lists.
PendingArea area(const QString &title, bool ownCourse = false)
{
    PendingArea a;
    a.title = title;
    a.description = u"Über "_s + title;
    a.ownCourse = ownCourse;
    return a;
}

// Folds id, title and group into one string, such as "n0|Licht 1|Licht", so a single list
// comparison covers order, numbering and grouping.
QStringList nodeTexts(const QList<ProjectNode> &nodes)
{
    QStringList out;
    for (const ProjectNode &n : nodes)
        out.append(n.id + u'|' + n.title + u'|' + n.group);
    return out;
}

} // namespace

// Building courses from a topic plan against a real morvik-backend whose AI provider answers
// each area after its own delay, so that chains finish out of order.
class TestCourseBuilder : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    // Declared last and so destroyed first, because it works on objects that belong to the
    // session's state.
    std::unique_ptr<CourseBuilder> m_builder;
    int m_counter = 0;

    // Valid only between init() and cleanup(), while a session exists.
    AppState *state() { return m_session->state.get(); }
    // Built anew on each call from the learner's current language, so expected texts follow that
    // language instead of assuming one.
    AppStrings strings() { return AppStrings(state()->learner()->language()); }

    void useWorld(const CourseWorld &world)
    {
        // The lambda holds its own copy of the world and stays valid after the test's local
        // variable is gone.
        m_provider.setResponder([world](const ProviderRequest &r) { return world.reply(r); });
    }

    /// The learner's courses as the backend holds them.
    QList<Project> stored()
    {
        // Reads the rows from the database rather than from the state's course list, so it shows
        // what was really saved.
        const QJsonArray rows =
            run(state()->db()->getItems(state()->learner()->id(), u"projects"_s));
        QList<Project> out;
        for (const QJsonValue &row : rows)
            out.append(Project::fromItem(row.toObject(), QDateTime::currentDateTime()));
        return out;
    }

    QList<ProviderRequest> requestsOf(CourseCall call)
    {
        // Keeps the order of the recorded requests, so first() is the earliest call of that kind.
        QList<ProviderRequest> out;
        for (const ProviderRequest &r : m_provider.requests()) {
            if (courseCallOf(r) == call)
                out.append(r);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        // Ten seconds lie far above the longest scripted delay of 300 ms, so a slow answer isn't
        // mistaken for a failed one.
        settings.insert(u"ai/timeout_seconds"_s, 10);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
    }

    // Every test starts with a learner of its own and no courses.
    void init()
    {
        m_provider.clear();
        // The old builder goes before the session is replaced, since it refers to objects inside
        // that session's state.
        m_builder.reset();
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        // A new address per test gives a learner without courses, although the backend keeps
        // running.
        QVERIFY(m_session->signUp(u"builder%1@example.org"_s.arg(++m_counter)));
        m_builder = std::make_unique<CourseBuilder>(*state()->courseAi(), *state()->courses(),
                                                    *state()->learner());
    }

    void cleanup()
    {
        // Same order as in init(): first the builder, then the state it refers to.
        m_builder.reset();
        m_session.reset();
    }

    void areasRunThreeAtATimeAndLandInPlanOrder_data()
    {
        QTest::addColumn<QString>("depth");
        // A complete area yields three nodes, two from the list and one added by verification. A
        // basic area yields just the two.
        QTest::newRow("complete: list and verification per area") << u"komplett"_s;
        QTest::newRow("basics: one short list per area") << u"basic"_s;
    }

    void areasRunThreeAtATimeAndLandInPlanOrder()
    {
        QFETCH(QString, depth);
        CourseWorld world;
        // In each batch the later areas answer first.
        const QStringList titles{u"Licht"_s, u"Blende"_s, u"Zeit"_s, u"Farbe"_s, u"Schnitt"_s};
        // Gives 240, 160 and 80 ms for the first three areas, then 240 and 160 ms for the last
        // two, so within a batch the later area is the faster one.
        for (int i = 0; i < titles.size(); ++i)
            world.delayMs[titles.at(i)] = (3 - i % 3) * 80;
        useWorld(world);

        CourseRequest request;
        request.subject = u"Fotografie"_s;
        request.title = u"Fotografie meistern"_s;
        request.kind = u"general"_s;
        request.depth = depth;
        request.learnerContext = u"Vorerfahrung des Nutzers: keine Vorerfahrung."_s;
        for (const QString &t : titles)
            request.areas.append(area(t));
        QStringList statuses;
        const CourseAi::ProgressFn onStatus = [&statuses](const QString &s) { statuses.append(s); };
        const CourseBuildResult result = run(m_builder->buildCourse(request, onStatus));

        const bool basic = depth == u"basic"_s;
        QStringList expected;
        int i = 0;
        for (const QString &t : titles) {
            // Numbering runs through the whole course: n0 to n14 for five complete areas, n0 to n9
            // for basics.
            for (const QString &suffix :
                 basic ? QStringList{u" 1"_s, u" 2"_s} : QStringList{u" 1"_s, u" 2"_s, u" +"_s})
                expected.append(u"n%1|"_s.arg(i++) + t + suffix + u'|' + t);
        }
        QCOMPARE(nodeTexts(result.project->nodes), expected);
        QCOMPARE(result.blocks, expected.size());
        QCOMPARE(result.groups, 5);
        QCOMPARE(result.rest, 0);

        const AppStrings s = strings();
        // One opening message, then one per batch: areas 1 to 3 of 5, and 4 to 5 of 5.
        QCOMPARE(statuses, (QStringList{
                               s.t(u"buildingCompletePlanStatus"_s),
                               s.t(u"buildingAreas"_s,
                                   {{u"from"_s, u"1"_s}, {u"to"_s, u"3"_s}, {u"total"_s, u"5"_s}}),
                               s.t(u"buildingAreas"_s,
                                   {{u"from"_s, u"4"_s}, {u"to"_s, u"5"_s}, {u"total"_s, u"5"_s}}),
                           }));

        const QList<ChainSpan> spans = chainSpans(m_provider.requests());
        QCOMPARE(spans.size(), 5);
        // Exactly 3 checks two things: the limit is kept, and the areas really do run in parallel.
        QCOMPARE(mostAtOnce(spans), 3);
        // The second batch starts only when the first has fully finished.
        for (const ChainSpan &later : spans.mid(3)) {
            for (const ChainSpan &earlier : spans.mid(0, 3))
                QVERIFY(later.from >= earlier.to);
        }
        // Verification is a second call per area and is left out for basics. No plan call is
        // expected, because none of these areas becomes a sub-course.
        QCOMPARE(requestsOf(CourseCall::verify).size(), basic ? 0 : 5);
        QVERIFY(requestsOf(CourseCall::plan).isEmpty());
        for (const ProviderRequest &r : requestsOf(CourseCall::blocks)) {
            QCOMPARE(taskLine(r, u"Thema"_s), u"Fotografie"_s);
            // This word occurs in the system prompt for basics only, so it tells which of the two
            // prompts was used. The learner's context has to be in both.
            QCOMPARE(r.system().contains(u"WICHTIGSTEN"_s), basic);
            QVERIFY(r.system().contains(request.learnerContext));
        }

        // Stored as built, first in the list, and its title first in the recent topics.
        const QList<Project> kept = stored();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().id, result.project->id);
        QCOMPARE(kept.first().nodes, result.project->nodes);
        QCOMPARE(kept.first().buildDepth, depth);
        QCOMPARE(kept.first().setupContext, request.learnerContext);
        // Both sides are shared pointers, so this demands the very same object in the course list
        // and not an equal copy.
        QCOMPARE(state()->courses()->projects().first(), result.project);
        QCOMPARE(state()->learner()->profile()->recentTopics().value(0), u"Fotografie meistern"_s);
    }

    void subCoursesKeepUpToNineChainsInFlight()
    {
        CourseWorld world;
        const QStringList big{u"C++"_s, u"Blueprints"_s, u"Materialien"_s};
        for (const QString &b : big) {
            // Each large area is planned as three sub-areas whose delays fall from 240 to 80 ms,
            // so they finish in reverse order.
            world.areas[b] = {b + u" a"_s, b + u" b"_s, b + u" c"_s};
            world.kinds[b] = u"coding"_s;
            world.delayMs[b + u" a"_s] = 240;
            world.delayMs[b + u" b"_s] = 160;
            world.delayMs[b + u" c"_s] = 80;
        }
        useWorld(world);

        CourseRequest request;
        request.subject = u"Unreal Engine 5"_s;
        request.kind = u"program"_s;
        for (const QString &b : big)
            request.areas.append(area(b, true));
        request.areas.append(area(u"Export"_s));
        const CourseAi::ProgressFn quiet;
        const CourseBuildResult result = run(m_builder->buildCourse(request, quiet));

        QStringList expected;
        int i = 0;
        for (const QString &b : big) {
            for (const QString &sub : {b + u" a"_s, b + u" b"_s, b + u" c"_s}) {
                // Sub-course nodes are grouped as area and sub-area, for example "n0|C++ a 1|C++ ·
                // C++ a". Nine chains of three fill n0 to n26, so Export starts at n27.
                for (const QString &suffix : {u" 1"_s, u" 2"_s, u" +"_s})
                    expected.append(u"n%1|"_s.arg(i++) + sub + suffix + u'|' + b + u" · "_s + sub);
            }
        }
        for (const QString &suffix : {u" 1"_s, u" 2"_s, u" +"_s})
            expected.append(u"n%1|Export"_s.arg(i++) + suffix + u"|Export"_s);
        QCOMPARE(nodeTexts(result.project->nodes), expected);
        // The empty title falls back to "{subject} lernen".
        QCOMPARE(result.project->title,
                 strings().t(u"learnSubjectTitle"_s, {{u"subject"_s, u"Unreal Engine 5"_s}}));

        const QList<ChainSpan> spans = chainSpans(m_provider.requests());
        QList<ChainSpan> subChains;
        for (const ChainSpan &s : spans) {
            // Chains of a sub-course carry its title as their topic, ordinary areas the subject of
            // the whole course. This filter therefore drops the Export chain.
            if (s.topic != request.subject)
                subChains.append(s);
        }
        QCOMPARE(subChains.size(), 9);
        for (const QString &b : big) {
            QList<ChainSpan> own;
            for (const ChainSpan &s : subChains) {
                if (s.topic == b)
                    own.append(s);
            }
            QCOMPARE(own.size(), 3);
            // The limit of three applies inside each sub-course as well, and three times three
            // gives the overall bound of nine.
            QVERIFY(mostAtOnce(own) <= 3);
        }
        // The three sub-courses run side by side, never more than nine chains together.
        const int together = mostAtOnce(spans);
        // The exact peak depends on timing, so a range is checked: more than three proves that
        // sub-courses overlap.
        QVERIFY2(together > 3 && together <= 9, qPrintable(QString::number(together)));
    }

    void stepByStepKeepsTheRestPending()
    {
        CourseWorld world;
        // Each area covers one case: many blocks, a failing call, an own course with two blocks,
        // and an answer with no block.
        world.blockCount[u"Grundlagen"_s] = 12;
        world.blockCount[u"Shader"_s] = 2;
        world.blockCount[u"Leer"_s] = 0;
        world.failing.insert(u"Kaputt"_s);
        world.verifyAddsOne = false;
        useWorld(world);

        CourseRequest request;
        request.subject = u"Blender"_s;
        request.title = u"Blender"_s;
        request.kind = u"program"_s;
        request.depth = u"basic"_s;
        request.learnerContext = u"Der Nutzer hat Blender bereits installiert/geöffnet."_s;
        request.areas = {area(u"Grundlagen"_s), area(u"Kaputt"_s), area(u"Shader"_s, true),
                         area(u"Leer"_s)};
        // Builds just the first area now and keeps the other three as pending.
        request.allNow = false;

        // The build deletes itself when done, so a QPointer is used, which turns null at that
        // moment and is checked further down.
        QPointer<CourseBuild> build = m_builder->start(request);
        QSignalSpy finished(build.data(), &CourseBuild::finished);
        QVERIFY(finished.wait(20000));
        QVERIFY(build->result());
        // Copied out of the build, because the original disappears along with it.
        const CourseBuildResult result = *build->result();
        QCOMPARE(result.blocks, 12);
        QCOMPARE(result.groups, 1);
        QCOMPARE(result.rest, 3);
        QCOMPARE(build->notice(),
                 strings().t(u"planPartial"_s,
                             {{u"blocks"_s, u"12"_s}, {u"groups"_s, u"1"_s}, {u"rest"_s, u"3"_s}}));
        // Only the first area was asked for.
        QCOMPARE(m_provider.requests().size(), 1);
        // The builder changes this object in place, so the checks below see each later step
        // through the same pointer.
        std::shared_ptr<Project> project = result.project;
        QCOMPARE(project->pendingAreas,
                 (QList<PendingArea>{area(u"Kaputt"_s), area(u"Shader"_s, true), area(u"Leer"_s)}));
        QCOMPARE(stored().first().pendingAreas, project->pendingAreas);
        QTRY_VERIFY(!build); // it cleans up after itself

        // A failing area stays pending and changes nothing.
        const QList<ProjectNode> before = project->nodes;
        // A failure is reported as 0, not thrown, and the area keeps its place at the head of the
        // list for another try.
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 0);
        QCOMPARE(project->nodes, before);
        QCOMPARE(project->pendingAreas.size(), 3);
        QCOMPARE(stored().first().pendingAreas.size(), 3);

        // Once it works, numbering continues after the twelve nodes; the rest keeps its order.
        world.failing.clear();
        world.blockCount[u"Kaputt"_s] = 2;
        // The responder still holds the old copy of the world, so the changes count only once it
        // is installed again.
        useWorld(world);
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 2);
        QCOMPARE(nodeTexts(project->nodes.mid(12)),
                 (QStringList{u"n12|Kaputt 1|Kaputt"_s, u"n13|Kaputt 2|Kaputt"_s}));
        QCOMPARE(project->pendingAreas,
                 (QList<PendingArea>{area(u"Shader"_s, true), area(u"Leer"_s)}));
        QCOMPARE(stored().first().nodes, project->nodes);

        // The own-course area is still built as basics: one short list, no sub-course.
        m_provider.clear();
        useWorld(world);
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 2);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(courseCallOf(m_provider.requests().first()), CourseCall::blocks);
        // The two Shader nodes are n14 and n15.
        QCOMPARE(project->nodes.last().id, u"n15"_s);

        // No usable block: the area is gone all the same, and 0 says so.
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 0);
        QVERIFY(project->pendingAreas.isEmpty());
        QCOMPARE(project->nodes.size(), 16);
        QVERIFY(stored().first().pendingAreas.isEmpty());
        // With nothing pending the answer is 0 too. The return value alone can't tell a failure,
        // an empty area and an empty list apart; pendingAreas can.
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 0);
    }

    void oneAreaBuildAtATimePerCourse()
    {
        CourseWorld world;
        // Keeps the first build running while the second call is made.
        world.delayMs[u"Zwei"_s] = 300;
        useWorld(world);
        Project::Fresh parts;
        parts.kind = u"general"_s;
        parts.title = u"Kurs"_s;
        parts.buildDepth = u"basic"_s;
        // The project starts with no nodes and two pending areas, so what gets built comes from
        // the calls below.
        parts.pendingAreas = {area(u"Zwei"_s), area(u"Drei"_s)};
        std::shared_ptr<Project> project = run(m_builder->createProjectFromPlan(parts));

        // The work starts with the call and not when it is awaited, which is why the project
        // already counts as building on the next line.
        auto first = m_builder->buildNextPendingArea(project);
        QVERIFY(m_builder->isBuildingPending(project.get()));
        // A second press while the first runs must not build the same area twice.
        QCOMPARE(run(m_builder->buildNextPendingArea(project)), 0);
        // Moved, because run() takes over the pending task. The first call delivers its two
        // blocks, unaffected by the refused second one.
        QCOMPARE(run(std::move(first)), 2);
        QVERIFY(!m_builder->isBuildingPending(project.get()));
        QCOMPARE(project->pendingAreas, QList<PendingArea>{area(u"Drei"_s)});
        // One list request in total: the second press sent nothing, neither for the same area nor
        // for the next.
        QCOMPARE(requestsOf(CourseCall::blocks).size(), 1);
    }

    void basicsSkipSubCoursesAndVerification_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ownCourse");

        // Two separate reasons for a sub-course, the language kind and the own-course flag, which
        // the basic depth must both override.
        QTest::newRow("language levels") << u"language"_s << false;
        QTest::newRow("own-course areas") << u"general"_s << true;
    }

    void basicsSkipSubCoursesAndVerification()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ownCourse);
        CourseWorld world;
        // A plan is ready under both possible names, with and without the subject. If a sub-course
        // were built by mistake, its "Alphabet" group would show in the nodes.
        world.areas[u"Koptisch A1 – Anfänger"_s] = {u"Alphabet"_s};
        world.areas[u"A1 – Anfänger"_s] = {u"Alphabet"_s};
        useWorld(world);
        CourseRequest request;
        request.subject = u"Koptisch"_s;
        request.kind = kind;
        request.depth = u"basic"_s;
        request.areas = {area(u"A1 – Anfänger"_s, ownCourse),
                         area(u"A2 – Grundlagen"_s, ownCourse)};
        const CourseAi::ProgressFn quiet;
        const CourseBuildResult result = run(m_builder->buildCourse(request, quiet));

        QCOMPARE(nodeTexts(result.project->nodes),
                 (QStringList{u"n0|A1 – Anfänger 1|A1 – Anfänger"_s,
                              u"n1|A1 – Anfänger 2|A1 – Anfänger"_s,
                              u"n2|A2 – Grundlagen 1|A2 – Grundlagen"_s,
                              u"n3|A2 – Grundlagen 2|A2 – Grundlagen"_s}));
        QVERIFY(requestsOf(CourseCall::plan).isEmpty());
        QVERIFY(requestsOf(CourseCall::verify).isEmpty());
        const QList<ProviderRequest> lists = requestsOf(CourseCall::blocks);
        QCOMPARE(lists.size(), 2);
        for (const ProviderRequest &r : lists) {
            // The topic stays the subject of the whole course; a sub-course would have sent its
            // own title here.
            QCOMPARE(taskLine(r, u"Thema"_s), u"Koptisch"_s);
            QVERIFY(r.system().contains(u"WICHTIGSTEN"_s));
            // The level instruction goes with the language kind even when no sub-course is made.
            QCOMPARE(r.system().contains(u"NIVEAUSTUFE"_s), kind == u"language"_s);
        }
    }

    void languageLevelsBecomeSubCourses()
    {
        CourseWorld world;
        world.areas[u"Koptisch A1 – Anfänger"_s] = {u"Alphabet"_s, u"Zahlen"_s};
        world.kinds[u"Koptisch A1 – Anfänger"_s] = u"language"_s;
        useWorld(world);
        CourseRequest request;
        request.subject = u"Koptisch"_s;
        request.kind = u"language"_s;
        // The own-course flag is not set: the language kind alone turns the level into a
        // sub-course when the depth isn't basic.
        request.areas = {area(u"A1 – Anfänger"_s)};
        const CourseAi::ProgressFn quiet;
        const CourseBuildResult result = run(m_builder->buildCourse(request, quiet));
        // The plan is requested for subject and level together, because "A1 – Anfänger" alone
        // wouldn't name the language. The groups below use the level without the subject.
        QCOMPARE(requestsOf(CourseCall::plan).first().user(), u"Thema: Koptisch A1 – Anfänger"_s);
        QCOMPARE(result.project->nodes.first().group, u"A1 – Anfänger · Alphabet"_s);
        QCOMPARE(result.project->nodes.last().group, u"A1 – Anfänger · Zahlen"_s);
        // Two sub-areas with two listed blocks and one verified block each make 6.
        QCOMPARE(result.project->nodes.size(), 6);
    }

    void theBuildOutlivesItsPage()
    {
        CourseWorld world;
        // Holds the build open long enough for the page to disappear in the middle of it.
        world.delayMs[u"Licht"_s] = 300;
        useWorld(world);
        CourseRequest request;
        request.subject = u"Fotografie"_s;
        request.kind = u"general"_s;
        request.depth = u"basic"_s;
        request.areas = {area(u"Licht"_s), area(u"Farbe"_s)};

        // A page follows the build and goes away while it runs.
        auto page = std::make_unique<QObject>();
        bool pageTold = false;
        CourseBuild *build = m_builder->start(request);
        // The page is the context object, so destroying it cuts the connection and the lambda can
        // no longer run.
        connect(build, &CourseBuild::finished, page.get(), [&pageTold] { pageTold = true; });
        // Waits for the first request, so that the page is dropped during the build and not before
        // it.
        QTRY_VERIFY(!m_provider.requests().isEmpty());
        page.reset();

        // Waits on the course list and not on the build pointer, which dangles once the build has
        // deleted itself.
        QTRY_COMPARE_WITH_TIMEOUT(state()->courses()->count(), 1, 20000);
        QVERIFY(!pageTold);
        const QList<Project> kept = stored();
        QCOMPARE(kept.size(), 1);
        // Two areas of two basic blocks each: the area still being answered when the page went
        // away is included.
        QCOMPARE(kept.first().nodes.size(), 4);
        QCOMPARE(kept.first().title,
                 strings().t(u"learnSubjectTitle"_s, {{u"subject"_s, u"Fotografie"_s}}));
    }

    void noBlockAtAllStoresNothing()
    {
        CourseWorld world;
        // Both areas fail, so no node is left to build a course from. A single failing area
        // doesn't lead to this error.
        world.failing = {u"Licht"_s, u"Farbe"_s};
        useWorld(world);
        CourseRequest request;
        request.subject = u"Fotografie"_s;
        request.kind = u"general"_s;
        request.areas = {area(u"Licht"_s), area(u"Farbe"_s)};
        QPointer<CourseBuild> build = m_builder->start(request);
        QSignalSpy failed(build.data(), &CourseBuild::failed);
        QVERIFY(failed.wait(20000));
        // The signal carries the text for the learner in the learner's own language.
        QCOMPARE(failed.first().first().toString(), strings().t(u"emptyPlanExceptionMsg"_s));
        QVERIFY(!build->result());
        // Checked in memory and in the backend, as an empty course must appear in neither.
        QCOMPARE(state()->courses()->count(), 0);
        QVERIFY(stored().isEmpty());
    }
};

// An application without GUI is enough, but its event loop is needed for the requests, timers and
// signals the tests wait on.
QTEST_GUILESS_MAIN(TestCourseBuilder)
#include "tst_course_builder.moc"
