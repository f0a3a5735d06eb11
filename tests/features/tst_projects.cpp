/*
 * Drives the page controllers without any QML: a test stores courses, calls a controller as a page
 * would, then checks its properties, its row models and the openPage signals it sends. One backend
 * serves the whole run, while newLearner() swaps in a new signed-up session, and the helpers at
 * the top build predictable courses and pictures. Provider replies are queued before the action
 * that uses them, and the recorded requests are counted afterwards to show that nothing extra was
 * sent. The calls wrapped in run() are finished before the next check, whereas plain calls such as
 * send() or buildNextArea() return early and are followed by QTRY checks. Many expected texts are
 * German, so those tests set the learner's language to "de" first.
 */
#include "../support/model_journal.h"
#include "../support/scripted_provider.h"
#include "composer_images.h"
#include "node_task_controller.h"
#include "project_page_controller.h"
#include "projects_controller.h"
#include "routes.h"
#include "state_over_backend.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Compared as whole strings with the first argument of openPage, so moving or renaming a setup
// page means changing these too.
const QString kCourseSetup = u"qrc:/Morvik/CourseSetup/ProgramSetupPage.qml"_s;
const QString kBuildSetup = u"qrc:/Morvik/CourseSetup/BuildSetupPage.qml"_s;

// The id counts from zero but title and goal count from one: i = 2 gives id "n2", "Block 3" and
// "Ziel 3". The tests below rely on that offset.
ProjectNode nodeOf(int i, const QString &group = {}, bool done = false)
{
    ProjectNode node;
    node.id = ProjectNode::idFor(i);
    node.title = u"Block %1"_s.arg(i + 1);
    node.goal = u"Ziel %1"_s.arg(i + 1);
    node.group = group;
    node.done = done;
    return node;
}

// A course of `count` blocks, the first `done` of them finished.
Project::Fresh courseOf(const QString &kind, int count, int done, const QStringList &groups = {})
{
    // Blocks take their folders from `groups` in turn: with {Licht, Technik} and five blocks, 0, 2
    // and 4 land in Licht, 1 and 3 in Technik. An empty list means no folder, and it has to be
    // checked first because the modulo would otherwise divide by zero.
    Project::Fresh parts;
    parts.kind = kind;
    parts.title = u"Kurs %1"_s.arg(kind);
    parts.topic = u"Thema %1"_s.arg(kind);
    for (int i = 0; i < count; ++i)
        parts.nodes.append(
            nodeOf(i, groups.isEmpty() ? QString() : groups.at(i % groups.size()), i < done));
    return parts;
}

// A picture file of the given size, in a noisy pattern so it does not compress to nothing.
QString pictureFile(const QTemporaryDir &dir, const QString &name, int width, int height)
{
    // RGB32 stores one 32-bit value per pixel, which is what lets a scan line be written as an
    // array of QRgb. The pattern depends only on x and y, so the same size gives the same picture
    // on each run.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y * 3) % 256, (x ^ y) % 256, (x * y) % 256);
    }
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Shortens a model to the first two letters of each row's kind, so a whole layout fits in one
// comparison: "ce gr no" is a centre row, a folder heading and a block.
QString rowsKinds(const RowListModel &rows)
{
    QStringList kinds;
    for (const QVariantMap &row : rows.rows())
        kinds.append(row.value(u"kind"_s).toString().left(2));
    return kinds.join(u' ');
}

} // namespace

// The projects page, the project page and the block task page against a real morvik-backend
// whose AI provider is the scripted stand-in.
class TestProjects : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Started once in initTestCase() and shared by the sessions. Members are destroyed in reverse
    // order, so the session declared below goes before the backend it talks to, and the provider
    // goes last.
    std::unique_ptr<Backend> m_backend;
    // Replaced by newLearner(), so pointers taken from an earlier state() must not be kept across
    // that call.
    std::unique_ptr<StateOverBackend> m_session;
    QTemporaryDir m_dir;
    // Counts the sign-ups of the whole run. It keeps the addresses distinct on the shared backend
    // and tells the data-driven tests whether a learner exists yet.
    int m_learners = 0;

    // Needs a session: newLearner() must have run before the first call.
    AppState *state() { return m_session->state.get(); }

    // A fresh learner, so that each test sees only its own courses.
    void newLearner(const QString &name = u"Lena"_s)
    {
        // The new session is built before the assignment destroys the old one. Controllers are
        // locals of their test, so none from an earlier test still points into the old state.
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"projects%1@example.org"_s.arg(++m_learners)));
        if (!name.isEmpty())
            run(state()->learner()->updateProfile({.name = name}));
        run(state()->courses()->load());
    }

    // The returned pointer is the live course, not a snapshot. Tests change blocks through it and
    // then save, and they see blocks that a controller has added to it.
    std::shared_ptr<Project> store(const Project::Fresh &parts)
    {
        return run(state()->courses()->add(Project::fresh(parts, QDateTime::currentDateTime())));
    }

