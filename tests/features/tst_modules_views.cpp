/*
 * Loads the coding and writing pages from QML and checks that they come up without warnings and
 * show the expected results. Provider, backend, signed-in session and Quick engine are brought up
 * once, in that order, because each builds on the one before, and the tests share them. A scene
 * supplies the view, the window size and a prepare step that drives the page to its phase. The
 * tests then look items up by name and read their visibility and properties. Language and palette
 * live in shared state, so a test that depends on them sets them before it loads a window.
 */
#include "dashboard_controller.h"
#include "module_scenes.h"
#include "morvik_qml_plugins.h"
#include "state_over_backend.h"

using namespace Qt::StringLiterals;

// The coding page and the writing coach load without a QML warning in each of their phases,
// in both palettes, in German, English and Arabic, with the scripted provider's answers.
class TestModulesViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ScriptedProvider m_provider;
    ModuleWorld m_world;
    // Members are destroyed in reverse order: the session goes first, then the backend it was
    // built on, then the provider that backend talks to. Keep the declarations in this order.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;

    AppState &state() { return *m_session->state; }

    std::unique_ptr<QQuickWindow> load(const Shot &scene)
    {
        // A scene without a size of its own gets 1280 by 900, since a default QSize counts as
        // empty.
        return createScene(*engine,
                           {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Coding"_s,
                            u"Morvik.WritingCoach"_s},
                           scene.view, scene.size.isEmpty() ? QSize(1280, 900) : scene.size,
                           QUrl(u"qrc:/test/ModulesScene.qml"_s));
    }

    static Shot sceneNamed(const QString &name)
    {
        for (const Shot &shot : ModuleScenes::all()) {
            if (shot.name == name)
                return shot;
        }
        // An unknown name gives a default Shot instead of a failure here, so a misspelt name shows
        // up only in the steps that use the scene.
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        m_provider.setResponder([this](const ProviderRequest &r) { return m_world.reply(r); });
        // The base URL goes into the backend's settings, so the provider has to be listening
        // before they are built.
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"module-views@example.org"_s));
        run(state().learner()->updateProfile({.name = u"Lena"_s, .onboardingComplete = true}));
        // Hands over a plain pointer while m_session keeps the ownership. It is set before
        // startQuick() so that the state is in place when the engine comes up.
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    void cleanupTestCase()
    {
        // Undoes initTestCase() from the end: the engine stops before the instance pointer is
        // cleared.
        stopQuick();
        AppState::setInstance(nullptr);
    }

    // Runs before each data row too, so noWarnings() speaks for that row alone.
    void init() { clearWarnings(); }

    void viewsLoadCleanly_data() { addSceneRows(ModuleScenes::all()); }
    void viewsLoadCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        // Language and palette are set before the window exists, so the page is created with them
        // rather than switched afterwards.
        setLearnerLanguage(state(), lang);
        AppTheme::use(light);
        const Shot shot = sceneNamed(scene);
        auto window = load(shot);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *page = view(window.get());
        QVERIFY(page);
        QVERIFY(shot.prepare(window.get(), page));
        // Gives delayed work on the page 50 ms to run, so that a warning it raises still counts in
        // the check below.
        QTest::qWait(50);
        // Grabbing renders the page, so problems that appear only while drawing are reached as
        // well.
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // The dashboard's module entries find the two pages and open them.
    void theDashboardOpensBothPages()
    {
        QCOMPARE(DashboardController::pageFor(u"module3"_s),
                 u"qrc:/Morvik/Coding/CodingPage.qml"_s);
        QCOMPARE(DashboardController::pageFor(u"module5"_s),
                 u"qrc:/Morvik/WritingCoach/WritingCoachPage.qml"_s);
        for (const QString &url : {DashboardController::pageFor(u"module3"_s),
                                   DashboardController::pageFor(u"module5"_s)}) {
            // Created without a window: a wrong URL or a broken import leaves the object null, and
            // errorString() then names the cause.
            QQmlComponent page(engine.get(), QUrl(url));
            std::unique_ptr<QObject> made(page.create());
            QVERIFY2(made, qPrintable(page.errorString()));
        }
        QVERIFY(noWarnings());
    }

    // What the pages show, read off the items.
    void thePagesShowTheirResults()
    {
        setLearnerLanguage(state(), u"de"_s);
        AppTheme::use(false);

        const Shot steps = sceneNamed(u"coding-steps-python"_s);
        auto coding = load(steps);
        QVERIFY(coding);
        QQuickItem *codingView = view(coding.get());
        QVERIFY(steps.prepare(coding.get(), codingView));
        // Only the steps phase's part of the page shows.
        QVERIFY(find(codingView, u"projectLine"_s)->isVisible());
        QVERIFY(!find(codingView, u"recommendation"_s)->isVisible());
        QVERIFY(!find(codingView, u"recommend"_s)->isVisible());
        QVERIFY(find(codingView, u"step0"_s)->isVisible());
        QVERIFY(find(codingView, u"step1"_s)->isVisible());
        QVERIFY(!find(codingView, u"step2"_s)->isVisible());
        QCOMPARE(find(codingView, u"nextStep"_s)->property("text").toString(),
                 u"Schritt erledigt · Nächster Schritt"_s);
        QCOMPARE(find(codingView, u"subtitle"_s)->property("text").toString(), u"Python"_s);
        // No empty chip on the way: the recommendation's choices were all there.
        QQuickItem *step = find(codingView, u"step0"_s);
        QVERIFY(find(step, u"codeBox"_s)->isVisible());
        QVERIFY(find(step, u"code"_s)->property("text").toString().contains(u"import json"_s));

        const Shot fixed = sceneNamed(u"coding-error-help"_s);
        auto help = load(fixed);
        QVERIFY(help);
        QQuickItem *helpView = view(help.get());
        QVERIFY(fixed.prepare(help.get(), helpView));
        QQuickItem *answer = find(helpView, u"fixAnswer"_s);
        QVERIFY(answer->isVisible());
        // Rendered as Markdown: the plain text has no asterisks left.
        QMetaObject::invokeMethod(answer, "getText", Q_RETURN_ARG(QString, m_plain), Q_ARG(int, 0),
                                  Q_ARG(int, answer->property("length").toInt()));
        // getText() returns the laid-out characters instead of the Markdown source, so a leading
        // asterisk left over would already fail this comparison.
        QVERIFY(m_plain.startsWith(u"Ursache:"_s));

        const Shot errors = sceneNamed(u"writing-errors"_s);
        auto coach = load(errors);
        QVERIFY(coach);
        QQuickItem *coachView = view(coach.get());
        QVERIFY(errors.prepare(coach.get(), coachView));
        QCOMPARE(find(coachView, u"tab1"_s)->property("text").toString(), u"Fehler (4)"_s);
        QVERIFY(find(coachView, u"errorsTab"_s)->isVisible());
        QVERIFY(!find(coachView, u"noMistakes"_s)->isVisible());
        QVERIFY(!find(coachView, u"ratingTab"_s)->isVisible());
        // Polled, because the ring need not stand at its final value right after prepare(). The
        // expected 0.4 is the rating 4, checked next, divided by 10.
        QTRY_COMPARE(find(coachView, u"ring"_s)->property("value").toDouble(), 0.4);
        QCOMPARE(find(coachView, u"ratingNumber"_s)->property("text").toString(), u"4"_s);
        QVERIFY(noWarnings());
    }

private:
    QString m_plain;
};

// The tests open windows, so they need the GUI application object this macro creates. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestModulesViews)
#include "tst_modules_views.moc"
