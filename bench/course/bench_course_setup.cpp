// Course setup against its ideal, and the project page of the largest courses.
//
// First: a course is planned and built through a started morvik-backend whose AI provider
// (the scripted stand-in) answers every call after a fixed latency. The wall time from the
// plan request to the stored course is compared with the ideal: the critical path of the
// batching rules (areas three at a time, sub-areas three at a time inside each sub-course,
// every chain's calls one after another) times the latency.
// Then: the project page with 300 blocks in 12 folders in a window: time to the first frame
// and the frame times while it scrolls from top to bottom.
//
// Usage: bench-course-setup [latency-ms] [runs]   (on a display: xvfb-run -a bench-course-setup)
#include "../../tests/features/state_over_backend.h"
#include "../../tests/support/course_world.h"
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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0
                            : values.at(std::min<qsizetype>(values.size() - 1, values.size() * p));
}

struct Scenario
{
    QString name;
    QString subject;
    QString kind;
    QStringList areas;
    int subAreas = 0; ///< per level of a language course (sub-courses)
    /// Calls on the critical path: the plan, then per batch of three areas its longest chain.
    int idealCalls() const
    {
        int calls = 1;
        for (int built = 0; built < areas.size(); built += 3) {
            // A plain area: its list and its check. A sub-course: its plan, then per batch of
            // three sub-areas a list and a check.
            calls += subAreas > 0 ? 1 + 2 * ((subAreas + 2) / 3) : 2;
        }
        return calls;
    }
};

CourseWorld worldOf(const Scenario &scenario)
{
    CourseWorld world;
    world.areas.insert(scenario.subject, scenario.areas);
    world.kinds.insert(scenario.subject, scenario.kind);
    for (const QString &area : scenario.areas) {
        world.blockCount.insert(area, 12);
        if (scenario.subAreas > 0) {
            QStringList fields;
            for (int i = 1; i <= scenario.subAreas; ++i)
                fields.append(u"%1 Feld %2"_s.arg(area).arg(i));
            world.areas.insert(scenario.subject + u' ' + area, fields);
            for (const QString &field : fields)
                world.blockCount.insert(field, 12);
        }
    }
    return world;
}

// One planning and build, as the setup page runs them; milliseconds from the plan request to
// the stored course.
double setupOnce(StateOverBackend &session, const Scenario &scenario)
{
    AppState &state = *session.state;
    QElapsedTimer clock;
    clock.start();
    const UserProfile profile = *state.learner()->profile();
    const QJsonObject plan = run(state.courseAi()->planLearningTopic(profile, scenario.subject));
    CourseRequest request;
    request.subject = scenario.subject;
    request.kind = plan.value(u"kind"_s).toString();
    for (const QJsonValue &area : plan.value(u"areas"_s).toArray())
        request.areas.append({area.toObject().value(u"title"_s).toString(), {}, false, {}});
    const CourseBuildResult result =
        run(state.builder()->buildCourse(request, [](const QString &) {}));
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!result.project || result.project->nodes.isEmpty())
        qFatal("The course was not built.");
    return ms;
}

struct FrameClock : QObject
{
    QElapsedTimer clock;
    QList<double> intervals;
    double last = -1;
    void swapped()
    {
        const double now = clock.nsecsElapsed() / 1e6;
        if (last >= 0)
            intervals.append(now - last);
        last = now;
    }
};

