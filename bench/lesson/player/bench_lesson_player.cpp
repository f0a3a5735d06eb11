// Opening a course block whose lesson is cached: from the tap (the block task page pushed on
// the app's page stack) to the first frame that shows the lesson player.
//
// Two cases, against a started morvik-backend whose AI provider (the scripted stand-in) wrote
// the lesson once beforehand:
//   memory: the lesson is in the application state's memory cache (the block opened again);
//   stored: a fresh application state (the app started again), so the lesson comes from the
//           learner's "lesson_cache" record through the local backend.
//
// Usage: bench-lesson-player [runs]   (on a display: xvfb-run -a bench-lesson-player)
#include "../../../tests/features/lesson_scenes.h"
#include "../../../tests/features/state_over_backend.h"
#include "app_theme.h"
#include "morvik_qml_plugins.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kEmail = u"bench-lessons@example.org"_s;
const QString kPassword = u"secret-1"_s;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double worst(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A window with the app's page stack, as the signed-in root has it.
std::unique_ptr<QQuickWindow> stackWindow(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import QtQuick.Controls
import Morvik.Ui
Window {
    width: 1280; height: 900; visible: true
    color: AppColors.bgDarkest
    function open(projectId, nodeId) {
        stack.push("qrc:/Morvik/Projects/NodeTaskPage.qml",
                   { projectId: projectId, nodeId: nodeId })
    }
    function play(lesson) {
        stack.push("qrc:/Morvik/Lessons/LessonPlayer.qml", { lesson: lesson, title: "Blende" })
    }
    function home() { stack.pop(null) }
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: Item {}
        Component.onCompleted: Nav.stack = stack
    }
}
)",
                      QUrl(u"qrc:/bench/LessonPlayer.qml"_s));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    return window;
}

bool showsPlayer(QQuickItem *stack)
{
    auto *top = stack->property("currentItem").value<QQuickItem *>();
    return top && QByteArray(top->metaObject()->className()).startsWith("LessonPlayer");
}

