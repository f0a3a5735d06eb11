/*
 * Loads small QML scenes into a real window and drives them with property writes, keystrokes and
 * clicks. One backend and one signed-in session serve the whole class and are published as the
 * application state, while a scripted provider supplies the AI answers. A test queues its replies
 * before it triggers a request, then waits on properties of the scene's controller. Palette,
 * language, warnings and the provider's queue are shared between tests, so init() resets them
 * before each one. Every test ends by checking that QML logged no warnings.
 */
#include "../support/scripted_provider.h"
#include "app_theme.h"
#include "guide_steps_model.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "session_complete_controller.h"
#include "session_samples.h"
#include "state_over_backend.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The fixed width of 360 sets the panel up as a side column that takes its height from the window.
// Like the other two scenes it names its root "view", the item the tests start their searches
// from.
const QString kAskPanel =
    u"AskPanel { objectName: \"view\"; width: 360; height: parent.height; focus: true }"_s;
// The transparent rectangle is the scaffold's body, and its geometry shows in
// theScaffoldFramesItsBody() where the scaffold puts its content. The context "Spanisch" must
// reappear on the assistant sheet.
const QString kScaffold =
    u"ModuleScaffold { objectName: \"view\"; anchors.fill: parent; title: \"Sprachen\"; "
    u"icon: \"qrc:/icons/book.svg\"; color: \"#3FA7D6\"; context: \"Spanisch\"; "
    u"Rectangle { objectName: \"dummy\"; anchors.fill: parent; color: \"transparent\" } }"_s;
const QString kSession = u"SessionCompletePage { objectName: \"view\"; anchors.fill: parent }"_s;

// The first step is done and the other three are open, so the active index starts at 1.
// tappingANodeTicksIt() relies on exactly this state.
QList<GuideStep> sampleSteps()
{
    return {{u"Szene öffnen"_s, u"Öffne die Szene im Editor."_s, true},
            {u"Licht hinzufügen"_s, u"Wähle Hinzufügen > Licht > Punktlicht."_s, false},
            {u"Platzieren"_s, u"Zieh das Licht über das Objekt."_s, false},
            {u"Helligkeit"_s, u"Stell die Stärke auf 1000 W."_s, false}};
}

} // namespace

// The assistant pieces and the session-complete page with a real application state over a
// started backend whose AI provider is scripted: they load and paint without QML warnings in
// both palettes and in German, English and Arabic, and answer the keyboard and the mouse.
class TestAssistantViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order, so the session goes before the backend it talks to,
    // and the backend before the provider whose URL it was given.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;

    // Uses the fixture's engine, so it works only between startQuick() and stopQuick(). The caller
    // owns the window and must keep it alive while it uses items found in it.
    std::unique_ptr<QQuickWindow> load(const QString &scene, QSize size = {1024, 800})
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Assistant"_s,
                            u"Morvik.Session"_s},
                           scene, size);
    }

    /// The sheet of the scaffold's assistant button, opened and filled with steps.
    QObject *openSheetWithSteps(QQuickWindow *window)
    {
        // QVERIFY expands to a plain return and can't be used in a function that returns a value,
        // so failures come back as nullptr and the callers check for it.
        QQuickItem *fab = find(view(window), u"assistant"_s);
        if (!fab)
            return nullptr;
        QObject *sheet = objectProperty(fab, "sheet");
        QMetaObject::invokeMethod(sheet, "open");
        // Opening isn't finished when invokeMethod returns, so the event loop runs until the sheet
        // reports itself open, for five seconds at the longest.
        if (!QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }, 5000))
            return nullptr;
        QObject *controller = objectProperty(sheet, "controller");
        auto *steps = qobject_cast<GuideStepsModel *>(objectProperty(controller, "steps"));
        if (!steps)
            return nullptr;
        // The steps go straight into the model, so no provider request is needed and nothing has
        // to be queued.
        steps->setSteps(sampleSteps());
        return sheet;
    }

