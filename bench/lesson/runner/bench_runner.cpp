// Moving to the next exercise in the runner, on the real page in a window.
//
// The runner page shows a session of every exercise type, over and over; each exercise is
// answered right, its answered state is drawn, then the runner moves on. Measured per move:
// the call itself (state, texts, the answer area made afresh) and the time from the call to
// the swap of the frame that shows the next exercise. Budget: one frame, 16 ms.
//
// Usage: bench-runner [rounds]   (on a display: xvfb-run -a -s "-screen 0 1280x900x24" ...)
#include "../../../tests/features/practice_samples.h"
#include "app_theme.h"
#include "card_answer.h"
#include "exercise_runner_controller.h"
#include "morvik_qml_plugins.h"
#include "texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0
                            : values.at(std::min<qsizetype>(values.size() - 1, values.size() * p));
}

// Runs the event loop until the window has swapped a frame.
void nextFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

QString typeName(const Exercise &e)
{
    if (e.type() == ExerciseType::flashcard && e.prompt().size() == 1)
        return u"teaching card"_s;
    return exerciseTypeName(e.type());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QQuickStyle::setStyle(u"Basic"_s);
    AppTheme::use(false);
    Texts texts(nullptr);
    texts.setLanguage(u"de"_s);
    Texts::setInstance(&texts);

    QTemporaryDir pictures;
    QList<Exercise> exercises;
    const QList<Exercise> every =
        PracticeSamples::everyType(PracticeSamples::pictureFiles(pictures.path()));
    for (int i = 0; i < rounds; ++i)
        exercises += every;

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Morvik.Ui\nimport Morvik.State\nimport Morvik.Practice\n"
        "Window { width: 1024; height: 900; visible: true; color: AppColors.bgDarkest\n"
        "  ExerciseRunnerPage { objectName: \"view\"; anchors.fill: parent\n"
        "    controller: ExerciseRunnerController { texts: Texts; title: \"Zellbiologie\" } } }",
        QUrl(u"qrc:/bench/Runner.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    QQuickItem *page = nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (child->objectName() == u"view"_s)
            page = child;
    }
    auto *runner = page ? qobject_cast<ExerciseRunnerController *>(
                              page->property("controller").value<QObject *>())
                        : nullptr;
    if (!runner)
        qFatal("No runner.");
    runner->setExercises(exercises);
    nextFrame(window);
    nextFrame(window);

    QList<double> calls, frames;
    QMap<QString, QList<double>> byType, callsByType;
    QElapsedTimer clock;
    while (!runner->isClosed()) {
        const Exercise shown = *runner->current();
        CardAnswer *card = runner->answerAs<CardAnswer>();
        const bool teaching = card && card->teaching();
        if (!teaching) {
            PracticeSamples::answer(*runner, true);
            if (!runner->canContinue())
                qFatal("Exercise %s could not be answered.", qPrintable(typeName(shown)));
            nextFrame(window);
        }
        // The move itself: the teaching card's button moves on as it rates.
        clock.start();
        if (teaching)
            card->understood();
        else
            runner->next();
        const double call = clock.nsecsElapsed() / 1e6;
        if (runner->isClosed())
            break;
        nextFrame(window);
        const double frame = clock.nsecsElapsed() / 1e6;
        calls.append(call);
        frames.append(frame);
        byType[typeName(*runner->current())].append(frame);
        callsByType[typeName(*runner->current())].append(call);
    }

    // What a frame costs when nothing changes: the floor under every move.
    QList<double> idle;
    for (int i = 0; i < 60; ++i) {
        clock.start();
        nextFrame(window);
        idle.append(clock.nsecsElapsed() / 1e6);
    }

    std::printf("%lld moves over %d rounds of %lld exercise types, 1024 x 900\n",
                static_cast<long long>(calls.size()), rounds, static_cast<long long>(every.size()));
    std::printf("  the call:          median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(calls, 0.5), percentile(calls, 0.95), percentile(calls, 1.0));
    std::printf("  call to the frame: median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0));
    std::printf("  a frame without change: median %.2f ms, p95 %.2f ms\n", percentile(idle, 0.5),
                percentile(idle, 0.95));
    std::printf("  by the type moved to, median / worst:     the call        call to the frame\n");
    for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
        const QList<double> &typeCalls = callsByType[it.key()];
        std::printf("    %-16s %21.2f / %5.2f ms %8.2f / %5.2f ms\n", qPrintable(it.key()),
                    percentile(typeCalls, 0.5), percentile(typeCalls, 1.0),
                    percentile(it.value(), 0.5), percentile(it.value(), 1.0));
    }
    return 0;
}
