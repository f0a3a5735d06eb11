/*
 * Follows a generated lesson from a course block or a free topic through the controllers, the
 * backend and the store. A ScriptedProvider answers as the AI, a Backend runs against its address,
 * and a signed-in StateOverBackend sits on top; the tests share these, one learner and one course.
 * Each test picks a responder and hands the controllers their parts from the state, and most then
 * start a build, wait for its outcome and read the recorded requests or saved rows. Saved rows
 * stay from test to test, so new records are counted from a baseline.
 */
#include "learn_anything_controller.h"
#include "lesson_samples.h"
#include "lesson_task_controller.h"
#include "state_over_backend.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Lesson prompts are known by the start of their user message, so other requests to the same
// provider do not enter the count.
bool isLessonRequest(const ProviderRequest &r)
{
    return r.user().startsWith(u"Thema: "_s);
}

int lessonRequests(const ScriptedProvider &provider)
{
    const QList<ProviderRequest> requests = provider.requests();
    return int(std::count_if(requests.begin(), requests.end(), isLessonRequest));
}

} // namespace

// The block task and the learn-anything page against a real morvik-backend whose scripted AI
// writes the lessons: what the lesson is asked for, when a block counts as done, and what the
// learn-anything page notes for each lesson it shows.
class TestLessons : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order: the session goes before the backend it was built on,
    // and the provider goes last.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    QString m_projectId;

    // Borrowed from m_session, so it may be called only after initTestCase has created the
    // session.
    AppState *state() { return m_session->state.get(); }

    void writeLessons() { m_provider.setResponder(&LessonSamples::lessonReply); }
    void failLessons()
    {
        m_provider.setResponder(
            [](const ProviderRequest &) { return ScriptedProvider::error(500, u"down"_s); });
    }

    // A course of four blocks, the first done, the second with a goal.
    QString storeCourse()
    {
        Project::Fresh course;
        course.kind = u"general"_s;
        course.title = u"Fotografie lernen"_s;
        course.topic = u"Fotografie"_s;
        const QStringList titles{u"Was eine Kamera tut"_s, u"Blende"_s, u"Belichtungszeit"_s,
                                 u"ISO"_s};
        // Ids follow the position, so "n1" to "n3" in the tests are "Blende", "Belichtungszeit"
        // and "ISO". Node 0 starts out done and supplies the title learned before.
        for (int i = 0; i < titles.size(); ++i) {
            ProjectNode node;
            node.id = ProjectNode::idFor(i);
            node.title = titles.at(i);
            node.goal = i == 1 ? u"Licht dosieren"_s : QString();
            node.done = i == 0;
            course.nodes.append(node);
        }
        return run(state()->courses()->add(Project::fresh(course, QDateTime::currentDateTime())))
            ->id;
    }

    // Looks at the course list in memory, not at the store. An unknown project or node gives false
    // too.
    bool nodeDone(const QString &nodeId)
    {
        for (const auto &project : state()->courses()->projects()) {
            if (project->id != m_projectId)
                continue;
            for (const ProjectNode &node : std::as_const(project->nodes)) {
                if (node.id == nodeId)
                    return node.done;
            }
        }
        return false;
    }

    QJsonArray subjects()
    {
        return run(state()->db()->getItems(state()->learner()->id(), u"subjects"_s));
    }

