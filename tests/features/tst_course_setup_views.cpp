/*
 * Opens the course setup pages in real windows and takes them from loading to building through
 * their controllers, keys, mouse clicks and accessibility actions. A provider scripted by
 * viewWorld() answers a started Backend, and the session signed up on that backend is installed as
 * the AppState instance before Qt Quick starts. The topic a scene names picks the provider's
 * answer and so the state the page reaches. Those answers arrive later, so the tests poll for
 * named items before they act, and each ends by checking that no QML warning came up. The backend,
 * session and engine are shared by the whole run, while init() resets warnings, palette and
 * language.
 */
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "setup_world.h"
#include "state_over_backend.h"

#include <QAccessible>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

/// The provider's world of the view tests: topics that plan slowly, fail, or plan a program
/// (with an own-course area) or a language; areas whose blocks take long enough to see the
/// building view. The waits stay short: a page that is closed leaves its request running, and
/// many of them at once would hold every connection of the client.
SetupWorld viewWorld()
{
    SetupWorld world;
    QJsonArray program;
    // The order of the areas counts: tiles are looked up by position from zero, so "area-1" is
    // Modellieren and "area-2" is Python-Skripte, the one with an own course.
    program.append(QJsonObject{{u"title"_s, u"Oberfläche"_s},
                               {u"description"_s, u"Fenster, Ansichten und Navigation."_s}});
    program.append(QJsonObject{{u"title"_s, u"Modellieren"_s},
                               {u"description"_s, u"Meshes formen und bearbeiten."_s}});
    program.append(QJsonObject{{u"title"_s, u"Python-Skripte"_s},
                               {u"description"_s, u"Blender mit Python steuern."_s},
                               {u"own_course"_s, true},
                               {u"own_course_reason"_s, u"Python ist eine eigene Sprache."_s}});
    // Plans are keyed by the topic, so the key must equal the text a scene passes as topic or
    // types into the topic field.
    world.plans[u"Blender"_s] = planAnswer({{u"title"_s, u"Blender meistern"_s},
                                            {u"kind"_s, u"program"_s},
                                            {u"subject"_s, u"Blender"_s},
                                            {u"areas"_s, program}});
    QJsonArray levels;
    // Two plain levels, neither with an own course. What this plan is there for is its kind,
    // "language", which brings up the beta notice.
    for (const QString &level : {u"A1 – Anfänger"_s, u"A2 – Grundlagen"_s})
        levels.append(QJsonObject{{u"title"_s, level},
                                  {u"description"_s, u"Du verstehst einfache Sätze."_s},
                                  {u"own_course"_s, false}});
    world.plans[u"Koptisch"_s] = planAnswer(
        {{u"kind"_s, u"language"_s}, {u"subject"_s, u"Koptisch"_s}, {u"areas"_s, levels}});
    // The loading view stays up for about 1.5 seconds, long enough to be found and painted, and
    // far below the 15 seconds the tests wait.
    world.course.delayMs[u"Langsam"_s] = 1500;
    // A request for this topic fails, which leads the page to its error view.
    world.course.failing.insert(u"Kaputt"_s);
    // The keys repeat the area titles of the Blender plan. If a title changes in only one place,
    // that area answers at once and the building view may be gone before a test sees it.
    for (const QString &area : {u"Oberfläche"_s, u"Modellieren"_s, u"Python-Skripte"_s})
        world.course.delayMs[area] = 1500;
    // Keeps the build setup page busy after create(), so that its busy view can be caught.
    world.blueprintDelayMs = 1500;
    return world;
}

} // namespace

