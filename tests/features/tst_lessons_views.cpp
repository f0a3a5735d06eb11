/*
 * Loads lesson pages into windows on top of a started backend, a scripted AI provider and a
 * signed-in learner, and checks what they show. initTestCase builds that chain once and stores one
 * course, and the tests share it. A scene arrives as QML text, gets the common imports from
 * load(), and is then driven through object names, properties and clicks. The language stays as
 * the previous test left it, so tests that depend on it set it themselves. Warnings gather during
 * a test, so the check for them comes last.
 */
#include "dashboard_controller.h"
#include "lesson_scenes.h"
#include "morvik_qml_plugins.h"
#include "narration_typer.h"
#include "state_over_backend.h"

using namespace Qt::StringLiterals;

// The lesson player, the block task and the learn-anything page load without a QML warning in
// every state, in both palettes, in German, English and Arabic; and the pages hang together in
// the app's page stack: a block's lesson opens in the player, and leaving it finishes the block.
class TestLessonsViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order, so the session goes before the backend it was built
    // on, and the provider goes last.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    QString m_projectId;
    ImageScenes::World m_pictures;

    AppState &state() { return *m_session->state; }

    std::unique_ptr<QQuickWindow> load(const QString &content, QSize size = QSize(1280, 900))
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                            u"Morvik.Projects"_s, u"Morvik.Lessons"_s, u"Morvik.LearnAnything"_s},
                           content, size, QUrl(u"qrc:/test/LessonsScene.qml"_s));
    }

    // Looks the scene up again by name with the stored course's id, because the data rows are
    // built with an empty one. An unknown name gives a default Shot.
    Shot sceneNamed(const QString &name)
    {
        for (const Shot &shot : LessonScenes::all(m_projectId)) {
            if (shot.name == name)
                return shot;
        }
        return {};
    }

    bool nodeDone(const QString &nodeId)
    {
        for (const auto &project : state().courses()->projects()) {
            for (const ProjectNode &node : std::as_const(project->nodes)) {
                if (project->id == m_projectId && node.id == nodeId)
                    return node.done;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // The order matters: the provider must listen before its address goes into the backend's
        // settings, the backend must run before the sign-up, and the course is stored for the
        // learner who signed up.
        QVERIFY(m_provider.listen());
        m_provider.setResponder(&LessonScenes::reply);
        m_backend = std::make_unique<Backend>(providerBackendSettings(m_provider.baseUrl()));
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"lesson-views@example.org"_s));
        run(state().learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        m_projectId = LessonScenes::storeCourse(state());
        QVERIFY(LessonScenes::startPictures(m_pictures, state()));
        // Set to a raw pointer that m_session keeps owning, which is why cleanupTestCase sets it
        // back to null after stopping Quick.
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    // Runs before each test and each data row, so a warning from an earlier scene isn't counted
    // against the next.
    void init() { clearWarnings(); }

    void viewsLoadCleanly_data() { addSceneRows(LessonScenes::all(QString())); }
    void viewsLoadCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        setLearnerLanguage(state(), lang);
        AppTheme::use(light);
        const Shot shot = sceneNamed(scene);
        auto window = load(shot.view, shot.size.isEmpty() ? QSize(1280, 900) : shot.size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *page = view(window.get());
        QVERIFY(page);
        if (shot.prepare)
            QVERIFY(shot.prepare(window.get(), page));
        // Leaves time for warnings that come after loading, and grabWindow() then renders a frame,
        // so both are covered by noWarnings().
        QTest::qWait(400);
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // The dashboard's first module finds the learn-anything page.
    void theDashboardOpensLearnAnything()
    {
        QCOMPARE(DashboardController::pageFor(u"module1"_s),
                 u"qrc:/Morvik/LearnAnything/LearnAnythingPage.qml"_s);
    }

    // Each page shows its narration typed afresh; the plan has none.
    void theNarrationStartsAgainOnEveryPage()
    {
        setLearnerLanguage(state(), u"de"_s);
        auto window = load(viewItem(u"LessonPlayer"_s));
        QVERIFY(window);
        QQuickItem *player = view(window.get());
        TypingClock clock;
        // A manual clock moves only through advance(), so the lengths checked below don't depend
        // on how fast the machine is.
        clock.setManual(true);
        player->setProperty("narrationClock", QVariant::fromValue(&clock));
        QVERIFY(LessonScenes::playerOn(player, 0));
        QVERIFY(!find(player, u"narration"_s));
        // The bar fills to the page's share, here the first of seven.
        QQuickItem *fill = find(player, u"progressFill"_s);
        QQuickItem *track = find(player, u"progress"_s);
        QTRY_COMPARE(fill->width(), track->width() / 7);
        QObject *c = LessonScenes::controllerOf(player);

        QMetaObject::invokeMethod(c, "next");
        QTRY_VERIFY(find(player, u"narration"_s));
        QObject *typer = objectProperty(find(player, u"narration"_s), "typer");
        QCOMPARE(typer->property("shownLength").toInt(), 0);
        // Five units bring ten characters, two each: "Schau dir " is ten long with its last space.
        clock.advance(5);
        QCOMPARE(typer->property("shownLength").toInt(), 10);
        QCOMPARE(find(player, u"narrationText"_s)->property("text").toString(), u"Schau dir "_s);

        QMetaObject::invokeMethod(c, "next");
        // The old page's narration may still be found right after the change; a typer other than
        // the remembered one shows that the new page is in place.
        QTRY_VERIFY(find(player, u"narration"_s) &&
                    objectProperty(find(player, u"narration"_s), "typer") != typer);
        typer = objectProperty(find(player, u"narration"_s), "typer");
        QCOMPARE(typer->property("shownLength").toInt(), 0);
        QVERIFY(typer->property("text").toString().contains(u"Die Blendenzahl"_s));
        clock.advance(1000);
        QVERIFY(typer->property("done").toBool());
        QVERIFY(!clock.running());

        // The counter and the buttons follow the page.
        QCOMPARE(find(player, u"counter"_s)->property("text").toString(), u"3/7"_s);
        QTRY_COMPARE(fill->width(), track->width() * 3 / 7);
        QVERIFY(find(player, u"back"_s)->isVisible());
        QCOMPARE(find(player, u"next"_s)->property("text").toString(), u"Weiter"_s);
        QVERIFY(noWarnings());
    }

    // Opening a block: the lesson is built, the player opens over the task; leaving the player
    // with × closes the task as well and the block is done.
    void leavingThePlayerFinishesTheBlock()
    {
        setLearnerLanguage(state(), u"de"_s);
        // The push makes depth 2 over home, and the player that opens by itself makes 3. Nav.stack
        // is assigned first so that it is there when the task page loads.
        auto window = load(uR"(StackView {
    id: stack
    objectName: "view"
    anchors.fill: parent
    initialItem: Item { objectName: "home" }
    Component.onCompleted: {
        Nav.stack = stack
        stack.push("qrc:/Morvik/Projects/NodeTaskPage.qml",
                   { projectId: "%1", nodeId: "n0" })
    }
})"_s.arg(m_projectId));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(stack->property("depth").toInt() == 3, 20000);
        QQuickItem *player = currentPage(window.get());
        QTRY_VERIFY(!stack->property("busy").toBool());
        QCOMPARE(find(player, u"title"_s)->property("text").toString(), u"Die Blende verstehen"_s);
        // n0 must still be open here, otherwise the check after closing would prove nothing. The
        // course is shared and stays changed, so a later test would find n0 done.
        QVERIFY(!nodeDone(u"n0"_s));

        click(window.get(), find(player, u"close"_s));
        QTRY_VERIFY_WITH_TIMEOUT(stack->property("depth").toInt() == 1, 10000);
        QVERIFY(nodeDone(u"n0"_s));
        QVERIFY(noWarnings());
    }
};

QTEST_MAIN(TestLessonsViews)
#include "tst_lessons_views.moc"