private slots:
    // The order matters: the provider must listen before its address goes into the backend's
    // settings, the backend must run before the session is built on it, and the learner must be
    // signed up before profile and course are saved.
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        m_backend = std::make_unique<Backend>(providerBackendSettings(m_provider.baseUrl()));
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"lessons@example.org"_s));
        LearnerState::ProfileUpdate german;
        german.language = u"de"_s;
        run(state()->learner()->updateProfile(german));
        m_projectId = storeCourse();
    }

    // Qt Test runs this before each test function and each data row, so the request counts start
    // at zero.
    void init() { m_provider.clear(); }

    // The block's lesson is asked for with its title and goal and the titles learned before;
    // leaving the player marks the block done, in the store too.
    void leavingThePlayerFinishesTheBlock_data()
    {
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("topic");
        // Title and goal are joined by a dash; a block without a goal is asked for by its title
        // alone. Each row takes its own block, because a finished one stays done.
        QTest::newRow("with goal") << u"n1"_s << false << u"Blende – Licht dosieren"_s;
        QTest::newRow("compact") << u"n2"_s << true << u"Belichtungszeit"_s;
    }
    void leavingThePlayerFinishesTheBlock()
    {
        QFETCH(QString, nodeId);
        QFETCH(bool, compact);
        QFETCH(QString, topic);
        writeLessons();
        NodeTaskController task;
        giveParts(task, *state());
        task.setProjectId(m_projectId);
        task.setNodeId(nodeId);
        task.setCompact(compact);
        LessonTaskController lesson;
        giveParts(lesson, *state());
        lesson.setTask(&task);
        QCOMPARE(lesson.topic(), topic);
        QSignalSpy player(&lesson, &LessonTaskController::playerRequested);
        QSignalSpy finished(&task, &NodeTaskController::finished);

        lesson.start();
        QTRY_COMPARE_WITH_TIMEOUT(player.size(), 1, 20000);
        QCOMPARE(lesson.state(), LessonTaskController::State::playing);
        QCOMPARE(player.at(0).at(1).toString(), topic);
        const Lesson shown = player.at(0).at(0).value<LessonValue>().lesson();
        QCOMPARE(shown.title, topic);
        // Six in the compact row as well: the scripted reply does not follow the prompt, and the
        // effect of compact is checked in the system text below.
        QCOMPARE(shown.screens.size(), 6);

        const QList<ProviderRequest> asked = m_provider.requests();
        QCOMPARE(lessonRequests(m_provider), 1);
        QVERIFY(asked.constFirst().user().startsWith(u"Thema: "_s + topic));
        QVERIFY(asked.constFirst().user().contains(u"Was eine Kamera tut"_s));
        QCOMPARE(asked.constFirst().system().contains(u"GENAU 3 Bildschirme"_s), compact);
        QVERIFY(!nodeDone(nodeId));

        // A second start does not build again.
        lesson.start();
        // Gives a second request time to arrive; counting at once could miss it.
        QTest::qWait(50);
        QCOMPARE(lessonRequests(m_provider), 1);

        lesson.playerClosed();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(nodeDone(nodeId));
        const QJsonArray stored =
            run(state()->db()->getItems(state()->learner()->id(), u"projects"_s));
        // Starts as false, so a project row or node that is missing from the store fails the test
        // as well.
        bool storedDone = false;
        for (const QJsonValue &row : stored) {
            const QJsonObject data = row.toObject().value(u"data"_s).toObject();
            for (const QJsonValue &node : data.value(u"nodes"_s).toArray()) {
                if (node.toObject().value(u"id"_s).toString() == nodeId)
                    storedDone = node.toObject().value(u"done"_s).toBool();
            }
        }
        QVERIFY(storedDone);
    }

    // A lesson that cannot be built shows the failure and leaves the block open.
    void aFailedBuildLeavesTheBlockOpen()
    {
        failLessons();
        NodeTaskController task;
        giveParts(task, *state());
        task.setProjectId(m_projectId);
        task.setNodeId(u"n3"_s);
        LessonTaskController lesson;
        giveParts(lesson, *state());
        lesson.setTask(&task);
        QSignalSpy player(&lesson, &LessonTaskController::playerRequested);
        lesson.start();
        QTRY_VERIFY_WITH_TIMEOUT(lesson.failed(), 20000);
        QCOMPARE(player.size(), 0);
        // No player was opened, so this call must not count as finishing the block.
        lesson.playerClosed();
        QTest::qWait(100);
        QVERIFY(!nodeDone(u"n3"_s));
    }

    // Without a signed-in learner the task only waits.
    void withoutALearnerNothingHappens()
    {
        writeLessons();
        NodeTaskController task;
        giveParts(task, *state());
        task.setProjectId(m_projectId);
        task.setNodeId(u"n3"_s);
        // This learner is never signed in. It has to be set after giveParts, so that it is the one
        // in effect at start, and it is declared before lesson so that it outlives the controller
        // that is given its address.
        LearnerState nobody(*state()->db(), *state()->courses());
        LessonTaskController lesson;
        giveParts(lesson, *state());
        lesson.setLearner(&nobody);
        lesson.setTask(&task);
        lesson.start();
        QTest::qWait(200);
        // The start is accepted and the state is already building, yet no request goes out.
        QCOMPARE(lesson.state(), LessonTaskController::State::building);
        QCOMPARE(m_provider.requests().size(), 0);
    }

    // Enter on an empty or blank topic does nothing.
    void anEmptyTopicDoesNothing()
    {
        writeLessons();
        LearnAnythingController page;
        giveParts(page, *state());
        for (const QString &topic : {u""_s, u"  \n "_s}) {
            page.setTopic(topic);
            page.generate();
            QVERIFY(!page.busy());
        }
        // The checks in the loop cover the moment right after generate; this wait also rules out a
        // build that begins late.
        QTest::qWait(100);
        QVERIFY(!page.hasLesson());
        QCOMPARE(m_provider.requests().size(), 0);
    }

    // A lesson is shown with its plan, noted as a recent topic and as a "subjects" record; the
    // same topic again comes from the cache, without an AI call, and is noted again.
    void aLessonIsShownAndNoted()
    {
        writeLessons();
        // Other tests may have left records for the same learner, so the new ones are counted from
        // here.
        const qsizetype before = subjects().size();
        LearnAnythingController page;
        giveParts(page, *state());
        page.setTopic(u"  Die Rosetta-Steine  "_s);
        QCOMPARE(page.assistantContext(), u"Die Rosetta-Steine"_s);
        page.generate();
        // Busy has to be set within generate itself; otherwise the wait on the next line would end
        // before the build has begun.
        QVERIFY(page.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), 20000);
        QVERIFY(page.hasLesson());
        QCOMPARE(page.lessonTitle(), u"Die Rosetta-Steine"_s);
        QCOMPARE(page.screensLabel(), u"6 Screens · dein Plan"_s);
        QCOMPARE(page.center(), u"Blende"_s);
        QCOMPARE(page.branches().size(), 3);
        QCOMPARE(lessonRequests(m_provider), 1);
        // A full lesson without covered titles.
        QCOMPARE(m_provider.requests().constFirst().user(), u"Thema: Die Rosetta-Steine"_s);
        QCOMPARE(state()->learner()->profile()->recentTopics().value(0), u"Die Rosetta-Steine"_s);
        QTRY_COMPARE(subjects().size(), before + 1);

        // A fresh controller holds no lesson of its own, so a request count that stays at 1 shows
        // that the cache lies outside the page.
        LearnAnythingController again;
        giveParts(again, *state());
        again.setTopic(u"Die Rosetta-Steine"_s);
        again.generate();
        QTRY_VERIFY_WITH_TIMEOUT(!again.busy(), 20000);
        QVERIFY(again.hasLesson());
        QCOMPARE(lessonRequests(m_provider), 1);
        const QJsonArray records = subjects();
        QCOMPARE(records.size(), before + 2);
        // Checks both new rows, from index before on. The parentheses around the QJsonObject keep
        // the commas in its braces from splitting the macro's arguments.
        for (qsizetype i = before; i < records.size(); ++i)
            QCOMPARE(records.at(i).toObject().value(u"data"_s).toObject(),
                     (QJsonObject{{u"topic"_s, u"Die Rosetta-Steine"_s},
                                  {u"title"_s, u"Die Rosetta-Steine"_s}}));

        QSignalSpy player(&again, &LearnAnythingController::playerRequested);
        again.setTopic(u" Die Rosetta-Steine "_s);
        // Passes on the lesson already built. The signal is sent within the call, so it is counted
        // without waiting, and the spaces around the topic do not reach the player.
        again.startLesson();
        QCOMPARE(player.size(), 1);
        QCOMPARE(player.at(0).at(1).toString(), u"Die Rosetta-Steine"_s);
        QCOMPARE(player.at(0).at(0).value<LessonValue>().lesson().title, u"Die Rosetta-Steine"_s);
    }

    // A failed build goes to the shared AI error display; the page is usable again and
    // nothing is noted.
    void aFailedBuildShowsTheAiError()
    {
        failLessons();
        const qsizetype before = subjects().size();
        LearnAnythingController page;
        giveParts(page, *state());
        QSignalSpy notices(state()->notices(), &Notices::notice);
        page.setTopic(u"Quantenphysik"_s);
        page.generate();
        QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), 20000);
        QVERIFY(!page.hasLesson());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), state()->texts()->t(u"errorGeneric"_s));
        QCOMPARE(subjects().size(), before);
        // On an empty list value(0) gives an empty string, so this check holds with or without
        // earlier topics.
        QVERIFY(state()->learner()->profile()->recentTopics().value(0) != u"Quantenphysik"_s);
    }
};

QTEST_MAIN(TestLessons)
#include "tst_lessons.moc"
