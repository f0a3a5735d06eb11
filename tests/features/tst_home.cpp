/*
 * Runs the dashboard and home shell against a real application state over a started backend, first
 * as plain controllers whose figures are compared, then as QML pages in a window. Profile changes
 * and finished practice sessions go in through the learner, and the tests read back what
 * controllers and pages show. The test functions share one signed-up account, so XP, review cards
 * and language carry over from one to the next in declaration order; just the recent-topics test
 * signs up its own. A test that depends on a language sets it first.
 */
#include "app_theme.h"
#include "dashboard_controller.h"
#include "exercise_list.h"
#include "home_shell_controller.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QAccessible>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// The source and the answer are fixed, so two calls with the same prompt give equal content.
// dashboardFigures relies on this: a wrong and a right answer to one prompt end up as a single
// card. The review test later expects this same source on the exercises it gets back.
Exercise exercise(const QString &prompt)
{
    return Exercise::build(u"lektion:zellen"_s, ExerciseType::shortAnswer, prompt, u"x"_s);
}

} // namespace

// The home shell and the dashboard, with a real application state over a started backend.
class TestHome : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Declared after m_backend so that it is destroyed first, since it was built over *m_backend.
    std::unique_ptr<StateOverBackend> m_session;

    // Dereferences m_session, so it may be called only once initTestCase has created it.
    AppState &state() { return *m_session->state; }

    // The callback fills in just the fields to change and the rest of the update stays at its
    // defaults. An unset field leaves the profile as it was: dashboardFigures later sends a name
    // alone and still expects German text. An empty name that is set does count as a change.
    void setProfile(const std::function<void(LearnerState::ProfileUpdate &)> &change)
    {
        LearnerState::ProfileUpdate update;
        change(update);
        run(state().learner()->updateProfile(update));
    }

    // The caller owns the window and must check it for null. Items found inside it die with it, so
    // the pointer has to outlive their use.
    std::unique_ptr<QQuickWindow> load(const QString &view, QSize size)
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Home"_s},
                           viewItem(view), size, QUrl(u"qrc:/test/HomeScene.qml"_s));
    }