// One tap: milliseconds to the first frame that shows the player. The stack is
// cleared afterwards.
// `created`, when given, gets the time until the tap's own work (making the pages) is done.
double openOnce(QQuickWindow &window, const std::function<void()> &tap,
                QList<double> *created = nullptr)
{
    QQuickItem *stack = window.findChild<QQuickItem *>(u"stack"_s);
    QEventLoop loop;
    QElapsedTimer clock;
    double ms = -1;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (ms < 0 && showsPlayer(stack)) {
            ms = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    clock.start();
    tap();
    if (created)
        created->append(clock.nsecsElapsed() / 1e6);
    loop.exec();
    QObject::disconnect(connection);
    if (ms < 0)
        qFatal("The player did not show.");
    // Back to the start; leaving the player finishes the block, which is saved meanwhile.
    QTest::qWait(400);
    QMetaObject::invokeMethod(&window, "home");
    QTest::qWait(600);
    return ms;
}

// A tap on a course block.
double openBlock(QQuickWindow &window, const QString &projectId, const QString &nodeId,
                 QList<double> *created = nullptr)
{
    return openOnce(
        window,
        [&] {
            QMetaObject::invokeMethod(&window, "open", Q_ARG(QVariant, projectId),
                                      Q_ARG(QVariant, nodeId));
        },
        created);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QQuickStyle::setStyle(u"Basic"_s);

    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    provider.setResponder(&LessonSamples::lessonReply);
    Backend backend(providerBackendSettings(provider.baseUrl()));
    if (!backend.start())
        return 1;

    // The learner and a course whose blocks' lessons are written and stored once.
    StateOverBackend writer(backend);
    if (!writer.signUp(kEmail, kPassword))
        return 1;
    run(writer.state->learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
    Project::Fresh course;
    course.kind = u"general"_s;
    course.title = u"Fotografie lernen"_s;
    for (int i = 0; i <= runs; ++i) {
        ProjectNode node;
        node.id = ProjectNode::idFor(i);
        node.title = u"Die Blende verstehen, Teil %1"_s.arg(i + 1);
        course.nodes.append(node);
    }
    const QString projectId =
        run(writer.state->courses()->add(Project::fresh(course, QDateTime::currentDateTime())))->id;
    const UserProfile profile = *writer.state->learner()->profile();
    for (const ProjectNode &node : std::as_const(course.nodes))
        run(writer.state->lessons()->lessonFor(profile, node.title));
    const QString learnerId = writer.state->learner()->id();
    if (!QTest::qWaitFor(
            [&] {
                return run(writer.state->db()->getItems(learnerId, u"lesson_cache"_s)).size() ==
                       course.nodes.size();
            },
            10000))
        qFatal("The lessons were not stored.");
    const qsizetype asked = provider.requests().size();
    // The pictures come from a stand-in of the picture service on this machine.
    ImageScenes::World pictures;

    // The app started again: a fresh state whose memory cache is empty.
    StateOverBackend reader(backend);
    run(reader.state->auth()->login(kEmail, kPassword));
    if (!reader.waitFor(AppState::Screen::Home))
        qFatal("No sign-in.");
    // The projects page loads the courses first.
    run(reader.state->courses()->load());
    if (!LessonScenes::startPictures(pictures, *reader.state))
        return 1;
    AppState::setInstance(reader.state.get());
    AppTheme::use(false);
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    auto window = stackWindow(engine);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;

    // The first block also loads the pages' types, once in the app's life.
    const double cold = openBlock(*window, projectId, u"n0"_s);
    QList<double> stored;
    for (int i = 1; i <= runs; ++i)
        stored.append(openBlock(*window, projectId, ProjectNode::idFor(i)));
    QList<double> memory;
    QList<double> memoryCreated;
    for (int i = 1; i <= runs; ++i)
        memory.append(openBlock(*window, projectId, ProjectNode::idFor(i), &memoryCreated));
    // The player alone, pushed with its lesson, for how much of the above it is.
    const QVariant lesson = QVariant::fromValue(LessonValue(LessonSamples::photoLesson()));
    QList<double> playerOnly;
    for (int i = 1; i <= runs; ++i)
        playerOnly.append(openOnce(*window, [&] {
            QMetaObject::invokeMethod(window.get(), "play", Q_ARG(QVariant, lesson));
        }));
    // A frame of the open player with nothing new in it: what every frame costs here.
    QList<double> bare;
    {
        QMetaObject::invokeMethod(window.get(), "play", Q_ARG(QVariant, lesson));
        QTest::qWait(800);
        int idleFrames = 0;
        const auto counting = QObject::connect(window.get(), &QQuickWindow::frameSwapped,
                                               [&idleFrames] { ++idleFrames; });
        QTest::qWait(1000);
        QObject::disconnect(counting);
        std::printf("  frames drawn in a second while the open player rests: %d\n", idleFrames);
        for (int i = 0; i < runs; ++i) {
            QEventLoop loop;
            QElapsedTimer clock;
            const auto connection = QObject::connect(window.get(), &QQuickWindow::frameSwapped,
                                                     &loop, &QEventLoop::quit);
            clock.start();
            window->update();
            loop.exec();
            bare.append(clock.nsecsElapsed() / 1e6);
            QObject::disconnect(connection);
            QTest::qWait(50);
        }
        QMetaObject::invokeMethod(window.get(), "home");
    }
    if (provider.requests().size() != asked)
        qFatal("A cached lesson was built again.");
    window.reset();
    AppState::setInstance(nullptr);

    std::printf("Opening a block whose lesson is cached, to the player's first frame (%d runs)\n",
                runs);
    std::printf("  first block (stored, page types loading): %.1f ms\n", cold);
    std::printf("  stored: median %.1f ms, worst %.1f ms (budget 50 ms)\n", median(stored),
                worst(stored));
    std::printf("  memory: median %.1f ms, worst %.1f ms (budget 16 ms); the pages made after "
                "%.1f ms (median), the rest is the frame\n",
                median(memory), worst(memory), median(memoryCreated));
    std::printf("  the player alone, pushed with its lesson: median %.1f ms, worst %.1f ms\n",
                median(playerOnly), worst(playerOnly));
    std::printf("  a frame of the open player with nothing new (update to swap): median %.1f ms\n",
                median(bare));
    return 0;
}
