/*
 * Each scene pairs a page with a preparation step that drives the page's controller by name,
 * through properties and invoked methods, and reports whether the wanted state was reached.
 * Replies arrive through the event loop, so the helpers wait for them instead of reading results
 * straight away. They build on each other: stepsIn starts from recommended, and the error-help
 * scene starts from stepsIn. Renaming a controller property or an item's object name breaks the
 * scenes at run time, not at compile time.
 */
#pragma once

// The scenes of the coding page and the writing coach in each of their phases, shared by the
// view test and the screenshot tool. The scripted provider answers from a `ModuleWorld`.

#include "coding_controller.h"
#include "module_samples.h"
#include "quick_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace ModuleScenes {

inline QObject *controllerOf(QQuickItem *view)
{
    return objectProperty(view, "controller");
}

// Runs the event loop until `busy` is false, or gives up after 20 seconds and returns false. It
// returns at once when nothing is running, so call it after the request has started. Idle does not
// mean success; callers check the outcome themselves.
inline bool idle(QObject *controller)
{
    return QTest::qWaitFor([controller] { return !controller->property("busy").toBool(); }, 20000);
}

// Does nothing when the view has no item named "page".
inline void scrollToEnd(QQuickItem *view)
{
    if (QQuickItem *page = findItem(view, QStringLiteral("page"))) {
        // Gives the layout time to settle, since contentHeight may still be the old value right
        // after a change.
        QTest::qWait(50);
        // Content of 2000 in a page 1300 high scrolls to 700; content shorter than the page is
        // held at 0 instead of going negative.
        page->setProperty(
            "contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
    }
}

// Enters a description, asks for a language and waits for the Recommend phase. A request that
// never gets there ends in false after 20 seconds.
inline bool recommended(QQuickItem *view)
{
    QObject *c = controllerOf(view);
    c->setProperty("description",
                   QStringLiteral("Eine kleine To-do-App, die meine Aufgaben in einer Datei "
                                  "speichert"));
    QMetaObject::invokeMethod(c, "recommend");
    return QTest::qWaitFor(
        [c] {
            return c->property("phase").value<CodingController::Phase>() ==
                   CodingController::Phase::Recommend;
        },
        20000);
}

// Goes from the recommendation to the steps in `language`, with `shown` counting the steps to be
// reached.
inline bool stepsIn(QQuickItem *view, const QString &language, int shown)
{
    if (!recommended(view))
        return false;
    QObject *c = controllerOf(view);
    QMetaObject::invokeMethod(c, "buildSteps", Q_ARG(QString, language));
    if (!idle(c))
        return false;
    // The first step needs no confirmation, so shown = 2 confirms once and shown = 1 not at all.
    for (int i = 1; i < shown; ++i)
        QMetaObject::invokeMethod(c, "confirmStep");
    // The phase is checked last because idle() would also be satisfied by a request that ended
    // without steps.
    return c->property("phase").value<CodingController::Phase>() == CodingController::Phase::Steps;
}

// Has the sample text evaluated and opens one result tab: 0 rating, 1 errors, 2 improvements, 3
// new version.
inline bool evaluatedOn(QQuickItem *view, int tab)
{
    QObject *c = controllerOf(view);
    c->setProperty("text",
                   QStringLiteral("Gestern bin ich in die Stadt gegangt, weil es hat geregnet. "
                                  "Ich habe ein schöne Kleid gekauft und ich habe mir gefreut."));
    QMetaObject::invokeMethod(c, "evaluate");
    // A resultNumber below 1 means no evaluation has arrived, even though the controller is idle
    // again.
    if (!idle(c) || c->property("resultNumber").toInt() < 1)
        return false;
    QQuickItem *results = nullptr;
    // The results item may appear later than the controller's data, so the lookup is repeated; the
    // condition also stores the item it finds.
    if (!QTest::qWaitFor([&] { return (results = findItem(view, QStringLiteral("results"))); }))
        return false;
    results->setProperty("current", tab);
    return true;
}

inline QList<Shot> all()
{
    const QString coding = viewItem(QStringLiteral("CodingPage"));
    const QString writing = viewItem(QStringLiteral("WritingCoachPage"));
    // Extra height for the coding scenes with steps, whose code and explanations need more room;
    // an empty size leaves the choice to the runner.
    const QSize tall(1280, 1300);
    return {
        {QStringLiteral("coding-describe"),
         coding,
         {},
         [](QQuickWindow *, QQuickItem *view) {
             // Fills in the field without sending a request, so the page stays in its first phase.
             controllerOf(view)->setProperty(
                 "description", QStringLiteral("Eine kleine To-do-App für die Konsole"));
             return true;
         }},
        {QStringLiteral("coding-recommend"),
         coding,
         {},
         [](QQuickWindow *, QQuickItem *view) { return recommended(view); }},
        {QStringLiteral("coding-steps-python"), coding, tall,
         [](QQuickWindow *, QQuickItem *view) {
             return stepsIn(view, QStringLiteral("Python"), 2);
         }},
        {QStringLiteral("coding-steps-javascript"), coding, tall,
         [](QQuickWindow *, QQuickItem *view) {
             return stepsIn(view, QStringLiteral("JavaScript"), 2);
         }},
        {QStringLiteral("coding-steps-cpp"), coding, tall,
         [](QQuickWindow *, QQuickItem *view) { return stepsIn(view, QStringLiteral("C++"), 1); }},
        {QStringLiteral("coding-error-help"), coding, tall,
         [](QQuickWindow *, QQuickItem *view) {
             if (!stepsIn(view, QStringLiteral("Python"), 1))
                 return false;
             QObject *c = controllerOf(view);
             c->setProperty("errorField",
                            QStringLiteral("  File \"todo.py\", line 3\n    for i in range(3)\n"
                                           "                     ^\nSyntaxError: expected ':'"));
             QMetaObject::invokeMethod(c, "fixError");
             if (!idle(c))
                 return false;
             // Scrolls once the controller is idle, so that the measured height can include what
             // the reply added.
             scrollToEnd(view);
             return true;
         }},
        {QStringLiteral("writing-input"),
         writing,
         {},
         [](QQuickWindow *, QQuickItem *view) {
             controllerOf(view)->setProperty("text", QStringLiteral("Gestern bin ich gegangt."));
             return true;
         }},
        {QStringLiteral("writing-rating"),
         writing,
         {},
         [](QQuickWindow *, QQuickItem *view) { return evaluatedOn(view, 0); }},
        {QStringLiteral("writing-errors"),
         writing,
         {},
         [](QQuickWindow *, QQuickItem *view) { return evaluatedOn(view, 1); }},
        {QStringLiteral("writing-improvements"),
         writing,
         {},
         [](QQuickWindow *, QQuickItem *view) { return evaluatedOn(view, 2); }},
        {QStringLiteral("writing-new-version"),
         writing,
         {},
         [](QQuickWindow *, QQuickItem *view) { return evaluatedOn(view, 3); }},
    };
}

} // namespace ModuleScenes