private slots:
    // A failed check here makes Qt Test skip the test functions, so they can rely on a running
    // backend and a signed-up account.
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"home@example.org"_s));
        // The scenes read AppState from QML, so the instance is in place before the engine starts.
        AppState::setInstance(m_session->state.get());

        startQuick();
    }

    // Takes things down in reverse: QML stops first, so no live binding is left to look at a
    // cleared instance.
    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    // Qt Test calls this before each test function and again before each data row. Clearing the
    // warnings makes noWarnings() speak for one row alone, and the palette goes back to dark
    // because viewsLoadCleanly ends on the opposite of the one it started with.
    void init()
    {
        clearWarnings();
        AppTheme::use(false);
    }

    // The rows sit on both sides of the two limits: 10:59 is still morning and 11:00 is day, 17:59
    // is still day and 18:00 is evening. Text keys are compared rather than texts, so the profile
    // language plays no part.
    void greeting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("key");
        QTest::newRow("midnight") << QTime(0, 0) << u"greetingMorning"_s;
        QTest::newRow("10:59") << QTime(10, 59) << u"greetingMorning"_s;
        QTest::newRow("11:00") << QTime(11, 0) << u"greetingDay"_s;
        QTest::newRow("17:59") << QTime(17, 59) << u"greetingDay"_s;
        QTest::newRow("18:00") << QTime(18, 0) << u"greetingEvening"_s;
        QTest::newRow("23:59") << QTime(23, 59) << u"greetingEvening"_s;
    }
    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, key);
        QCOMPARE(DashboardController::greetingKey(time), key);
    }

    void shellNavigation()
    {
        HomeShellController shell;
        QCOMPARE(shell.index(), int(HomeShellController::Projects)); // opens on the courses
        shell.step(1);
        QCOMPARE(shell.index(), int(HomeShellController::Dashboard));
        shell.step(1);
        QCOMPARE(shell.index(), int(HomeShellController::Profile));
        shell.step(1); // wraps
        QCOMPARE(shell.index(), int(HomeShellController::Projects));
        // Stepping back from the first page must land on the last. In C++ -1 % 3 is -1, so a bare
        // remainder would not wrap in this direction.
        shell.step(-1);
        QCOMPARE(shell.index(), int(HomeShellController::Profile));
        shell.select(7); // no such page: ignored
        QCOMPARE(shell.index(), int(HomeShellController::Profile));
        shell.toggleAsk();
        QVERIFY(shell.askOpen());
    }

    // Needs an account without XP or cards, so it has to run before any other test that finishes a
    // session on the shared state.
    void dashboardFigures()
    {
        setProfile([](auto &u) {
            // An empty name makes the dashboard fall back to "Morvik", and the avatar letter
            // follows that fallback.
            u.name = u""_s;
            u.language = u"de"_s;
        });
        DashboardController dashboard;
        giveParts(dashboard, state());
        // A fixed 18:30 falls in the evening range, so the greeting does not depend on when the
        // test runs.
        dashboard.setNow(QDateTime(QDate::currentDate(), QTime(18, 30)));
        QCOMPARE(dashboard.greeting(), u"Guten Abend"_s);
        QCOMPARE(dashboard.displayName(), u"Morvik"_s);
        QCOMPARE(dashboard.avatarLetter(), u"M"_s);
        QVERIFY(!dashboard.showReviewCard()); // no cards yet: no review card
        QCOMPARE(dashboard.recentTopics(), QVariantList());

        // Spaces around the name are trimmed before the first letter is taken. Only the avatar
        // letter is raised to upper case, also beyond ASCII: é gives É while the name keeps its
        // small é.
        setProfile([](auto &u) { u.name = u"  émile "_s; });
        QCOMPARE(dashboard.displayName(), u"émile"_s);
        QCOMPARE(dashboard.avatarLetter(), u"É"_s);

        // Two right answers and one wrong: 22 points today; the one answered wrong goes to the
        // deck, due tomorrow since it was right on the second try.
        SessionResult result;
        result.results = {{exercise(u"Was ist ATP?"_s), true},
                          {exercise(u"Was ist ein Ribosom?"_s), false},
                          {exercise(u"Was ist ein Ribosom?"_s), true}};
        result.completed = true;
        run(state().learner()->finishSessionAt(result, QDateTime::currentDateTime()));
        // Leaves the fixed 18:30 for the real time, which is also the time the session was
        // finished at.
        dashboard.setNow(QDateTime::currentDateTime());
        // 22 of 30 leaves the goal 8 points short. The same 22 points count towards the level,
        // which asks for 50.
        QCOMPARE(dashboard.goalFigure(), u"22 / 30 XP"_s);
        QCOMPARE(dashboard.goalTitle(), u"Tagesziel"_s);
        QVERIFY(!dashboard.goalReached());
        QCOMPARE(dashboard.levelLabel(), u"Level 1"_s);
        QCOMPARE(dashboard.levelFigure(), u"22/50"_s);
        // One card in the deck is enough to show the review card, even while nothing is due.
        QVERIFY(dashboard.showReviewCard());
        // Nothing is due before tomorrow; two days on, the one card is.
        QCOMPARE(dashboard.reviewTitle(), u"Nichts fällig. Alles sitzt!"_s);
        QCOMPARE(dashboard.reviewLine(), u"1 Karten in der Kiste"_s);
        // The card falls due tomorrow, so a clock two days ahead is past that time whatever the
        // hour.
        dashboard.setNow(QDateTime::currentDateTime().addDays(2));
        QCOMPARE(dashboard.dueCount(), 1);
        QCOMPARE(dashboard.reviewTitle(), u"1 Wiederholungen fällig"_s);
        QCOMPARE(dashboard.reviewLine(), u"Deine alten Fehler – jetzt sitzen sie."_s);
        // Due by the dashboard's clock, not yet by the deck's: the card would start nothing.
        const QVariantMap review = dashboard.reviewSession();
        QCOMPARE(review.value(u"exercises"_s).value<ExerciseList>().count(), 0);
        QCOMPARE(review.value(u"source"_s).toString(), u"wiederholung"_s);
        QCOMPARE(review.value(u"title"_s).toString(), u"Wiederholen"_s);

        // A second session carries the day over the goal of 30.
        SessionResult more;
        // Three different prompts, Frage 0 to Frage 2, all answered right; together they must
        // bring at least the 8 points still lacking.
        for (int i = 0; i < 3; ++i)
            more.results.append({exercise(u"Frage %1"_s.arg(i)), true});
        run(state().learner()->finishSessionAt(more, QDateTime::currentDateTime()));
        dashboard.setNow(QDateTime::currentDateTime());
        QVERIFY(dashboard.goalReached());
        QCOMPARE(dashboard.goalTitle(), u"Tagesziel geschafft!"_s);
        // Both sessions fall on the same day, so the streak counts one day, not two sessions.
        QCOMPARE(dashboard.streak(), 1);
        // Progress is a fraction that stops at 1.0, even with more points than the goal asks for.
        QCOMPARE(dashboard.goalProgress(), 1.0);
    }

    // Uses a second account on the same backend so that the course and topic counts start from
    // nothing. The dashboard gets its parts from this state directly, while the AppState instance
    // stays the shared one.
    void recentTopicsKnowTheirCourse()
    {
        StateOverBackend other(*m_backend);
        QVERIFY(other.signUp(u"topics@example.org"_s));
        AppState &s = *other.state;
        // The course is written straight to the database, past courses(), which is why load() has
        // to follow before projects() is read.
        run(s.db()->saveItem(s.learner()->profile()->id(), u"projects"_s,
                             QJsonObject{{u"title"_s, u"Zellbiologie"_s}}));
        run(s.courses()->load());
        QCOMPARE(s.courses()->projects().size(), 1);
        run(s.learner()->addRecentTopic(u"Zellbiologie"_s));
        run(s.learner()->addRecentTopic(u"Gelöschter Kurs"_s));
        DashboardController dashboard;
        giveParts(dashboard, s);
        // The newest topic comes first, so the one added last is at index 0. A topic has a course
        // when its text matches a course title; "Gelöschter Kurs" matches none but stays in the
        // list.
        const QVariantList topics = dashboard.recentTopics();
        QCOMPARE(topics.size(), 2);
        QCOMPARE(topics.at(0).toMap().value(u"text"_s).toString(), u"Gelöschter Kurs"_s);
        QVERIFY(!topics.at(0).toMap().value(u"hasCourse"_s).toBool());
        QCOMPARE(topics.at(1).toMap().value(u"text"_s).toString(), u"Zellbiologie"_s);
        QVERIFY(topics.at(1).toMap().value(u"hasCourse"_s).toBool());
    }

    // Joins the three start modes and the five modules into one list, so a changed order, a
    // missing entry or an extra one fails the comparison.
    void entryPointsInOrder()
    {
        DashboardController dashboard;
        giveParts(dashboard, state());
        QStringList keys;
        for (const QVariant &entry : dashboard.startModes() + dashboard.modules())
            keys.append(entry.toMap().value(u"key"_s).toString());
        QCOMPARE(keys,
                 (QStringList{u"startLearn"_s, u"startPractice"_s, u"startBuild"_s, u"module1"_s,
                              u"module2"_s, u"module3"_s, u"module4"_s, u"module5"_s}));
        // An entry opens only when its page is part of the app; this test links none of them.
        for (const QVariant &entry : dashboard.startModes() + dashboard.modules()) {
            const QVariantMap map = entry.toMap();
            QCOMPARE(map.value(u"enabled"_s).toBool(), !map.value(u"page"_s).toString().isEmpty());
        }
    }

    // Two views in two palettes and three languages give 12 rows, and one narrow row per view
    // makes 14. Arabic covers right-to-left text, and a width of 600 is below the 700 at which the
    // shell shows its sidebar.
    void viewsLoadCleanly_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("width");
        for (const char *view : {"DashboardPage", "HomeShell"}) {
            for (const bool light : {false, true}) {
                for (const char *lang : {"de", "en", "ar"})
                    QTest::addRow("%s %s %s", view, light ? "light" : "dark", lang)
                        << QString::fromLatin1(view) << light << QString::fromLatin1(lang) << 1280;
            }
            QTest::addRow("%s narrow", view)
                << QString::fromLatin1(view) << false << u"de"_s << 600;
        }
    }
    void viewsLoadCleanly()
    {
        QFETCH(QString, view);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        QFETCH(int, width);
        setProfile([&lang](auto &u) { u.language = lang; });
        AppTheme::use(light);
        auto window = load(view, QSize(width, 800));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        // Grabbing renders the window, so warnings that come up only while drawing are caught by
        // the check at the end.
        QVERIFY(!window->grabWindow().isNull());
        AppTheme::use(!light); // a palette switch repaints the open page
        QTest::qWait(20);
        QVERIFY(noWarnings());
    }

    // Each pair of widths straddles a limit: the sidebar and the second column arrive at 700, the
    // third column at 1100.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<int>("columns");
        QTest::newRow("699") << 699 << false << 1;
        QTest::newRow("700") << 700 << true << 2;
        QTest::newRow("1099") << 1099 << true << 2;
        QTest::newRow("1100") << 1100 << true << 3;
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        QFETCH(int, columns);
        auto window = load(u"HomeShell"_s, QSize(width, 800));
        QVERIFY(window);
        QQuickItem *root = window->contentItem();
        QCOMPARE(find(root, u"sidebar"_s)->isVisible(), sidebar);
        QCOMPARE(find(root, u"bottomBar"_s)->isVisible(), !sidebar);
        QCOMPARE(find(root, u"askButton"_s)->isVisible(), !sidebar);
        // The shell opens on index 0, and the module grid belongs to the page at index 1. That
        // page may take a moment to appear, hence the retrying check before the grid is used.
        find(root, u"view"_s)->property("shell").value<QObject *>()->setProperty("index", 1);
        QTRY_VERIFY(find(root, u"modules"_s));
        QQuickItem *grid = find(root, u"modules"_s);
        // The window decides the columns; a page too narrow for them shows fewer, never
        // cards narrower than 220.
        QCOMPARE(grid->property("cells").toInt(), columns);
        // The grid has no width until it has been laid out, and the sums below need one.
        QTRY_VERIFY(grid->width() > 0);
        const int shown = grid->property("columns").toInt();
        QVERIFY(shown >= 1 && shown <= columns);
        // 14 is the gap between cards. Three columns need 3 * 220 + 2 * 14 = 688: a grid 668 wide
        // would leave 213.3 per card, so it has to show two of 327. A single column may be
        // narrower than 220.
        QVERIFY(shown == 1 || (grid->width() - (shown - 1) * 14) / shown >= 220);
        QVERIFY(noWarnings());
    }

    // The page stays open while the language changes, so the new text has to come through its
    // bindings and not from a reload.
    void textFollowsTheLanguageAtOnce()
    {
        setProfile([](auto &u) { u.language = u"de"_s; });
        auto window = load(u"DashboardPage"_s, QSize(1024, 800));
        QVERIFY(window);
        QQuickItem *root = window->contentItem();
        const auto greeting = [root] { return find(root, u"greeting"_s)->property("text"); };
        const QString german = greeting().toString();
        // The page runs on the real clock here, so either German opening is accepted.
        QVERIFY(german.startsWith(u"Guten"_s) || german.startsWith(u"Hallo"_s));
        setProfile([](auto &u) { u.language = u"en"_s; });
        QTRY_VERIFY(!greeting().toString().startsWith(u"Guten"_s));
        QVERIFY(greeting().toString() != german);
    }

    // A change of the language re-evaluates what shows a text, a change of the profile what
    // shows the profile, and neither the other.
    void aChangeReEvaluatesOnlyWhatShowsIt()
    {
        setProfile([](auto &u) {
            u.language = u"de"_s;
            u.name = u"Ada"_s;
        });
        // The counters are fields of one plain JavaScript object. Raising such a field sends no
        // change signal, so counting inside a binding does not trigger that binding again, as a
        // counter declared as a QML property would.
        const QString scene = uR"(Item {
    objectName: "view"
    readonly property var runs: ({ greeting: 0, name: 0, text: 0 })
    DashboardController {
        id: dashboard
        texts: Texts
        learner: AppState.learner
        courses: AppState.courses
    }
    property string greeting: { runs.greeting++; return dashboard.greeting }
    property string name: { runs.name++; return dashboard.displayName }
    property string text: { runs.text++; return Texts.t("dailyGoal") }
})"_s;
        auto window = createScene(
            *engine, {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Home"_s}, scene,
            QSize(200, 200));
        QVERIFY(window);
        QQuickItem *view = find(window->contentItem(), u"view"_s);
        const auto runs = [view](const char *binding) {
            return view->property("runs")
                .value<QJSValue>()
                .property(QLatin1String(binding))
                .toInt();
        };
        // Loading may evaluate a binding more than once, so the counts are compared with these
        // starting values and not with fixed numbers.
        const int greeting = runs("greeting"), name = runs("name"), text = runs("text");

        setProfile([](auto &u) { u.name = u"Bea"_s; });
        QCOMPARE(view->property("name").toString(), u"Bea"_s);
        // The binding that shows the name may run more than once, but the other two must not run
        // at all, hence > here and equality below.
        QVERIFY(runs("name") > name);
        QCOMPARE(runs("greeting"), greeting);
        QCOMPARE(runs("text"), text);

        // The rename has raised this count, so the language change needs a new starting value for
        // it.
        const int renamed = runs("name");
        setProfile([](auto &u) { u.language = u"en"_s; });
        QCOMPARE(view->property("text").toString(), u"Daily goal"_s);
        QVERIFY(runs("greeting") > greeting);
        QVERIFY(runs("text") > text);
        QCOMPARE(runs("name"), renamed);
        QVERIFY(noWarnings());
    }

    void keyboardSwitchesPages()
    {
        auto window = load(u"HomeShell"_s, QSize(1280, 800));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Key shortcuts reach the active window, so it is activated before any key is sent.
        window->requestActivate();
        QQuickItem *shell = find(window->contentItem(), u"view"_s);
        QObject *controller = shell->property("shell").value<QObject *>();
        QVERIFY(controller);
        // The shell starts at index 0, so Ctrl+3 comes first: Ctrl+1 would pass without doing
        // anything. Each later key also moves to a different page.
        QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(controller->property("index").toInt(), 2);
        QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(controller->property("index").toInt(), 0);
        QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(controller->property("index").toInt(), 1);
        QVERIFY(noWarnings());
    }

    // Due reviews: the card, pressed as a screen reader does or tapped, opens the runner with
    // the due exercises under the review label and title; leaving it at once comes back.
    void theReviewCardStartsTheDueReviews()
    {
        setProfile([](auto &u) { u.language = u"de"_s; });
        SessionResult mistakes;
        mistakes.completed = true;
        // Both are answered wrong and not repeated, so they are due at once, unlike the card in
        // dashboardFigures that was put right on the second try.
        mistakes.results = {{exercise(u"Was ist ein Lysosom?"_s), false},
                            {exercise(u"Was ist ein Plastid?"_s), false}};
        run(state().learner()->finishSessionAt(mistakes, QDateTime::currentDateTime()));
        // The deck is shared with earlier tests and may hold other due cards, so two is a lower
        // limit and the checks below ask for the current count.
        QVERIFY(state().learner()->dueReviewCount() >= 2);

        // The dashboard sits in a StackView registered as Nav.stack, which gives it a place to
        // open the runner. On destruction the scene clears Nav.stack only if it still points to
        // this stack.
        auto window = createScene(*engine,
                                  {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s,
                                   u"Morvik.State"_s, u"Morvik.Home"_s},
                                  uR"(StackView {
    id: stack
    objectName: "view"
    anchors.fill: parent
    initialItem: DashboardPage {}
    Component.onCompleted: Nav.stack = stack
    Component.onDestruction: if (Nav.stack === stack) Nav.stack = null
})"_s,
                                  QSize(1024, 800), QUrl(u"qrc:/test/HomeScene.qml"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        QQuickItem *card = find(window->contentItem(), u"reviewCard"_s);
        QVERIFY(card && card->isVisible());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(card);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QString::number(state().learner()->dueReviewCount()) +
                                                 u" Wiederholungen fällig"_s);

        // Looks at the top page afresh on each call, so it can be retried while the runner is
        // opening. It gives null as long as the top page has no controller.
        const auto runnerShown = [&] {
            QQuickItem *top = currentPage(window.get());
            return top ? objectProperty(top, "controller") : nullptr;
        };
        // Both ways run on the same window. The runner is left without an answer, so the due count
        // is unchanged and the second pass expects the same total.
        for (const bool byReader : {true, false}) {
            if (byReader)
                a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            else
                click(window.get(), card);
            QTRY_VERIFY(runnerShown());
            QObject *runner = runnerShown();
            QCOMPARE(runner->property("title").toString(), u"Wiederholen"_s);
            QCOMPARE(runner->property("source").toString(), u"wiederholung"_s);
            QCOMPARE(runner->property("total").toInt(), state().learner()->dueReviewCount());
            // The exercises keep their own source.
            QCOMPARE(
                runner->property("exercises").value<ExerciseList>().exercises().first().source(),
                u"lektion:zellen"_s);
            QMetaObject::invokeMethod(runner, "requestLeave");
            // A depth of 1 means only the dashboard is left on the stack.
            QTRY_COMPARE(stack->property("depth").toInt(), 1);
            // The stack stays busy while pages are moving, and a click in that time could miss the
            // card on the second pass.
            QTRY_VERIFY(!stack->property("busy").toBool());
        }
        QVERIFY(noWarnings());
    }
};

// Generates the main function that creates the application and runs the tests. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestHome)
#include "tst_home.moc"
