/*
 * Drives the practice pages in real windows with synthetic clicks and keys, and compares what the
 * items show with what the controller behind them holds. One scripted provider, backend, signed-in
 * session and picture service are built once and shared by the tests, while init puts language,
 * palette, random seed and collected warnings back to a known start. A test gets its page from
 * runnerOver, which adds exercises and keyboard focus, or from load with QML text of its own or of
 * a named scene. The returned window has to be held for as long as items and controllers found in
 * it are used. Each test ends with noWarnings, so a QML warning fails it even when its other
 * checks pass.
 */
#include "../support/scripted_provider.h"
#include "image_scenes.h"
#include "morvik_qml_plugins.h"
#include "practice_scenes.h"
#include "practice_session.h"
#include "state_over_backend.h"

#include <QAccessible>
#include <QJSValue>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace PracticeScenes;

// The runner page in every state loads without a QML warning in both palettes, in German,
// English and Arabic; it works by keyboard alone and asks before leaving; and the practice
// session goes from the runner to the completion page and back on a real page stack.
class TestPracticeViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order: the session goes before the backend it was built
    // over, and the backend before the provider whose address it was given. Keep this order.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    // Removed with its contents when the test object goes, so the picture files outlast the scenes
    // that use them.
    QTemporaryDir m_pictures;
    ImageScenes::World m_commons;
    QList<Shot> m_scenes;

    // Usable only once initTestCase has built m_session; before that the pointer is null.
    AppState &state() { return *m_session->state; }

    std::unique_ptr<QQuickWindow> load(const QString &content, QSize size = QSize(1024, 900))
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                            u"Morvik.Practice"_s},
                           content, size, QUrl(u"qrc:/test/PracticeScene.qml"_s));
    }

    // The runner page over these exercises, shown and with the keys.
    std::unique_ptr<QQuickWindow> runnerOver(const QList<Exercise> &exercises)
    {
        // QVERIFY cannot be used here, since it returns without a value. A null window reports the
        // failure instead, and callers check for it first.
        auto window = load(runnerView());
        if (!window || !QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        runnerOf(view(window.get()))->setExercises(exercises);
        // Key events go to the active window, so the keyboard tests need activation as well as
        // exposure.
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    Shot sceneNamed(const QString &name) const
    {
        for (const Shot &shot : m_scenes) {
            if (shot.name == name)
                return shot;
        }
        // The name has to match one from PracticeScenes::all; any other yields a
        // default-constructed Shot with no scene in it.
        return {};
    }

private slots:
    void initTestCase()
    {
        // Listening comes before baseUrl() is read for the backend settings below.
        QVERIFY(m_provider.listen());
        // The reply is the same whatever is asked, so no test depends on the wording of a request.
        m_provider.setResponder([](const ProviderRequest &) {
            return ScriptedProvider::chat(u"{\"correct\":false}"_s);
        });
        m_backend = std::make_unique<Backend>(providerBackendSettings(m_provider.baseUrl()));
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"practice-views@example.org"_s));
        run(state().learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        // The instance is a plain pointer and m_session keeps the ownership, which is why
        // cleanupTestCase has to take it back.
        AppState::setInstance(m_session->state.get());
        // Pictures for search terms come from a stand-in of the picture service.
        QVERIFY(m_commons.start());
        state().images()->setBaseUrl(QUrl(m_commons.commons.baseUrl()));
        // Built after the state is in place and before any data function runs, because Qt Test
        // calls initTestCase first. The term passed here is the one aPictureForTheSearchTerm
        // compares with.
        m_scenes = PracticeScenes::all(PracticeSamples::pictureFiles(m_pictures.path()),
                                       ImageScenes::kDiagram);
        startQuick();
    }

    void cleanupTestCase()
    {
        // The QML side stops while the state is still installed; only then is the instance
        // cleared, ahead of the state's own destruction with m_session.
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void init()
    {
        // Runs before each data row too, so a warning from one row is not counted against the
        // next.
        clearWarnings();
        // The expected texts further down are German, so the language is reset even after a row
        // that ran in another one.
        setLearnerLanguage(state(), u"de"_s);
        AppTheme::use(false);
        // A fixed seed repeats the controller's random choices in every run. Tests that go by
        // position, such as the digit keys for the word chips, rely on it.
        ExerciseRunnerController::seedRandom(3);
    }

    void viewsLoadCleanly_data() { addSceneRows(std::as_const(m_scenes)); }
    void viewsLoadCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        // Language and palette replace the defaults from init before the page is loaded, so its
        // first bindings already see them.
        setLearnerLanguage(state(), lang);
        AppTheme::use(light);
        const Shot shot = sceneNamed(scene);
        auto window = load(shot.view, shot.size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(shot.prepare(window.get(), view(window.get())));
        // Gives the event loop a moment, so that delayed work can still raise its warnings before
        // they are checked.
        QTest::qWait(30);
        // Grabbing renders the scene, so problems that appear only while drawing count as well.
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // What the page shows, read off its items.
    void thePageShowsTheExercise()
    {
        auto window = runnerOver(PracticeSamples::list(u"mc mc"_s));
        QVERIFY(window);
        QQuickItem *page = view(window.get());
        ExerciseRunnerController *r = runnerOf(page);
        QCOMPARE(find(page, u"counter"_s)->property("text").toString(), u"1 / 2"_s);
        QCOMPARE(find(page, u"title"_s)->property("text").toString(),
                 u"Zellbiologie · Die Zelle"_s);
        QCOMPARE(find(page, u"typeLabel"_s)->property("text").toString(), u"ÜBUNGEN"_s);
        QVERIFY(find(page, u"check"_s)->isVisible());
        QVERIFY(!find(page, u"check"_s)->isEnabled());
        QVERIFY(!find(page, u"continue"_s)->isVisible());
        // A screen reader finds each choice by its text and chooses it with its press action.
        QAccessibleInterface *second =
            QAccessible::queryAccessibleInterface(find(page, u"option1"_s));
        QVERIFY(second);
        QCOMPARE(second->role(), QAccessible::Button);
        QCOMPARE(second->text(QAccessible::Name), u"Ja 1"_s);
        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(r->answerAs<ChoiceAnswer>()->selected(), 1);
        QVERIFY(second->state().checked);
        // A second choice replaces the first, from 1 to 0. Option 1 is the right one, so checking
        // now gives the wrong-answer feedback below.
        click(window.get(), find(page, u"option0"_s));
        QCOMPARE(r->answerAs<ChoiceAnswer>()->selected(), 0);
        QVERIFY(find(page, u"check"_s)->isEnabled());
        click(window.get(), find(page, u"check"_s));
        QVERIFY(r->answered());
        QVERIFY(find(page, u"feedback"_s)->isVisible());
        QCOMPARE(find(page, u"verdict"_s)->property("text").toString(), u"Nicht ganz"_s);
        // U+2068 and U+2069 isolate the inserted answer, so its writing direction cannot disturb
        // the sentence around it. They are part of the text and must be in the comparison.
        QCOMPARE(find(page, u"solution"_s)->property("text").toString(),
                 u"Richtig wäre: \u2068Ja 1\u2069"_s);
        QCOMPARE(find(page, u"continue"_s)->property("text").toString(), u"Weiter"_s);
        QVERIFY(!find(page, u"option1"_s)->isEnabled());
        // The bar goes to one half over 320 ms.
        QQuickItem *track = find(page, u"progress"_s);
        // The bar counts answered exercises, one of two here, while the counter moves to 2 / 2
        // only after the continue button.
        QTRY_COMPARE(find(page, u"progressFill"_s)->width(), track->width() / 2);
        click(window.get(), find(page, u"continue"_s));
        QCOMPARE(find(page, u"counter"_s)->property("text").toString(), u"2 / 2"_s);
        QVERIFY(!find(page, u"feedback"_s)->isVisible());
        QVERIFY(noWarnings());
    }

    // An exercise with a search term shows the picture found for it, 180 high, made afresh
    // for the next exercise.
    void aPictureForTheSearchTerm()
    {
        const Shot shot = sceneNamed(u"multipleChoice-with-picture"_s);
        auto window = load(shot.view, shot.size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *page = view(window.get());
        QVERIFY(shot.prepare(window.get(), page));
        QQuickItem *picture = find(page, u"picture"_s);
        QVERIFY(picture);
        QCOMPARE(picture->property("boxHeight").toInt(), 180);
        QCOMPARE(picture->property("query").toString(), ImageScenes::kDiagram);
        // The frame has no height until a picture is there, so a positive height shows that it
        // arrived. The wait is longer than the five-second default of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(find(page, u"pictureFrame"_s)->height() > 0, 10000);
        // 180 is an upper limit: a picture may end up lower than its box.
        QVERIFY(find(page, u"pictureFrame"_s)->height() <= 180);
        runnerOf(page)->next();
        // The item is gone, not just hidden, so the picture pointer must not be used from here on.
        QVERIFY(!find(page, u"picture"_s));
        QVERIFY(noWarnings());
    }

    void byKeyboardAlone()
    {
        auto window = runnerOver(PracticeSamples::list(u"mc gap free sentence"_s));
        QVERIFY(window);
        ExerciseRunnerController *r = runnerOf(view(window.get()));
        // Digit keys count from 1 and options from 0, so key 2 selects option 1.
        QTest::keyClick(window.get(), Qt::Key_2);
        QCOMPARE(r->answerAs<ChoiceAnswer>()->selected(), 1);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(r->answered());
        QVERIFY(r->lastCorrect());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(r->index(), 1);
        // The text field has the keys at once; Enter checks, and Enter again goes on.
        QTRY_COMPARE(focusedName(window.get()), u"answerField"_s);
        type(window.get(), u"Mitochondrie"_s);
        QCOMPARE(r->answerAs<TypedAnswer>()->typed(), u"Mitochondrie"_s);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(r->answered());
        QVERIFY(r->lastCorrect());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(r->index(), 2);
        // A free text takes Enter as a new line; Ctrl+Enter checks it.
        QTRY_COMPARE(focusedName(window.get()), u"answerField"_s);
        type(window.get(), u"Zelle"_s);
        QTest::keyClick(window.get(), Qt::Key_Return);
        type(window.get(), u"Kern"_s);
        QCOMPARE(r->answerAs<TypedAnswer>()->typed(), u"Zelle\nKern"_s);
        QVERIFY(!r->answered());
        QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(r->answered());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(r->index(), 3);
        // Word chips by their place in the word bank: die, Zelle, teilt, sich.
        for (const Qt::Key key : {Qt::Key_3, Qt::Key_2, Qt::Key_2, Qt::Key_1})
            QTest::keyClick(window.get(), key);
        // A picked chip leaves the bank and the rest are renumbered. From sich, Zelle, die, teilt,
        // key 3 takes die, key 2 Zelle, key 2 again teilt, which has moved up, and key 1 the
        // remaining sich.
        QCOMPARE(r->answerAs<SentenceAnswer>()->picked()->count(), 4);
        // Key_Enter is the keypad key, which has to check just as Key_Return does.
        QTest::keyClick(window.get(), Qt::Key_Enter);
        QVERIFY(r->lastCorrect());
        QTest::keyClick(window.get(), Qt::Key_Return);
        // Going on from the last exercise closes the session instead of raising the index.
        QVERIFY(r->isClosed());
        QVERIFY(noWarnings());
    }

    // Buttons that go with the answer hand the keys back to the page: Enter still goes on.
    void aRatingByKeyboardKeepsTheKeys()
    {
        auto window = runnerOver(PracticeSamples::list(u"open mc"_s));
        QVERIFY(window);
        QQuickItem *page = view(window.get());
        ExerciseRunnerController *r = runnerOf(page);
        QTRY_COMPARE(focusedName(window.get()), u"answerField"_s);
        type(window.get(), u"Zum Wachsen"_s);
        QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(r->answered());
        QQuickItem *hadIt = find(page, u"hadIt"_s);
        QTRY_VERIFY(hadIt->isVisible());
        // Focus is put on the button on purpose: rating takes it away from the page, which is the
        // case under test.
        hadIt->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Space);
        QVERIFY(r->answerAs<OpenAnswer>()->rated());
        // Focus has to land on a visible item first, or the Return below would not reach the page.
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(r->index(), 1);
        QVERIFY(noWarnings());
    }

    void leavingAsksOnceThereAreAnswers()
    {
        auto window = runnerOver(PracticeSamples::list(u"mc mc"_s));
        QVERIFY(window);
        QQuickItem *page = view(window.get());
        ExerciseRunnerController *r = runnerOf(page);
        // One given answer is what makes closing ask; leavingAtOnceWithoutAnswers covers the other
        // case.
        PracticeSamples::answer(*r, true);
        click(window.get(), find(page, u"close"_s));
        QVERIFY(r->leaving());
        // A Qt Quick popup is a QObject but not a QQuickItem, so it is looked up with findChild.
        QObject *dialog = page->findChild<QObject *>(u"leaveDialog"_s);
        QVERIFY(dialog);
        // A popup reports opened only when its enter transition is over, so the Escape below meets
        // a finished dialog.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), u"Übung beenden?"_s);
        // Escape dismisses the dialog: the session stays.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // Waits until the dialog is fully gone, because the next Escape is meant for the page and
        // not for the dialog.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!r->leaving());
        QVERIFY(!r->isClosed());
        // The back action asks again; "Fertig" leaves.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(r->leaving());
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Items in a popup can hang below the window's overlay rather than the page, so the
        // window's whole content is searched when the page does not have the button.
        QQuickItem *leave = qobject_cast<QQuickItem *>(page->findChild<QObject *>(u"leave"_s));
        if (!leave) {
            const auto buttons = window->contentItem()->findChildren<QQuickItem *>(u"leave"_s);
            leave = buttons.value(0);
        }
        QVERIFY(leave);
        QMetaObject::invokeMethod(leave, "clicked");
        QVERIFY(r->isClosed());
        // Leaving early still yields a result: marked as not completed, but with the one answer
        // given.
        QVERIFY(!r->sessionResult()->completed);
        QCOMPARE(r->sessionResult()->results.size(), 1);
        QVERIFY(noWarnings());
    }

    void leavingAtOnceWithoutAnswers()
    {
        auto window = runnerOver(PracticeSamples::list(u"mc"_s));
        QVERIFY(window);
        QQuickItem *page = view(window.get());
        click(window.get(), find(page, u"close"_s));
        QVERIFY(runnerOf(page)->isClosed());
        // Without an answer there is no result at all, not an empty one.
        QVERIFY(!runnerOf(page)->sessionResult());
        QVERIFY(noWarnings());
    }

    // The whole session on a page stack: the runner, the completion page, "Nochmal" with the
    // list in its first option order, and the outcome handed to the caller.
    void aSessionOnThePageStack()
    {
        // The empty initial item makes the depth 1 outside a session. On destruction Nav.stack is
        // cleared only if it still points to this stack, so another scene's stack is left alone.
        const QString scene = uR"(StackView {
    id: stack
    objectName: "view"
    anchors.fill: parent
    property var outcome: undefined
    property int doneCalls: 0
    initialItem: Item {}
    Component.onCompleted: Nav.stack = stack
    Component.onDestruction: if (Nav.stack === stack) Nav.stack = null
    function begin(list) {
        Practice.start(list, "lektion:zellen", "Zellen", o => { outcome = o; doneCalls++ })
    }
})"_s;
        auto window = load(scene);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        const QList<Exercise> exercises = PracticeSamples::list(u"mc sentence"_s);
        // Arguments of a QML function are passed as QVariant, so the list is wrapped in one and
        // the argument type is named QVariant.
        QMetaObject::invokeMethod(stack, "begin",
                                  Q_ARG(QVariant, QVariant::fromValue(ExerciseList(exercises))));
        const auto top = [&] { return currentPage(window.get()); };
        QTRY_VERIFY(top() && runnerOf(top()));
        ExerciseRunnerController *first = runnerOf(top());
        QCOMPARE(first->queue(), exercises);
        // Three answers for two exercises: the one answered wrongly comes back at the end of the
        // queue. Wrong, right, right gives the score 2 / 3.
        for (const QChar a : u"WRR"_s) {
            PracticeSamples::answer(*first, a == u'R');
            first->next();
        }
        // The completion page follows the runner's.
        QTRY_VERIFY(top() && find(top(), u"again"_s));
        // Depth 2 is the empty item plus the completion page, so that page took the runner's place
        // instead of lying on top of it.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QCOMPARE(find(top(), u"score"_s)->property("text").toString(), u"2 / 3"_s);
        // Pressed as a screen reader would: the button may lie below the page's fold.
        QMetaObject::invokeMethod(find(top(), u"again"_s), "clicked");
        // Only the address of first is compared; its page has left the stack and it must not be
        // dereferenced any more.
        QTRY_VERIFY(top() && runnerOf(top()) && runnerOf(top()) != first);
        ExerciseRunnerController *again = runnerOf(top());
        QCOMPARE(again->queue(), exercises);
        for (int i = 0; i < exercises.size(); ++i) {
            PracticeSamples::answer(*again, true);
            again->next();
        }
        // The runner page has a continue button too, so the absence of a runner is what identifies
        // the completion page.
        QTRY_VERIFY(top() && find(top(), u"continue"_s) && !runnerOf(top()));
        // Finishing a round, even the second, does not call back; leaving the completion page
        // does, exactly once.
        QCOMPARE(stack->property("doneCalls").toInt(), 0);
        QMetaObject::invokeMethod(find(top(), u"continue"_s), "clicked");
        QTRY_COMPARE(stack->property("doneCalls").toInt(), 1);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        // A JavaScript object in a var property can arrive wrapped in a QJSValue, which has to be
        // converted before toMap() gives its entries.
        QVariant given = stack->property("outcome");
        if (given.metaType() == QMetaType::fromType<QJSValue>())
            given = given.value<QJSValue>().toVariant();
        const QVariantMap outcome = given.toMap();
        QCOMPARE(outcome.value(u"result"_s).toMap().value(u"correctCount"_s).toInt(), 2);
        QVERIFY(outcome.value(u"xpGained"_s).toInt() >= 20);
        QVERIFY(noWarnings());
    }

    // An empty list: the caller hears null at once and no page opens.
    void anEmptyStartCallsBackWithNull()
    {
        const QString scene = uR"(Item {
    objectName: "view"
    property int nulls: 0
    property exerciseList none
    Component.onCompleted: Practice.start(none, "x", "", o => { if (o === null) nulls++ })
})"_s;
        auto window = load(scene, QSize(200, 200));
        QVERIFY(window);
        // The start runs in Component.onCompleted, so the callback has already been counted when
        // load returns and no waiting is needed. The strict comparison with null would not count
        // undefined.
        QCOMPARE(view(window.get())->property("nulls").toInt(), 1);
        QVERIFY(noWarnings());
    }
};

// The class is declared in a .cpp file, so its moc output is included below it, where the full
// definition is known.
QTEST_MAIN(TestPracticeViews)
#include "tst_practice_views.moc"
