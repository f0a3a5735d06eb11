/*
 * Starts one backend with a signed-in learner, stores sample courses in it, and opens the course
 * pages as inline QML in real windows over that state. scene() turns a short name into QML text,
 * load() puts it in a window, and the tests find items by object name and compare their
 * properties. All tests share the same state and language setting, so each sets its language
 * before loading a page, and the test that renames a course puts the title back.
 */
#include "course_samples.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "routes.h"
#include "state_over_backend.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

// The course pages load without a QML warning in both palettes, in German, English and
// Arabic, and show what their course holds.
class TestProjectsViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Works on the backend above. Members are destroyed in reverse order, so the session goes
    // before the backend it refers to.
    std::unique_ptr<StateOverBackend> m_session;
    CourseSamples m_samples;

    // Usable only once initTestCase has created the session.
    AppState &state() { return *m_session->state; }

    // The caller owns the window: when the pointer goes out of scope, the page closes.
    std::unique_ptr<QQuickWindow> load(const QString &view, QSize size = {1280, 800})
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Projects"_s},
                           view, size, QUrl(u"qrc:/test/ProjectsScene.qml"_s));
    }

    // Gives the QML text for a short page name, with the id of a sample course filled in. A name
    // that matches no branch, as "lesson map" does, gets the mind map, so a new name needs a
    // branch of its own above the last return.
    QString scene(const QString &name) const
    {
        if (name == u"projects"_s)
            return viewItem(u"ProjectsPage"_s);
        if (name == u"grouped"_s)
            return viewItem(u"ProjectPage"_s, u"projectId: \"%1\""_s.arg(m_samples.grouped));
        if (name == u"build"_s)
            return viewItem(u"ProjectPage"_s, u"projectId: \"%1\""_s.arg(m_samples.build));
        if (name == u"vocab"_s)
            return viewItem(u"VocabListPage"_s, u"projectId: \"%1\""_s.arg(m_samples.language));
        // The vocabulary page on the grouped course instead of the language course.
        if (name == u"no words"_s)
            return viewItem(u"VocabListPage"_s, u"projectId: \"%1\""_s.arg(m_samples.grouped));
        if (name == u"screen task"_s)
            return viewItem(u"NodeTaskPage"_s,
                            u"projectId: \"%1\"; nodeId: \"n1\""_s.arg(m_samples.build));
        if (name == u"block task"_s)
            return viewItem(u"NodeTaskPage"_s,
                            u"projectId: \"%1\"; nodeId: \"n3\""_s.arg(m_samples.grouped));
        // The mind map takes its data inline and needs no stored course. The raw string lets the
        // QML keep its quotes unescaped.
        return viewItem(
            u"MindmapView"_s,
            uR"(center: "Licht"; branches: [{ title: "Tageslicht", points: ["Morgens weich", "Mittags hart"] }, { title: "Blitz", points: ["Indirekt blitzen"] }])"_s);
    }