private slots:
    void initTestCase()
    {
        // The provider has to listen before its base URL is read, because the backend gets that
        // URL through its settings at construction.
        QVERIFY(m_provider.listen());
        QVariantMap settings = roomyBackendSettings();
        settings.insert(u"ai/base_url"_s, m_provider.baseUrl());
        settings.insert(u"ai/api_key"_s, u"k"_s);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"assistant-views@example.org"_s));
        // The state is published before the Quick engine starts, so scenes find a signed-in
        // learner from their first binding on. The session keeps ownership of the state.
        AppState::setInstance(m_session->state.get());

        startQuick();
    }

    void cleanupTestCase()
    {
        // The engine stops before the instance is cleared; the other way round, living QML could
        // still evaluate bindings against a null state.
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void init()
    {
        // Warnings from an earlier test would otherwise fail the noWarnings() check of this one,
        // and a leftover reply would answer the wrong request.
        clearWarnings();
        m_provider.clear();
        AppTheme::use(false);
        setLearnerLanguage(*m_session->state, u"en"_s);
    }

    void loadsCleanly_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        // Four scenes, two palettes and three languages give 24 rows, with names such as "ask dark
        // en".
        for (const char *scene : {"ask", "sheet", "scaffold", "session"}) {
            for (const bool light : {false, true}) {
                for (const char *lang : {"en", "de", "ar"}) {
                    QTest::addRow("%s %s %s", scene, light ? "light" : "dark", lang)
                        << QString::fromLatin1(scene) << light << QString::fromLatin1(lang);
                }
            }
        }
    }
    void loadsCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        // Language and palette are set before loading, so the scene is built with them rather than
        // switched to them.
        setLearnerLanguage(*m_session->state, lang);
        AppTheme::use(light);
        // "sheet" and "scaffold" load the same source. They differ later, when the "sheet" row
        // opens the assistant sheet and fills it.
        const QString source = scene == u"ask"_s       ? kAskPanel
                               : scene == u"session"_s ? kSession
                                                       : kScaffold;
        auto window = load(source);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *root = view(window.get());
        QVERIFY(root);

        if (scene == u"ask"_s) { // a conversation with an answer and a failed question
            QObject *controller = objectProperty(root, "controller");
            // Replies are handed out in queue order: the first question gets the answer, the
            // second the HTTP 500.
            m_provider.enqueue(
                ScriptedProvider::chat(u"Ein Gerundium ist ein Verbalsubstantiv."_s));
            m_provider.enqueue(ScriptedProvider::error(500, u"down"_s));
            for (const QString &q : {u"Was ist ein Gerundium?"_s, u"Und ein Partizip?"_s}) {
                controller->setProperty("input", q);
                QMetaObject::invokeMethod(controller, "send");
                // Waiting for each question to finish keeps the replies paired with their
                // questions and stops the second send from meeting a busy controller.
                QTRY_VERIFY_WITH_TIMEOUT(!controller->property("busy").toBool(), 10000);
            }
            // Two questions and one answer make 3. The failed request adds no entry to the
            // history; it shows in the error item instead.
            QCOMPARE(objectProperty(controller, "history")->property("count").toInt(), 3);
            QVERIFY(find(root, u"error"_s)->isVisible());
            QVERIFY(find(root, u"clear"_s)->isVisible());
            QVERIFY(!find(root, u"intro"_s)->isVisible());
        } else if (scene == u"sheet"_s) {
            QObject *sheet = openSheetWithSteps(window.get());
            QVERIFY(sheet);
            // Lets the event loop run, so that the items for the new steps can be created and laid
            // out before the window is grabbed.
            QTest::qWait(50);
        } else if (scene == u"session"_s) {
            QObject *controller = objectProperty(root, "controller");
            // The outcome reports a level-up, a reached goal and two badges, so their banners and
            // heading must show. It says nothing of a saved streak, so that banner must stay
            // hidden.
            qobject_cast<SessionCompleteController *>(controller)
                ->setOutcome(sessionSample(
                    (QVariantMap{{u"right"_s, 9},
                                 {u"wrong"_s, 1},
                                 {u"xpGained"_s, 105},
                                 {u"level"_s, 3},
                                 {u"levelUp"_s, true},
                                 {u"streak"_s, 5},
                                 {u"goalReached"_s, true},
                                 {u"badges"_s, QStringList{u"first_session"_s, u"marathon"_s}}})));
            QVERIFY(find(root, u"levelUpBanner"_s)->isVisible());
            QVERIFY(find(root, u"goalBanner"_s)->isVisible());
            QVERIFY(!find(root, u"streakSavedBanner"_s)->isVisible());
            QVERIFY(find(root, u"badgesHeading"_s)->isVisible());
        }
        QVERIFY(!window->grabWindow().isNull()); // paints every item once
        AppTheme::use(!light);                   // and again after a palette switch
        QVERIFY(!window->grabWindow().isNull());
        // Checked after the second grab, so that warnings raised by the palette switch count as
        // well.
        QVERIFY(noWarnings());
    }

    void enterSendsAndShiftEnterBreaksTheLine()
    {
        auto window = load(kAskPanel);
        QVERIFY(window);
        // Key events go to the focus item of the active window, so the test asks for activation
        // and waits for it before it types.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QQuickItem *root = view(window.get());
        QObject *controller = objectProperty(root, "controller");
        QQuickItem *input = find(root, u"input"_s);
        QTRY_VERIFY(input->hasActiveFocus()); // the panel hands its focus to the input
        type(window.get(), u"Zwei"_s);
        QTest::keyClick(window.get(), Qt::Key_Return, Qt::ShiftModifier);
        type(window.get(), u"Zeilen"_s);
        QCOMPARE(controller->property("input").toString(), u"Zwei\nZeilen"_s);
        // Shift+Return must have added the line break without sending anything.
        QVERIFY(m_provider.requests().isEmpty());

        m_provider.enqueue(ScriptedProvider::chat(u"Gern."_s));
        QTest::keyClick(window.get(), Qt::Key_Return);
        // This wait relies on the key press having raised busy already. If busy rose later, the
        // wait would pass at once and the request count below could still be 0.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->property("busy").toBool(), 10000);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(input->property("text").toString(), QString());
        // The question and its answer make two entries.
        QCOMPARE(objectProperty(controller, "history")->property("count").toInt(), 2);

        // The delete button empties the conversation; the close button asks to be closed. The
        // delete button appears with the first message: wait until it is laid out.
        QQuickItem *clear = find(root, u"clear"_s);
        QTRY_VERIFY(clear->isVisible() && clear->width() > 0 &&
                    clear->mapToScene(QPointF(0, 0)).x() > 0);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        click(window.get(), clear);
        QTRY_VERIFY(objectProperty(controller, "history")->property("count").toInt() == 0);
        QVERIFY(find(root, u"intro"_s)->isVisible());
        // closeRequested is not a member of QQuickItem, so the spy has to find the signal by its
        // string signature at run time.
        QSignalSpy closing(root, SIGNAL(closeRequested()));
        click(window.get(), find(root, u"close"_s));
        QCOMPARE(closing.size(), 1);
        QVERIFY(noWarnings());
    }

    void tappingANodeTicksIt()
    {
        auto window = load(kScaffold);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *sheet = openSheetWithSteps(window.get());
        QVERIFY(sheet);
        QObject *controller = objectProperty(sheet, "controller");
        auto *steps = qobject_cast<GuideStepsModel *>(objectProperty(controller, "steps"));
        QCOMPARE(steps->activeIndex(), 1);
        // Popup content in Qt Quick lives in the window's overlay, not below the item that
        // declares it, so the search starts at the window's content item instead of the view.
        QQuickItem *overlay = window->contentItem();
        QQuickItem *node = nullptr;
        // The assignment inside the macro repeats the lookup on each retry and leaves the found
        // item in node. Node names count from zero, so "node1" belongs to the second step.
        QTRY_VERIFY((node = find(overlay, u"node1"_s)) != nullptr);
        // A click aimed at a card that is still moving could miss it, so the test waits out the
        // entrance animation plus a margin of 100 ms.
        QTest::qWait(steps->entranceMs() + 100); // the cards have slid into place
        click(window.get(), node);
        // Read from the model, which shows that the click reached the data and not just the
        // picture. With steps 0 and 1 done, the active index moves on to 2.
        QVERIFY(steps->steps().at(1).done);
        QCOMPARE(steps->activeIndex(), 2);
        QVERIFY(noWarnings());
    }

    void enterInTheSheetGeneratesAGuide()
    {
        auto window = load(kScaffold);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Opened by hand rather than through openSheetWithSteps(), because here the steps have to
        // come from the provider.
        QObject *sheet = objectProperty(find(view(window.get()), u"assistant"_s), "sheet");
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *input = find(window->contentItem(), u"input"_s);
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus()); // ready for typing
        // The chat answer is itself JSON text holding two steps, hence the escaped quotes. Two
        // steps are the fewest that produce a "node1".
        ScriptedProvider::Reply reply =
            ScriptedProvider::chat(u"{\"steps\":[{\"title\":\"Eins\",\"description\":\"a\"},"
                                   u"{\"title\":\"Zwei\",\"description\":\"b\"}]}"_s);
        // The delay holds the request open long enough to observe busy and to paint the sheet in
        // that state. An immediate reply could be over before either check.
        reply.delayMs = 300;
        m_provider.enqueue(reply);
        type(window.get(), u"Licht"_s);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QObject *controller = objectProperty(sheet, "controller");
        QVERIFY(controller->property("busy").toBool());
        QVERIFY(!window->grabWindow().isNull()); // the busy sheet paints too
        QTRY_VERIFY_WITH_TIMEOUT(controller->property("hasSteps").toBool(), 10000);
        QTRY_VERIFY(find(window->contentItem(), u"node1"_s));
        QVERIFY(find(window->contentItem(), u"guide"_s)->isVisible());
        QCOMPARE(m_provider.requests().size(), 1);

        // Closed and opened again, the sheet starts empty.
        QMetaObject::invokeMethod(sheet, "close");
        // Waits until the sheet is really gone, so that the next open starts from a closed sheet
        // and not from one still closing.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        // Fetched again, so the checks hold whether the sheet keeps its controller or creates a
        // new one when it opens.
        controller = objectProperty(sheet, "controller");
        QVERIFY(!controller->property("hasSteps").toBool());
        QVERIFY(controller->property("input").toString().isEmpty());
        QVERIFY(noWarnings());
    }

    void theScaffoldFramesItsBody()
    {
        auto window = load(kScaffold);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *root = view(window.get());
        QQuickItem *dummy = find(root, u"dummy"_s);
        QVERIFY(dummy);
        // Body and header are both mapped to scene coordinates, as their own coordinates are
        // relative to different parents and can't be compared.
        const QRectF body = dummy->mapRectToScene(QRectF(0, 0, dummy->width(), dummy->height()));
        const QQuickItem *back = find(root, u"back"_s);
        const QRectF header = back->mapRectToScene(QRectF(0, 0, back->width(), back->height()));
        QVERIFY(body.top() > header.bottom());               // below the header
        // height() is an int; the factor 1.0 makes it a double like body.bottom(), and QCOMPARE
        // compares doubles with a tolerance.
        QCOMPARE(body.bottom(), window->height() * 1.0);     // to the bottom
        QVERIFY(body.width() <= 1024 && body.width() > 600); // the content width
        QQuickItem *fab = find(root, u"assistant"_s);
        // The sheet already knows the scaffold's context without having been opened.
        QCOMPARE(objectProperty(fab, "sheet")->property("context").toString(), u"Spanisch"_s);
        QVERIFY(noWarnings());
    }

    void theSessionPageClosesWithTheChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("again");
        QTest::newRow("continue") << u"continue"_s << false;
        QTest::newRow("again") << u"again"_s << true;
    }
    void theSessionPageClosesWithTheChoice()
    {
        QFETCH(QString, button);
        QFETCH(bool, again);
        auto window = load(kSession);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QQuickItem *root = view(window.get());
        QSignalSpy closed(root, SIGNAL(closed(bool)));
        // Focus is placed on the button under test, so Return triggers that button. This covers
        // the keyboard path without a mouse click.
        find(root, button)->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(closed.size(), 1);
        // The signal's bool carries the choice: false for "continue", true for "again".
        QCOMPARE(closed.first().first().toBool(), again);
        QVERIFY(noWarnings());
    }
};

// Creates a GUI application, which the windows need. The .moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAssistantViews)
#include "tst_assistant_views.moc"