void projectPage(AppState &state)
{
    Project::Fresh parts;
    parts.kind = u"general"_s;
    parts.title = u"Medizin"_s;
    parts.planCenter = u"Medizin"_s;
    for (int i = 0; i < 300; ++i) {
        ProjectNode node;
        node.id = ProjectNode::idFor(i);
        node.group = u"Bereich %1"_s.arg(i / 25 + 1);
        node.title = u"Block %1 mit einem längeren Titel"_s.arg(i + 1);
        node.goal = u"Du kannst erklären, worum es in diesem Block geht, und es anwenden."_s;
        node.done = i < 40;
        parts.nodes.append(node);
    }
    const auto project =
        run(state.courses()->add(Project::fresh(parts, QDateTime::currentDateTime())));

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(u"import QtQuick\nimport Morvik.Ui\nimport Morvik.State\nimport "
                      "Morvik.Projects\nWindow { width: 1280; height: 900; visible: true; color: "
                      "AppColors.bgDarkest\n ProjectPage { objectName: \"view\"; anchors.fill: "
                      "parent; projectId: \"%1\" } }"_s.arg(project->id)
                          .toUtf8(),
                      QUrl(u"qrc:/bench/Page.qml"_s));
    QElapsedTimer toFirst;
    toFirst.start();
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    QEventLoop first;
    QObject::connect(window, &QQuickWindow::frameSwapped, &first, &QEventLoop::quit);
    first.exec();
    const double firstFrame = toFirst.nsecsElapsed() / 1e6;

    std::function<QQuickItem *(QQuickItem *)> findList = [&findList](QQuickItem *under) {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == u"mindmap"_s)
                return child;
            if (QQuickItem *found = findList(child))
                return found;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    QQuickItem *list = findList(window->contentItem());
    if (!list)
        qFatal("No mind map.");
    // Down the whole list in steps of 40 pixels, one step per frame.
    FrameClock frames;
    frames.clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, &frames, &FrameClock::swapped);
    QEventLoop scroll;
    QObject::connect(window, &QQuickWindow::frameSwapped, &scroll, [&] {
        const double y = list->property("contentY").toDouble();
        const double end = list->property("contentHeight").toDouble() - list->height();
        if (y >= end - 1 || frames.intervals.size() > 2000) {
            scroll.quit();
            return;
        }
        list->setProperty("contentY", std::min(end, y + 40));
    });
    list->setProperty("contentY", 1.0);
    scroll.exec();
    std::printf("project page, 300 blocks in 12 folders: first frame %.0f ms; scrolling %lld "
                "frames: median %.1f ms, p95 %.1f ms, worst %.1f ms\n",
                firstFrame, static_cast<long long>(frames.intervals.size()),
                median(frames.intervals), percentile(frames.intervals, 0.95),
                percentile(frames.intervals, 1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    const int latency = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;

    const QStringList levels{u"A1 – Anfänger"_s,        u"A2 – Grundlagen"_s,
                             u"B1 – Mittelstufe"_s,     u"B2 – Gute Mittelstufe"_s,
                             u"C1 – Fortgeschritten"_s, u"C2 – Muttersprachliches Niveau"_s};
    const QList<Scenario> scenarios{
        {u"7 areas, Komplett"_s,
         u"Fotografie"_s,
         u"general"_s,
         {u"Kamera"_s, u"Licht"_s, u"Bildgestaltung"_s, u"Objektive"_s, u"Porträt"_s,
          u"Landschaft"_s, u"Bearbeitung"_s},
         0},
        {u"language, 6 levels x 6 fields"_s, u"Koptisch"_s, u"language"_s, levels, 6},
    };

    ScriptedProvider provider;
    provider.listen();
    QVariantMap settings = providerBackendSettings(provider.baseUrl());
    Backend backend(settings);
    if (!backend.start())
        qFatal("The backend did not start.");
    StateOverBackend session(backend);
    if (!session.signUp(u"bench@example.org"_s))
        qFatal("Signing up failed.");
    run(session.state->courses()->load());

    for (const Scenario &scenario : scenarios) {
        const CourseWorld world = worldOf(scenario);
        provider.setResponder([&world, latency](const ProviderRequest &request) {
            ScriptedProvider::Reply reply = world.reply(request);
            reply.delayMs = latency;
            return reply;
        });
        QList<double> ratios;
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            provider.clear();
            provider.setResponder([&world, latency](const ProviderRequest &request) {
                ScriptedProvider::Reply reply = world.reply(request);
                reply.delayMs = latency;
                return reply;
            });
            const double ms = setupOnce(session, scenario);
            times.append(ms);
            ratios.append(ms / (scenario.idealCalls() * latency));
        }
        // Where the time beyond the ideal goes: from a list's answer at the provider to its
        // check's arrival there (the round trip through backend and app between two calls).
        QList<double> gaps;
        const QList<ProviderRequest> sent = provider.requests();
        for (const ProviderRequest &check : sent) {
            if (courseCallOf(check) != CourseCall::verify)
                continue;
            for (const ProviderRequest &list : sent) {
                if (courseCallOf(list) == CourseCall::blocks &&
                    taskLine(list, u"Bereich"_s) == taskLine(check, u"Bereich"_s) &&
                    taskLine(list, u"Thema"_s) == taskLine(check, u"Thema"_s))
                    gaps.append(double(check.receivedMs - list.answeredMs));
            }
        }
        std::printf("  between a list's answer and its check: median %.0f ms, worst %.0f ms\n",
                    median(gaps), percentile(gaps, 1.0));
        std::printf("%s: %lld calls, ideal %d ms, measured median %.0f ms (runs %s), "
                    "measured / ideal %.3f\n",
                    qPrintable(scenario.name), static_cast<long long>(provider.requests().size()),
                    scenario.idealCalls() * latency, median(times), qPrintable([&] {
                        QStringList t;
                        for (double v : times)
                            t.append(QString::number(v, 'f', 0));
                        return t.join(u' ');
                    }()),
                    median(ratios));
    }

    AppState::setInstance(session.state.get());
    AppTheme::use(false);
    projectPage(*session.state);
    AppState::setInstance(nullptr);
    return 0;
}