private slots:
    // The order matters: the backend must run before the session signs up, and the samples need a
    // signed-in learner. The state is registered before Quick starts, so the pages find it from
    // the first binding on.
    void initTestCase()
    {
        // This test links the course pages alone.
        Routes::leaveOut(Routes::LessonTask);
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"project-views@example.org"_s));
        // The greeting on the projects page is compared with this name later.
        run(state().learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        run(state().courses()->load());
        m_samples = CourseSamples::store(state());
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    // Undoes the setup in reverse: Quick stops while the state is still registered, so no page
    // loses it while in use.
    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    // Eight pages in two palettes and three languages make 48 rows, named like "vocab light ar".
    void viewsLoadCleanly_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        for (const char *view : {"projects", "grouped", "build", "vocab", "no words", "screen task",
                                 "block task", "lesson map"}) {
            for (const bool light : {false, true}) {
                for (const char *lang : {"de", "en", "ar"})
                    QTest::addRow("%s %s %s", view, light ? "light" : "dark", lang)
                        << QString::fromLatin1(view) << light << QString::fromLatin1(lang);
            }
        }
    }
    void viewsLoadCleanly()
    {
        QFETCH(QString, view);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        // Language and palette are set before the page is built, so its first bindings already use
        // them.
        setLearnerLanguage(state(), lang);
        AppTheme::use(light);
        auto window = load(scene(view));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Lets the event loop run a little, so warnings from delayed work arrive before they are
        // checked.
        QTest::qWait(50);
        // Grabbing needs a rendered frame, so this also covers drawing and not just loading.
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // What the pages show of their course, read off the items.
    void pagesShowTheirCourse()
    {
        // The texts compared below are German.
        setLearnerLanguage(state(), u"de"_s);
        auto projects = load(scene(u"projects"_s));
        QVERIFY(projects);
        // The courses may arrive after the window, so this retries until the controller counts the
        // four samples. The checks after it rely on that.
        QTRY_COMPARE(view(projects.get())
                         ->property("controller")
                         .value<QObject *>()
                         ->property("projectCount"),
                     QVariant(4));
        QCOMPARE(find(projects->contentItem(), u"greeting"_s)->property("text").toString(),
                 u"Hey Lena"_s);
        // The card for an empty list must exist but stay hidden; find() has to return it, as the
        // result is dereferenced.
        QVERIFY(!find(projects->contentItem(), u"emptyCard"_s)->isVisible());

        auto grouped = load(scene(u"grouped"_s));
        QVERIFY(grouped);
        // Waits until the item exists, because the next line dereferences what find() returns.
        QTRY_VERIFY(find(grouped->contentItem(), u"progressText"_s));
        QCOMPARE(find(grouped->contentItem(), u"progressText"_s)->property("text").toString(),
                 u"3 / 8 Blöcke"_s);
        QTRY_VERIFY(find(grouped->contentItem(), u"pendingCard"_s));
        QVERIFY(find(grouped->contentItem(), u"pendingCard"_s)->isVisible());
        QCOMPARE(find(grouped->contentItem(), u"bottomButton"_s)->property("text").toString(),
                 u"Weiterlernen"_s);

        auto task = load(scene(u"block task"_s));
        QVERIFY(task);
        QTRY_VERIFY(find(task->contentItem(), u"markDone"_s));
        QCOMPARE(find(task->contentItem(), u"title"_s)->property("text").toString(),
                 u"Tageslicht lesen"_s);
        auto screen = load(scene(u"screen task"_s));
        QVERIFY(screen);
        QTRY_VERIFY(find(screen->contentItem(), u"doneWhen"_s));
        QVERIFY(find(screen->contentItem(), u"doneWhen"_s)->isVisible());
        // The live guide is not part of the app yet: no button that would lead nowhere.
        QVERIFY(!find(screen->contentItem(), u"begin"_s)->isVisible());
        QVERIFY(noWarnings());
    }

    // Saving one course changes its card in place: every card, and what it holds, stays.
    void aSavedCourseKeepsEveryCard()
    {
        setLearnerLanguage(state(), u"de"_s);
        auto projects = load(scene(u"projects"_s));
        QVERIFY(projects);
        QTRY_VERIFY(find(projects->contentItem(), u"project"_s));
        // Takes the parent of the first card found and collects its children of the same name,
        // leaving out other children. It looks anew at each call and needs at least one card,
        // which the wait above ensures.
        const auto cards = [&projects] {
            QList<QQuickItem *> found;
            const auto items =
                find(projects->contentItem(), u"project"_s)->parentItem()->childItems();
            for (QQuickItem *item : items) {
                if (item->objectName() == u"project"_s)
                    found.append(item);
            }
            return found;
        };
        QTRY_COMPARE(cards().size(), 4);
        // A QPointer turns null when its item is deleted. With raw pointers, a new card at the
        // address of a deleted one could pass for the old one.
        QList<QPointer<QQuickItem>> before;
        for (QQuickItem *card : cards())
            before.append(card);
        before.first()->setProperty("opacity", 0.5); // something only that card holds

        // Shares the object held by the state, so setting the title below edits the course itself
        // and not a copy.
        std::shared_ptr<Project> course;
        for (const auto &p : state().courses()->projects()) {
            if (p->id == m_samples.language)
                course = p;
        }
        QVERIFY(course);
        const QString title = course->title;
        course->title = title + u" (neu)"_s;
        run(state().courses()->save(course));
        const QList<QQuickItem *> after = cards();
        QCOMPARE(after.size(), before.size());
        // Compares the items by identity and position: a rebuilt or moved card fails here even if
        // it looks the same.
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(after.at(i), before.at(i).get());
        QCOMPARE(after.first()->property("opacity").toDouble(), 0.5);
        // The cards stayed, and this shows that the new title reached one of them. The position of
        // the renamed course is not assumed.
        QStringList titles;
        for (QQuickItem *card : after)
            titles.append(card->property("title").toString());
        QVERIFY(titles.contains(title + u" (neu)"_s));

        // Puts the title back, since the state outlives this test.
        course->title = title;
        run(state().courses()->save(course));
        QVERIFY(noWarnings());
    }
};

// Windows need a GUI application object, which this macro creates, unlike QTEST_GUILESS_MAIN.
QTEST_MAIN(TestProjectsViews)
#include "tst_projects_views.moc"
