#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "routes.h"
#include "state_over_backend.h"

#include <QFile>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

using namespace Qt::StringLiterals;

// Every page of the route table with the app's modules: a page marked built has its file and
// opens on the page stack, the way the app opens it, without a QML error or warning; a page
// not built yet has no file, so its entries stay dimmed for a reason the table states.
class TestRoutes : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    QString m_topicCourse;
    QString m_programCourse;

    AppState &state() { return *m_session->state; }

    static QMetaEnum pages() { return QMetaEnum::fromType<Routes::Page>(); }

    QString storeCourse(const QString &kind, const QString &title)
    {
        Project::Fresh course;
        course.kind = kind;
        course.title = title;
        course.topic = title;
        for (int i = 0; i < 2; ++i) {
            ProjectNode node;
            node.id = ProjectNode::idFor(i);
            node.title = u"Block %1"_s.arg(i + 1);
            course.nodes.append(node);
        }
        return run(state().courses()->add(Project::fresh(course, QDateTime::currentDateTime())))
            ->id;
    }

    // What a page is opened with in the app, at the least: its course and block, or the
    // object it works on. Pages that need nothing are opened with nothing.
    QString propertiesOf(Routes::Page page) const
    {
        const QString course = u"{ projectId: \"%1\" }"_s.arg(m_topicCourse);
        switch (page) {
        case Routes::ProjectPage:
        case Routes::VocabListPage:
            return course;
        case Routes::NodeTaskPage:
            return u"{ projectId: \"%1\", nodeId: \"n0\" }"_s.arg(m_topicCourse);
        case Routes::BlockTask:
        case Routes::LessonTask:
            return u"{ task: topicBlock }"_s;
        case Routes::ProgramTask:
            return u"{ task: programBlock }"_s;
        case Routes::ProgramSetupPage:
        case Routes::BuildSetupPage:
            return u"{ topic: \"Fotografie\", context: \"\" }"_s;
        case Routes::LessonPlayer:
            return u"{ title: \"Block 1\" }"_s;
        case Routes::ExerciseRunnerPage:
            return u"{ controller: runner }"_s;
        default:
            return u"{}"_s;
        }
    }

    // A page stack with the page kit's navigation on it and the objects pages work on.
    QString stackWith(const QString &route, const QString &properties) const
    {
        return uR"(NodeTaskController {
    id: topicBlock
    texts: Texts; courses: AppState.courses; projectId: "%1"; nodeId: "n0"
}
NodeTaskController {
    id: programBlock
    texts: Texts; courses: AppState.courses; projectId: "%2"; nodeId: "n0"
}
ExerciseRunnerController { id: runner; texts: Texts; learner: AppState.learner }
StackView {
    id: stack
    objectName: "view"
    anchors.fill: parent
    initialItem: Item { objectName: "below" }
    Component.onCompleted: {
        Nav.stack = stack
        Nav.push(Routes.%3, %4)
    }
})"_s.arg(m_topicCourse, m_programCourse, route, properties);
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"routes@example.org"_s));
        run(state().learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        run(state().courses()->load());
        m_topicCourse = storeCourse(u"general"_s, u"Fotografie"_s);
        m_programCourse = storeCourse(u"program"_s, u"Blender"_s);
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void init() { clearWarnings(); }

    void everyPageHasItsFileExactlyWhenBuilt_data()
    {
        QTest::addColumn<int>("page");
        for (int i = 0; i < pages().keyCount(); ++i)
            QTest::addRow("%s", pages().key(i)) << pages().value(i);
    }
    void everyPageHasItsFileExactlyWhenBuilt()
    {
        QFETCH(int, page);
        const auto route = static_cast<Routes::Page>(page);
        const QString file = Routes::file(route);
        QVERIFY2(file.startsWith(u":/Morvik/"_s) && file.endsWith(u".qml"_s), qPrintable(file));
        QVERIFY2(QFile::exists(file) == Routes::built(route),
                 qPrintable(u"%1 is %2 but its file is %3"_s.arg(
                     file, Routes::built(route) ? u"built"_s : u"not built"_s,
                     QFile::exists(file) ? u"there"_s : u"missing"_s)));
        QCOMPARE(Routes::url(route), Routes::built(route) ? u"qrc"_s + file : QString());
    }

    void noTwoPagesShareAFile()
    {
        QSet<QString> files;
        for (int i = 0; i < pages().keyCount(); ++i)
            files.insert(Routes::file(static_cast<Routes::Page>(pages().value(i))));
        QCOMPARE(files.size(), pages().keyCount());
    }

    void everyBuiltPageOpens_data()
    {
        QTest::addColumn<int>("page");
        for (int i = 0; i < pages().keyCount(); ++i) {
            if (Routes::built(static_cast<Routes::Page>(pages().value(i))))
                QTest::addRow("%s", pages().key(i)) << pages().value(i);
        }
    }
    void everyBuiltPageOpens()
    {
        QFETCH(int, page);
        const auto route = static_cast<Routes::Page>(page);
        auto window = createScene(
            *engine,
            {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
             u"Morvik.Projects"_s, u"Morvik.Practice"_s},
            stackWith(QString::fromLatin1(pages().valueToKey(page)), propertiesOf(route)),
            QSize(1280, 900), QUrl(u"qrc:/test/RoutesScene.qml"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        QVERIFY(stack);
        // Pushed and built: the stack shows the page, not what lies below it.
        QTRY_VERIFY(stack->property("depth").toInt() >= 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QQuickItem *shown = currentPage(window.get());
        QVERIFY(shown);
        QVERIFY(shown->objectName() != u"below"_s);
        // What the page starts on its own (loads, timers, failing AI calls) has its time.
        QTest::qWait(500);
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }
};

QTEST_MAIN(TestRoutes)
#include "tst_routes.moc"