private slots:
    void initTestCase()
    {
        // This test links the course pages alone.
        Routes::leaveOut(Routes::LessonTask);
        // The provider must be listening before its base URL is read, because that URL goes into
        // the settings the backend is started with.
        QVERIFY(m_provider.listen());
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
    }

    // Qt Test calls this before each test function and each data row, so left-over replies and
    // recorded requests cannot upset the next request count.
    void init() { m_provider.clear(); }

    // The projects page.

    void aRequestOpensItsSetupPage_data()
    {
        // A null `answer` stands for a provider failure, `page` is the setup page expected to
        // open, and `topic` is what that page should be given.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("topic");
        const QString text = u"ich will blender lernen"_s;
        // With a usable subject in the answer, the topic is that subject and not the words typed.
        QTest::newRow("learn") << uR"({"mode":"learn","subject":"Blender – Grundlagen"})"_s
                               << kCourseSetup << u"Blender – Grundlagen"_s;
        // The subject has spaces around it and the expected topic has none, so the controller has
        // to trim what the provider sends.
        QTest::newRow("build") << uR"({"mode":"build","subject":" Ein Jump'n'Run "})"_s
                               << kBuildSetup << u"Ein Jump'n'Run"_s;
        // The exam module is not part of this app yet: practising is learning the topic.
        QTest::newRow("Practice") << uR"({"mode":"Practice","subject":"Biologie – Zellatmung"})"_s
                                  << kCourseSetup << u"Biologie – Zellatmung"_s;
        // An unknown mode falls back to the course setup page, and an empty subject falls back to
        // the learner's own words.
        QTest::newRow("quiz is learn")
            << uR"({"mode":"quiz","subject":""})"_s << kCourseSetup << text;
        // An answer that is not JSON must not block the learner: the outcome is the same as for an
        // unknown mode.
        QTest::newRow("prose") << u"Du willst wohl lernen."_s << kCourseSetup << text;
        // QString() is null, not just empty, and the test turns it into an error 500 instead of a
        // chat reply. The course setup page still opens with the typed text.
        QTest::newRow("provider down") << QString() << kCourseSetup << text;
    }
    void aRequestOpensItsSetupPage()
    {
        QFETCH(QString, answer);
        QFETCH(QString, page);
        QFETCH(QString, topic);
        newLearner();
        ProjectsController projects;
        giveParts(projects, *state());
        QSignalSpy opened(&projects, &ProjectsController::openPage);
        m_provider.enqueue(answer.isNull() ? ScriptedProvider::error(500, u"down"_s)
                                           : ScriptedProvider::chat(answer));
        // Spaces and a line break surround the words so that trimming is tested too: the request
        // recorded by the provider must hold the bare sentence.
        projects.setRequestText(u"  ich will blender lernen \n"_s);
        QVERIFY(projects.canSend());
        run(projects.sendAsync());

        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), page);
        const QVariantMap properties = opened.at(0).at(1).toMap();
        QCOMPARE(properties.value(u"topic"_s).toString(), topic);
        QCOMPARE(properties.value(u"context"_s).toString(), QString());
        // One request for each row, including the one that fails, so an error does not lead to a
        // second try.
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(m_provider.requests().at(0).user(), u"ich will blender lernen"_s);
        // Handed over: the box is empty and ready again.
        QCOMPARE(projects.requestText(), QString());
        QVERIFY(!projects.busy());
        QVERIFY(!projects.canSend());
    }

    // Without words, a send takes two provider calls: the first reads topic and context from the
    // picture, the second sorts that topic as if it had been typed. The replies are queued in that
    // order.
    void aPhotoAloneBecomesTheRequest()
    {
        newLearner();
        ProjectsController projects;
        giveParts(projects, *state());
        QSignalSpy opened(&projects, &ProjectsController::openPage);
        QSignalSpy notices(state()->notices(), &Notices::notice);
        run(projects.images()->addAsync(
            {QUrl::fromLocalFile(pictureFile(m_dir, u"sheet.png"_s, 640, 480))}));
        QCOMPARE(projects.images()->count(), 1);
        QCOMPARE(projects.statusLine(), u"1 image(s) attached"_s);
        QVERIFY(projects.canSend());

        m_provider.enqueue(ScriptedProvider::chat(
            uR"({"topic":"Photosynthese","context":"Ein Arbeitsblatt zur Photosynthese"})"_s));
        // The empty subject here makes the topic fall back to the text that was sorted, which is
        // the "Photosynthese" read from the picture.
        m_provider.enqueue(ScriptedProvider::chat(uR"({"mode":"learn","subject":""})"_s));
        run(projects.sendAsync());
        QCOMPARE(opened.size(), 1);
        const QVariantMap properties = opened.at(0).at(1).toMap();
        QCOMPARE(properties.value(u"topic"_s).toString(), u"Photosynthese"_s);
        QCOMPARE(properties.value(u"context"_s).toString(),
                 u"Ein Arbeitsblatt zur Photosynthese"_s);
        QCOMPARE(m_provider.requests().size(), 2);
        QCOMPARE(m_provider.requests().at(1).user(), u"Photosynthese"_s);
        QCOMPARE(projects.images()->count(), 0);

        // A photo on which nothing is recognised, and no words: say so, open nothing.
        run(projects.images()->addAsync(
            {QUrl::fromLocalFile(pictureFile(m_dir, u"blank.png"_s, 300, 200))}));
        m_provider.clear();
        // A responder answers however many requests come, so this part does not depend on how many
        // calls an unreadable picture causes.
        m_provider.setResponder([](const ProviderRequest &) {
            return ScriptedProvider::chat(uR"({"topic":"","context":""})"_s);
        });
        run(projects.sendAsync());
        // Still the one page from the first half: the second send must not open another.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), state()->texts()->t(u"nothingOnImage"_s));
        QCOMPARE(projects.images()->count(), 1); // kept for another try
        QVERIFY(!projects.busy());
    }

    void noSecondSendWhileBusy()
    {
        newLearner();
        ProjectsController projects;
        giveParts(projects, *state());
        // The delay keeps the request open long enough to look at the busy state. Only one reply
        // is queued, and the final count of one request shows that the second send() did nothing.
        ScriptedProvider::Reply slow = ScriptedProvider::chat(uR"({"mode":"learn"})"_s);
        slow.delayMs = 600;
        m_provider.enqueue(slow);
        projects.setRequestText(u"Fotografie"_s);
        projects.send();
        // send() returns before the work is done, so the busy flag is awaited through the event
        // loop rather than read at once.
        QTRY_VERIFY(projects.busy());
        QCOMPARE(projects.statusLine(), state()->texts()->t(u"sortingOut"_s));
        QVERIFY(!projects.canSend());
        projects.send();
        QTRY_VERIFY_WITH_TIMEOUT(!projects.busy(), 10000);
        QCOMPARE(m_provider.requests().size(), 1);
    }

    // Pictures are read and shrunk off the window's thread, the first four kept; files that
    // are empty or no picture are left out.
    void picturesKeepTheFirstFour()
    {
        ComposerImages images;
        QList<QUrl> five;
        // The widths run from 200 to 204, so a picture's width later tells which of the five it
        // is.
        for (int i = 0; i < 5; ++i)
            five.append(QUrl::fromLocalFile(pictureFile(m_dir, u"p%1.png"_s.arg(i), 200 + i, 100)));
        // The name ends in .jpg but the content is plain text, so a filter that looked only at the
        // extension would let it through.
        QFile text(m_dir.filePath(u"notes.jpg"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        QFile empty(m_dir.filePath(u"empty.png"_s));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        // The two unusable files come first, so the good picture shows that a bad file is skipped
        // without ending the pick.
        images.add({QUrl::fromLocalFile(text.fileName()), QUrl::fromLocalFile(empty.fileName()),
                    QUrl::fromLocalFile(pictureFile(m_dir, u"big.png"_s, 4000, 3000))});
        QVERIFY(images.picking()); // the window goes on meanwhile
        images.add(five);          // ignored while a pick runs
        QTRY_VERIFY_WITH_TIMEOUT(!images.picking(), 60000);
        QCOMPARE(images.count(), 1);
        // The source is 4000 pixels wide, so a width of at most 1100 proves that the kept bytes
        // are the shrunk picture and not the file.
        QVERIFY(QImage::fromData(images.images().at(0).bytes).width() <= 1100);

        // The big picture already holds one of four places, so three of the five fit: widths 200,
        // 201 and 202 at positions 1 to 3. Those of 203 and 204 are dropped.
        run(images.addAsync(five));
        QCOMPARE(images.count(), 4);
        QCOMPARE(QImage::fromData(images.images().at(1).bytes).width(), 200);
        QCOMPARE(QImage::fromData(images.images().at(3).bytes).width(), 202);
        // With all four places taken, a further pick changes nothing; it does not push out older
        // pictures.
        run(images.addAsync(five.mid(0, 2)));
        QCOMPARE(images.count(), 4);
        // Removing the big picture moves the others up, so the one 200 wide is now first.
        images.remove(0);
        QCOMPARE(images.count(), 3);
        QCOMPARE(QImage::fromData(images.images().at(0).bytes).width(), 200);
        QVERIFY(images.model()
                    ->get(0)
                    .value(u"thumb"_s)
                    .toString()
                    .startsWith(u"data:image/jpeg;base64,"_s));
    }

    void greetingAndCards()
    {
        // An empty name makes newLearner() skip the profile update, which leaves the greeting with
        // no name to use.
        newLearner(QString());
        ProjectsController projects;
        giveParts(projects, *state());
        QCOMPARE(projects.greeting(), state()->texts()->t(u"yourProjects"_s));
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        QCOMPARE(projects.greeting(), u"Hey Lena"_s);
        QVERIFY(projects.loaded());
        QCOMPARE(projects.projectCount(), 0);

        // The list shows the newest course first, so the three stored here appear in reverse: the
        // quiz in row 0, the exam in row 1 and the language course in row 2.
        store(courseOf(u"language"_s, 4, 1));
        Project::Fresh exam = courseOf(u"exam"_s, 2, 2);
        ExamInfo info;
        info.subject = u"Bio"_s;
        // Counted from today so that the exam lies ahead whenever the test runs; a fixed date
        // would one day be past and change the card.
        info.date = QDate::currentDate().addDays(3).toString(Qt::ISODate);
        // The 10 and 8 lead to the "80 %" expected on the card below. The grade is taken from
        // grade() itself, so this test does not fix the grading scale.
        info.attempts.append({u"2026-12-01"_s, u"Übungsarbeit"_s, 10, 8, {}});
        exam.exam = info;
        store(exam);
        store(courseOf(u"quiz"_s, 3, 0)); // an unknown kind reads as a topic

        QCOMPARE(projects.projectCount(), 3);
        const auto rows = projects.projects()->rows();
        QCOMPARE(rows.at(0).value(u"icon"_s).toString(), u"qrc:/icons/sparkle.svg"_s);
        QCOMPARE(rows.at(0).value(u"kindLabel"_s).toString(), u"Thema"_s);
        QCOMPARE(rows.at(0).value(u"percent"_s).toString(), u"0%"_s);
        QCOMPARE(rows.at(1).value(u"icon"_s).toString(), u"qrc:/icons/calendar-note.svg"_s);
        // An exam with a date shows its countdown where other cards name their kind.
        QCOMPARE(rows.at(1).value(u"kindLabel"_s).toString(),
                 info.countdown(QDateTime::currentDateTime()));
        QVERIFY(rows.at(1).value(u"highlighted"_s).toBool());
        QCOMPARE(rows.at(1).value(u"lastMock"_s).toString(),
                 u"Letzte Übungsarbeit: Note %1 (80 %)"_s.arg(info.attempts.at(0).grade()));
        QCOMPARE(rows.at(2).value(u"icon"_s).toString(), u"qrc:/icons/translate.svg"_s);
        QCOMPARE(rows.at(2).value(u"kindLabel"_s).toString(), u"Sprache"_s);
        // One of four blocks is done, which gives 25%.
        QCOMPARE(rows.at(2).value(u"percent"_s).toString(), u"25%"_s);
        QCOMPARE(rows.at(2).value(u"lastMock"_s).toString(), QString());
    }

    void deletingAsksFirst()
    {
        newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        ProjectsController projects;
        giveParts(projects, *state());
        const auto kept = store(courseOf(u"general"_s, 2, 0));
        // Built by hand instead of through store(), because the title has to be changed before the
        // course is added; the question must quote it.
        auto doomed = Project::fresh(courseOf(u"program"_s, 2, 0), QDateTime::currentDateTime());
        doomed.title = u"Blender"_s;
        const auto gone = run(state()->courses()->add(doomed));

        projects.askDelete(gone->id);
        QCOMPARE(projects.pendingDeleteText(), u"„Blender\" und die Vokabeln werden entfernt."_s);
        // Cancelling has to leave both courses in place, and asking again afterwards must still
        // work.
        projects.cancelDelete();
        QCOMPARE(projects.projectCount(), 2);
        projects.askDelete(gone->id);
        run(projects.confirmDeleteAsync());
        QCOMPARE(projects.projectCount(), 1);
        QCOMPARE(projects.projects()->get(0).value(u"projectId"_s).toString(), kept->id);
        // Read from the backend rather than from the page, so a course that merely vanished from
        // the list would not pass.
        const QJsonArray stored =
            run(state()->db()->getItems(state()->learner()->id(), u"projects"_s));
        QCOMPARE(stored.size(), 1);
    }

    // A course that is added, saved or deleted changes its own card and no other.
    void theCardsChangeOneByOne()
    {
        newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        ProjectsController projects;
        giveParts(projects, *state());
        // Newest first again: `second` sits in row 0 and `first` in row 1, which is why saving
        // `first` is logged as "change 1".
        const auto first = store(courseOf(u"general"_s, 4, 0));
        const auto second = store(courseOf(u"language"_s, 4, 0));
        QAbstractItemModelTester tester(projects.projects(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created after the two courses are stored, so the journal starts empty and its lines
        // belong to the steps below.
        ModelJournal journal(*projects.projects());

        first->nodes[0].done = true;
        run(state()->courses()->save(first));
        QCOMPARE(journal.lines, QStringList{u"change 1"_s});
        QCOMPARE(projects.projects()->get(1).value(u"percent"_s).toString(), u"25%"_s);

        // The new course goes in at row 0 and pushes `second` to row 1 and `first` to row 2. That
        // is why the later deletion reads "remove 1..1" and `first` ends up in row 1.
        const auto third = store(courseOf(u"program"_s, 2, 0));
        QCOMPARE(journal.lines, (QStringList{u"change 1"_s, u"insert 0..0"_s}));
        QCOMPARE(projects.projects()->get(0).value(u"projectId"_s).toString(), third->id);

        projects.askDelete(second->id);
        run(projects.confirmDeleteAsync());
        QCOMPARE(journal.lines, (QStringList{u"change 1"_s, u"insert 0..0"_s, u"remove 1..1"_s}));
        QCOMPARE(projects.projectCount(), 2);
        QCOMPARE(projects.projects()->get(1).value(u"projectId"_s).toString(), first->id);
    }

    void aFailedLoadSaysSo()
    {
        // A client whose backend is gone: the list is empty because nothing could be read.
        QTcpServer closed;
        // Listening for a moment gets a free port from the system; once closed, nothing answers
        // there and the connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString url = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
        closed.close();
        newLearner();
        // A separate store on the same database, so its load state owes nothing to the load that
        // newLearner() already ran. Signing up has to come before the client is pointed at the
        // dead port.
        CourseStore courses(*state()->db());
        courses.setOwner(state()->learner()->id());
        m_session->client.configure(QUrl(url), m_backend->key());
        run(courses.load());
        // `loaded` means that the attempt is over, not that it worked. An empty list can be taken
        // as "no courses" only when loadFailed() is false.
        QVERIFY(courses.loaded());
        QVERIFY(courses.loadFailed());
        QCOMPARE(courses.count(), 0);
        m_session->client.configure(QUrl(m_backend->url()), m_backend->key());
        run(courses.reload());
        QVERIFY(!courses.loadFailed());
    }

    // The project page.

    void theMapOpensOnlyDoneBlocksAndTheNext()
    {
        newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        // Two of five blocks are done, so block 2 is the next one and blocks 3 and 4 are locked.
        // The folders alternate, until block 4 loses its own below.
        Project::Fresh parts = courseOf(u"general"_s, 5, 2, {u"Licht"_s, u"Technik"_s});
        parts.nodes[1].words.append({u"die Blende"_s, u"aperture"_s, {}, {}, {}, {}});
        parts.nodes[2].words.append({u"die Zeit"_s, u"time"_s, {}, {}, {}, {}});
        parts.nodes[4].group.clear(); // a block without a folder among folders
        const auto project = store(parts);
        ProjectPageController page;
        giveParts(page, *state());
        page.setProjectId(project->id);

        QVERIFY(page.found());
        // A heading appears wherever the folder changes from one block to the next, so here each
        // block has its own. Row 0 is the centre, and block i sits in row 2i + 2 with its heading
        // just above: block 3 is in row 8, under row 7.
        QCOMPARE(rowsKinds(*page.rows()), u"ce gr no gr no gr no gr no gr no"_s);
        const auto rows = page.rows()->rows();
        QCOMPARE(rows.at(1).value(u"label"_s).toString(), u"Licht"_s);
        // The count covers the whole folder, not only the blocks under this heading: Licht holds
        // blocks 0 and 2, of which block 0 is done. Technik reaches 1/2 in the same way with
        // blocks 1 and 3.
        QCOMPARE(rows.at(1).value(u"counts"_s).toString(), u"1/2"_s);
        QCOMPARE(rows.at(3).value(u"counts"_s).toString(), u"1/2"_s);
        QCOMPARE(rows.at(9).value(u"label"_s).toString(), u"Weitere"_s);
        QCOMPARE(rows.at(4).value(u"vocabLabel"_s).toString(), u"1 Vokabeln"_s);
        QVERIFY(rows.at(2).value(u"done"_s).toBool());
        QVERIFY(rows.at(6).value(u"isCurrent"_s).toBool());
        // Badges count from one, so block 2 shows "3".
        QCOMPARE(rows.at(6).value(u"badge"_s).toString(), u"3"_s);
        QVERIFY(rows.at(8).value(u"isLocked"_s).toBool());
        QVERIFY(!rows.at(8).value(u"canOpen"_s).toBool());
        QVERIFY(rows.at(2).value(u"canOpen"_s).toBool());
        QCOMPARE(page.progressText(), u"2 / 5 Blöcke"_s);
        QCOMPARE(page.percentText(), u"40%"_s);
        QCOMPARE(page.bottomText(), u"Weiterlernen"_s);

        QSignalSpy opened(&page, &ProjectPageController::openPage);
        // openNode() takes the block's index, not its row, and ignores a locked block instead of
        // sending the signal.
        page.openNode(4); // locked
        QCOMPARE(opened.size(), 0);
        page.openNode(0);
        page.openNode(2);
        page.openNext();
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0).at(1).toMap().value(u"nodeId"_s).toString(), u"n0"_s);
        QCOMPARE(opened.at(1).at(1).toMap().value(u"nodeId"_s).toString(), u"n2"_s);
        QCOMPARE(opened.at(2).at(1).toMap().value(u"nodeId"_s).toString(), u"n2"_s);
        QCOMPARE(opened.at(0).at(0).toString(), u"qrc:/Morvik/Projects/NodeTaskPage.qml"_s);

        // A block's words join the course when the block is marked done; the map follows.
        QVERIFY(!page.showVocabButton());
        // Block 1 was created as done and has a word too, yet the vocabulary was empty until now:
        // words are merged by completeNode(), not by the done flag. Hence the count of one, for
        // "die Zeit" alone.
        run(state()->courses()->completeNode(project, u"n2"_s));
        QVERIFY(page.showVocabButton());
        QCOMPARE(page.vocab()->count(), 1);
        QCOMPARE(page.vocab()->get(0).value(u"term"_s).toString(), u"die Zeit"_s);
        QCOMPARE(page.progressText(), u"3 / 5 Blöcke"_s);
        QVERIFY(page.rows()->get(8).value(u"isCurrent"_s).toBool());
    }

    // The map redraws only for its own course, and then only the rows that differ: the
    // block marked done, the next one, and their folder.
    void theMapFollowsOnlyItsCourse()
    {
        newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        // Four folder names for four blocks keep equal folders together, so there are two
        // headings: Licht in row 1 over rows 2 and 3, Technik in row 4 over rows 5 and 6.
        const auto project = store(
            courseOf(u"general"_s, 4, 1, {u"Licht"_s, u"Licht"_s, u"Technik"_s, u"Technik"_s}));
        const auto other = store(courseOf(u"general"_s, 3, 0));
        ProjectPageController page;
        giveParts(page, *state());
        page.setProjectId(project->id);
        QCOMPARE(rowsKinds(*page.rows()), u"ce gr no no gr no no"_s);
        QAbstractItemModelTester tester(page.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelJournal journal(*page.rows());
        QSignalSpy redrawn(&page, &ProjectPageController::projectChanged);

        other->nodes[0].done = true;
        run(state()->courses()->save(other));
        QCOMPARE(redrawn.size(), 0);

        run(state()->courses()->completeNode(project, u"n1"_s));
        QCOMPARE(redrawn.size(), 1);
        // Row 1 is the Licht heading going from 1/2 to 2/2, row 3 is the block just done, and row
        // 5 is the block that becomes current. Redrawing the whole map would add further lines
        // here.
        QCOMPARE(journal.lines, (QStringList{u"change 1"_s, u"change 3"_s, u"change 5"_s}));
        QCOMPARE(page.rows()->get(1).value(u"counts"_s).toString(), u"2/2"_s);
        QVERIFY(page.rows()->get(5).value(u"isCurrent"_s).toBool());

        // A pending area built into the course adds its rows after the others.
        project->nodes.append(nodeOf(4, u"Technik"_s));
        run(state()->courses()->save(project));
        // mid(3) skips the three lines checked above. The Technik heading in row 4 changes because
        // its folder has grown, and the new block takes row 7 at the end.
        QCOMPARE(journal.lines.mid(3), (QStringList{u"change 4"_s, u"insert 7..7"_s}));
    }

    void theBottomButtonFollowsTheCourse_data()
    {
        // `done` is the number of finished blocks out of three: none, some and all give different
        // button texts, and a build has its own wording for them.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("progress");
        QTest::newRow("new course")
            << u"general"_s << 0 << u"Lernen starten"_s << u"0 / 3 Blöcke"_s;
        QTest::newRow("finished course")
            << u"general"_s << 3 << u"Projekt abgeschlossen"_s << u"3 / 3 Blöcke"_s;
        QTest::newRow("new build")
            << u"build"_s << 0 << u"Bauen starten"_s << u"0 / 3 Meilensteine"_s;
        QTest::newRow("build under way")
            << u"build"_s << 1 << u"Weiterbauen"_s << u"1 / 3 Meilensteine"_s;
        QTest::newRow("build done")
            << u"build"_s << 3 << u"Fertig gebaut 🎉"_s << u"3 / 3 Meilensteine"_s;
    }
    void theBottomButtonFollowsTheCourse()
    {
        QFETCH(QString, kind);
        QFETCH(int, done);
        QFETCH(QString, text);
        QFETCH(QString, progress);
        // The data rows share a learner, since each looks up its own course by id and older
        // courses do not matter. The language is set again below because the session may come from
        // another test.
        if (!m_session || m_learners == 0)
            newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        const auto project = store(courseOf(kind, 3, done));
        ProjectPageController page;
        giveParts(page, *state());
        page.setProjectId(project->id);
        QCOMPARE(page.bottomText(), text);
        QCOMPARE(page.progressText(), progress);
        QCOMPARE(page.complete(), done == 3);
        QSignalSpy opened(&page, &ProjectPageController::openPage);
        page.openNext();
        QCOMPARE(opened.size(), 1);
        // The finished blocks come first, so the next one has the index `done`: 1 done opens "n1".
        // With all 3 done there is no next block and the page goes back to "n0".
        QCOMPARE(opened.at(0).at(1).toMap().value(u"nodeId"_s).toString(),
                 done == 3 ? u"n0"_s : ProjectNode::idFor(done));
    }

    void pendingAreasAreBuiltOneByOne()
    {
        newLearner();
        run(state()->learner()->updateProfile({.name = u"Lena"_s, .language = u"de"_s}));
        // Twelve existing blocks use the ids n0 to n11, so the first block built later must become
        // "n12".
        Project::Fresh parts = courseOf(u"general"_s, 12, 0, {u"Grundlagen"_s});
        parts.pendingAreas = {{u"Licht"_s, {}, false, {}}, {u"Technik"_s, {}, false, {}}};
        parts.buildDepth = u"basic"_s;
        const auto project = store(parts);
        ProjectPageController page;
        giveParts(page, *state());
        page.setProjectId(project->id);
        QSignalSpy notices(state()->notices(), &Notices::notice);
        QCOMPARE(page.pendingCount(), 2);
        // The next area is named by itself, so the count of those after it is one less than
        // pendingCount().
        QCOMPARE(page.pendingMoreText(), u"+1 weitere danach"_s);
        QCOMPARE(page.pendingBodyText(),
                 u"„Licht\" wartet noch – Morvik baut die Blockliste erst, wenn du sie "
                 "anforderst."_s);
        QCOMPARE(page.pendingButtonText(), u"Jetzt bauen · Licht"_s);

        // A failure keeps the area and says so.
        m_provider.enqueue(ScriptedProvider::error(500, u"down"_s));
        run(page.buildNextAreaAsync());
        QCOMPARE(page.pendingCount(), 2);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), u"Das hat nicht geklappt – versuch es gleich "
                                                 "noch einmal."_s);

        ScriptedProvider::Reply blocks = ScriptedProvider::chat(
            uR"({"blocks":[{"title":"Blende","goal":"verstehen"},{"title":"Zeit","goal":""}]})"_s);
        // Keeps the build running long enough to see its label and to press the button a second
        // time.
        blocks.delayMs = 300;
        m_provider.enqueue(blocks);
        page.buildNextArea();
        QTRY_VERIFY(page.pendingBuilding());
        QCOMPARE(page.pendingButtonText(), u"Morvik baut „Licht\" …"_s);
        page.buildNextArea(); // ignored while one runs
        QTRY_VERIFY_WITH_TIMEOUT(!page.pendingBuilding(), 10000);
        QCOMPARE(page.pendingCount(), 1);
        QCOMPARE(page.pendingMoreText(), QString());
        // The two blocks of the reply are appended to the twelve, in the folder named after their
        // area. `project` sees them because it is the same object the page works on.
        QCOMPARE(project->nodes.size(), 14);
        QCOMPARE(project->nodes.at(12).id, u"n12"_s);
        QCOMPARE(project->nodes.at(13).group, u"Licht"_s);
        // One request for the failed build and one for the successful one; the press in between
        // sent nothing. The single notice is still the one from the failure.
        QCOMPARE(m_provider.requests().size(), 2);
        QCOMPARE(notices.size(), 1);
    }

    // The block task page.

    void aBlockGoesToItsTask_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("words");
        QTest::addColumn<QString>("route");
        // Words in the block decide before the kind does: a general course goes to the drill here,
        // and to the lesson without them.
        QTest::newRow("words") << u"general"_s << true << u"vocabDrill"_s;
        // A language block without words goes to the loader rather than the drill, which would
        // have nothing to ask.
        QTest::newRow("language") << u"language"_s << false << u"vocabLoader"_s;
        QTest::newRow("topic") << u"general"_s << false << u"lesson"_s;
        QTest::newRow("exam") << u"exam"_s << false << u"lesson"_s;
        QTest::newRow("program") << u"program"_s << false << u"screen"_s;
        QTest::newRow("coding") << u"coding"_s << false << u"screen"_s;
        QTest::newRow("build") << u"build"_s << false << u"screen"_s;
    }
    void aBlockGoesToItsTask()
    {
        QFETCH(QString, kind);
        QFETCH(bool, words);
        QFETCH(QString, route);
        if (!m_session || m_learners == 0)
            newLearner();
        // Block 0 is done and block 1 is the one opened, so the learned list holds just "Block 1",
        // the title of block 0.
        Project::Fresh parts = courseOf(kind, 3, 1);
        if (words)
            parts.nodes[1].words.append({u"hola"_s, u"hallo"_s, {}, {}, {}, {}});
        // Set for every kind on purpose: the guide goal may add this line for a build only, and
        // the other rows prove that it stays out.
        parts.nodes[1].check = u"Die Figur springt"_s;
        const auto project = store(parts);
        NodeTaskController task;
        giveParts(task, *state());
        task.setProjectId(project->id);
        task.setNodeId(u"n1"_s);
        QVERIFY(task.found());
        QCOMPARE(task.route(), route);
        // Only the screen task is part of this app so far; the others show the block.
        QCOMPARE(task.taskPage(),
                 route == u"screen"_s ? u"qrc:/Morvik/Projects/ProgramTask.qml"_s : QString());
        QCOMPARE(task.learned(), QStringList{u"Block 1"_s});
        QCOMPARE(task.topic(), u"Thema %1"_s.arg(kind));
        const QString goal = u"Block 2 – Ziel 2"_s;
        QCOMPARE(task.guideGoal(), kind == u"build"_s
                                       ? goal + u"\n"_s + state()->texts()->t(u"doneWhenLabel"_s) +
                                             u" Die Figur springt"_s
                                       : goal);
    }

    void markingDoneStoresTheBlockAndItsWords()
    {
        newLearner();
        Project::Fresh parts = courseOf(u"general"_s, 2, 0);
        parts.nodes[0].words.append({u"Blende"_s, u"aperture"_s, {}, {}, {}, {}});
        const auto project = store(parts);
        NodeTaskController task;
        giveParts(task, *state());
        task.setProjectId(project->id);
        task.setNodeId(u"n0"_s);
        QSignalSpy finished(&task, &NodeTaskController::finished);
        run(task.markDoneAsync());
        QCOMPARE(finished.size(), 1);
        // The course is fetched from the backend and parsed afresh, so the done mark and the word
        // must have been stored and not just set in memory. The learner is new, so item 0 is this
        // course.
        const QJsonArray stored =
            run(state()->db()->getItems(state()->learner()->id(), u"projects"_s));
        const Project read =
            Project::fromItem(stored.at(0).toObject(), QDateTime::currentDateTime());
        QVERIFY(read.nodes.at(0).done);
        QCOMPARE(read.vocab.size(), 1);
        QCOMPARE(read.vocab.at(0).term, u"Blende"_s);
    }
};

// Supplies main() and runs the private slots in the order they are declared. The include after it
// is needed because a Q_OBJECT class defined in a .cpp file has its generated code compiled into
// that same file.
QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