// The setup pages in each of their states, with a real application state over a started
// backend whose AI provider is scripted: they load and paint without QML warnings in both
// palettes, in German, English and Arabic; the area tiles and the bottom button answer a
// screen reader's actions; closing the build question builds everything.
class TestCourseSetupViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Members are destroyed in reverse order: the session goes before the backend it was made
    // from, and the backend before the provider whose address is in its settings.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;

    // Wraps a QML snippet into a window with the imports the setup pages need. The engine is
    // dereferenced here, so call this only between startQuick() and stopQuick().
    std::unique_ptr<QQuickWindow> load(const QString &view, QSize size = {1024, 800})
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                            u"Morvik.CourseSetup"_s},
                           view, size, QUrl(u"qrc:/test/SetupScene.qml"_s));
    }

    // The topic is put between the quotes of a QML string as it is, so it must not contain a
    // double quote or a backslash.
    static QString setupPage(const QString &topic)
    {
        return viewItem(u"ProgramSetupPage"_s, u"focus: true; topic: \"%1\""_s.arg(topic));
    }

    // Reads the page's QML property "controller". The result is null for a null item and for an
    // item without that property, so check it before use.
    static QObject *controllerOf(QQuickItem *item)
    {
        return item ? item->property("controller").value<QObject *>() : nullptr;
    }

    /// The window's whole tree, popups included (dialogs live in the overlay).
    static QQuickItem *findAnywhere(QQuickWindow *window, const QString &name)
    {
        // Starts one level above the content item where there is one, so that siblings of the
        // content item are searched too; otherwise the content item is the top.
        QQuickItem *top = window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                              : window->contentItem();
        return find(top, name);
    }

    // Looks the item up again in every round, because it may not exist until an answer has
    // arrived. Existing is not enough, it must also be visible; after 15 seconds the result is
    // false.
    static bool shows(QQuickWindow *window, const QString &name)
    {
        return QTest::qWaitFor(
            [window, name] {
                QQuickItem *item = findAnywhere(window, name);
                return item && item->isVisible();
            },
            15000);
    }

    // Acts on the item the way a screen reader does, through its accessible interface instead of a
    // mouse position. A failed check here leaves only this helper: the test is marked as failed,
    // but the caller's next line still runs.
    static void press(QQuickItem *item, QAccessible::Role role)
    {
        QVERIFY(item);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
        QVERIFY(a);
        QCOMPARE(a->role(), role);
        // A control without a name would be announced without saying what it is for.
        QVERIFY(!a->text(QAccessible::Name).isEmpty());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

private slots:
    // The order matters: the provider must listen before its base address goes into the settings,
    // the backend must run before the sign-up, and the state must be installed before the engine
    // starts.
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        const SetupWorld world = viewWorld();
        // The responder keeps its own copy of the world, since the local one is gone when this
        // method returns while requests come in throughout the run.
        m_provider.setResponder([world](const ProviderRequest &r) { return world.reply(r); });
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        // In seconds, so the scripted delays of 1.5 seconds stay far from the limit and don't turn
        // into timeouts.
        settings.insert(u"ai/timeout_seconds"_s, 120);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"setupviews@example.org"_s));
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    // Takes things down in the opposite order. The instance is a raw pointer into the session, so
    // the engine stops first, then the pointer is cleared, and only then is the session destroyed;
    // otherwise the pointer would dangle.
    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
        m_session.reset();
    }

    // Runs before every test function and every data row. It undoes the palette and language a row
    // before it has set, for example light and Arabic, because the later tests share the same
    // state object.
    void init()
    {
        clearWarnings();
        AppTheme::use(false);
        setLearnerLanguage(*m_session->state, u"en"_s);
    }

    // Ten scenes in two palettes and three languages make 60 rows. The "shown" column is the
    // object name to wait for, and loadsCleanly() also uses it to choose the extra steps that lead
    // to that state, so renaming one here means changing the comparisons there.
    void loadsCleanly_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        const QList<std::tuple<const char *, QString, QString>> scenes{
            {"loading", setupPage(u"Langsam"_s), u"loadingView"_s},
            {"error", setupPage(u"Kaputt"_s), u"errorView"_s},
            {"program questions", setupPage(u"Blender"_s), u"installQuestion"_s},
            {"own-course area", setupPage(u"Blender"_s), u"ownCourseBox"_s},
            {"language with beta notice", setupPage(u"Koptisch"_s), u"betaNotice"_s},
            {"build choice", setupPage(u"Blender"_s), u"buildChoiceBody"_s},
            {"building", setupPage(u"Blender"_s), u"buildingView"_s},
            {"build setup", viewItem(u"BuildSetupPage"_s, u"topic: \"Ein Spiel\""_s),
             u"createBlueprint"_s},
            {"build setup busy", viewItem(u"BuildSetupPage"_s, u"topic: \"Ein Spiel\""_s),
             u"busyView"_s},
            {"topic start", viewItem(u"TopicStartPage"_s, u"focus: true"_s), u"continue"_s},
        };
        // The row name joins the three parts, for example "building light ar", which can be given
        // on the command line to run that one case.
        for (const auto &[name, scene, shown] : scenes) {
            for (const bool light : {false, true}) {
                for (const char *lang : {"de", "en", "ar"}) {
                    QTest::addRow("%s %s %s", name, light ? "light" : "dark", lang)
                        << scene << shown << light << QString::fromLatin1(lang);
                }
            }
        }
    }

    void loadsCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(QString, shown);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        // Language and palette are set before the page is built, so it loads in them from the
        // start. The warnings are cleared last, so only those of this scene count.
        setLearnerLanguage(*m_session->state, lang);
        AppTheme::use(light);
        clearWarnings();

        auto window = load(scene);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *controller = controllerOf(view(window.get()));
        QVERIFY(controller);
        // These two states lie behind the picker, which needs the plan first. createPlan opens the
        // build question, and chooseBuild answers it, so the calls must come in this order.
        if (shown == u"buildChoiceBody"_s || shown == u"buildingView"_s) {
            QVERIFY(shows(window.get(), u"picker"_s));
            if (shown == u"buildingView"_s)
                controller->setProperty("experienceDetail", u"ein wenig"_s);
            QMetaObject::invokeMethod(controller, "createPlan");
            if (shown == u"buildingView"_s)
                QMetaObject::invokeMethod(controller, "chooseBuild", Q_ARG(bool, true));
        }
        // The build setup page loads without a request of its own; create() starts the delayed one
        // that shows the busy view.
        if (shown == u"busyView"_s)
            QMetaObject::invokeMethod(controller, "create");
        // Names the tile to look inside. The box belongs to the area with an own course, which is
        // the third one, so the lookup is narrowed to "area-2" as soon as that tile exists.
        const QString where = shown == u"ownCourseBox"_s ? u"area-2"_s : QString();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Both lookups are repeated in each round, since the tile is built only
                         // after the plan has arrived. Until then the whole window is searched.
                         QQuickItem *under =
                             where.isEmpty() ? nullptr : findAnywhere(window.get(), where);
                         QQuickItem *item =
                             under ? find(under, shown) : findAnywhere(window.get(), shown);
                         return item && item->isVisible();
                     },
                     15000),
                 qPrintable(shown));
        // Grabbing renders a frame, so warnings that come up only while painting are recorded
        // before the check below.
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // Goes through the picker by accessible actions alone and follows the selected count: 3, then
    // 2 and 3 by the tile, 0 by "selectNone" and 3 again by "depth-komplett".
    void screenReaderDrivesThePicker()
    {
        auto window = load(setupPage(u"Blender"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *controller = controllerOf(view(window.get()));
        QVERIFY(shows(window.get(), u"picker"_s));
        // Every area starts out selected, the one with an own course included.
        QCOMPARE(controller->property("selectedCount").toInt(), 3);

        QQuickItem *tile = findAnywhere(window.get(), u"area-1"_s);
        press(tile, QAccessible::CheckBox);
        QCOMPARE(controller->property("selectedCount").toInt(), 2);
        // The accessible state must follow the selection, or a screen reader would go on
        // announcing the tile as checked.
        QVERIFY(!QAccessible::queryAccessibleInterface(tile)->state().checked);
        // A check box offers toggle besides press. Both must change the selection, because
        // assistive tools differ in which one they use.
        QAccessible::queryAccessibleInterface(tile)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        QCOMPARE(controller->property("selectedCount").toInt(), 3);

        press(findAnywhere(window.get(), u"selectNone"_s), QAccessible::Button);
        QCOMPARE(controller->property("selectedCount").toInt(), 0);
        press(findAnywhere(window.get(), u"depth-komplett"_s), QAccessible::Button);
        QCOMPARE(controller->property("selectedCount").toInt(), 3);

        press(findAnywhere(window.get(), u"installedNo"_s), QAccessible::Button);
        // Compared as a QVariant on purpose: toBool() would also give false for a question that
        // has not been answered yet.
        QCOMPARE(controller->property("installed"), QVariant(false));
        // Answering the installation question must leave the chosen depth alone.
        QVERIFY(findAnywhere(window.get(), u"depth-komplett"_s)->property("selected").toBool());
        // The detail field stays hidden until an experience is picked, which the next steps do.
        QVERIFY(!findAnywhere(window.get(), u"experienceDetail"_s)->isVisible());
        press(findAnywhere(window.get(), u"experience-etwas"_s), QAccessible::Button);
        QVERIFY(findAnywhere(window.get(), u"experience-etwas"_s)->property("selected").toBool());
        QVERIFY(findAnywhere(window.get(), u"experienceDetail"_s)->isVisible());

        // With areas selected the button asks first and does not build. The controller is in its
        // choosing state at once, while the dialog may take a moment to appear and is therefore
        // polled for.
        press(findAnywhere(window.get(), u"createPlan"_s), QAccessible::Button);
        QVERIFY(controller->property("choosing").toBool());
        QVERIFY(shows(window.get(), u"buildChoiceBody"_s));
        QVERIFY(noWarnings());
    }

    // Escape (like a tap beside the dialog) closes it without an answer: all areas now.
    void closingTheBuildQuestionBuildsEverything()
    {
        auto window = load(setupPage(u"Blender"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *controller = controllerOf(view(window.get()));
        QVERIFY(shows(window.get(), u"picker"_s));
        QQuickItem *button = findAnywhere(window.get(), u"createPlan"_s);
        click(window.get(), button);
        QVERIFY(controller->property("choosing").toBool());
        QVERIFY(shows(window.get(), u"buildChoiceBody"_s));
        // A key press goes to the item that has the focus, so Escape is sent only once the
        // dialog's "allNow" button holds it; sent earlier it could miss the dialog.
        QTRY_VERIFY(findAnywhere(window.get(), u"allNow"_s)->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // The delays of the areas keep the building state up long enough for this check and for
        // the view below.
        QTRY_VERIFY(controller->property("building").toBool());
        QVERIFY(!controller->property("choosing").toBool());
        QVERIFY(shows(window.get(), u"buildingView"_s));
        QVERIFY(noWarnings());
    }

    // The topic start page gives way to the course setup (so going back skips it), and an
    // area's "separate course" opens a setup of its own on top.
    void theSetupPagesFollowOneAnother()
    {
        // The stack starts with an empty item, so the depth is 2 once the topic start page is
        // pushed. Nav gets the stack before the push that needs it, and lets go of it when the
        // scene is destroyed.
        auto window =
            load(u"StackView { id: stack; objectName: \"view\"; anchors.fill: parent; focus: true\n"
                 u" initialItem: Item {}\n"
                 u" Component.onCompleted: { Nav.stack = stack; Nav.push(\"qrc:/Morvik/CourseSetup/"
                 u"TopicStartPage.qml\") }\n"
                 u" Component.onDestruction: Nav.stack = null }"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        // Typing goes to the focused item, so the test waits until the topic field has the focus.
        QTRY_COMPARE(focusedName(window.get()), u"topic"_s);
        type(window.get(), u"Blender"_s);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_COMPARE(currentPage(window.get())->property("topic").toString(), u"Blender"_s);
        // Still 2: the setup page took the place of the topic start page. A push on top of it
        // would give 3.
        QCOMPARE(stack->property("depth").toInt(), 2);

        QVERIFY(shows(window.get(), u"picker"_s));
        QQuickItem *ownArea = find(currentPage(window.get()), u"area-2"_s);
        QVERIFY(ownArea);
        // The button is looked up inside the tile, so that it is the one of Python-Skripte.
        press(find(ownArea, u"separateCourse"_s), QAccessible::Button);
        // This setup is pushed, not swapped in, so the depth grows from 2 to 3 and going back
        // leads to the Blender page.
        QTRY_COMPARE(stack->property("depth").toInt(), 3);
        QTRY_COMPARE(currentPage(window.get())->property("topic").toString(), u"Python-Skripte"_s);
        // The new setup starts without a context, even though it was opened from the Blender
        // course.
        QCOMPARE(currentPage(window.get())->property("context").toString(), QString());
        QVERIFY(noWarnings());
    }

    void topicStartNeedsATopic()
    {
        auto window = load(viewItem(u"TopicStartPage"_s, u"focus: true"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(focusedName(window.get()), u"topic"_s);
        QObject *controller = controllerOf(view(window.get()));
        // The controller is known here only as a QObject, so the signal is named by its text form.
        // The spy has to exist before the first key press to count from zero.
        QSignalSpy handed(controller, SIGNAL(setupRequested(QString)));
        // Return on the empty field must not hand anything over.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(handed.size(), 0);
        type(window.get(), u"Fotografie"_s);
        QVERIFY(controller->property("canGo").toBool());
        QTest::keyClick(window.get(), Qt::Key_Return);
        // Exactly one signal, read without waiting because it is emitted while the key press is
        // being handled.
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first().first().toString(), u"Fotografie"_s);
        QVERIFY(noWarnings());
    }
};

// The tests need a GUI application for their windows. The .moc file is included because the class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestCourseSetupViews)
#include "tst_course_setup_views.moc"
