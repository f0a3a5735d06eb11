/*
 * Shows the sign-in pages and the onboarding in real windows and operates them by keyboard and
 * mouse. One signed-up session over a started backend is installed as the AppState instance for
 * the whole run; init() puts warnings, palette and language back before each case. A test opens a
 * page by its QML type name through load(), finds the controls by object name and reads their
 * properties. Keyboard tests first wait until the window is active and the expected field has the
 * focus.
 */
#include "app_theme.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

// The sign-in screens and the onboarding, with a real application state over a started
// backend: they load and paint without QML warnings in both palettes, in English, German and
// Arabic (right to left) and at the narrowest window size; keyboard and navigation work.
class TestFeatureViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Must stay below m_backend: cleanupTestCase() does not destroy the session, so the reverse
    // order of members is what ends it before its backend.
    std::unique_ptr<StateOverBackend> m_session;

    // Takes the name of a QML type, not a snippet, and gives the page the focus so that its first
    // field can receive keys. The engine must be running.
    std::unique_ptr<QQuickWindow> load(const QString &view, QSize size = {1024, 800})
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                            u"Morvik.Auth"_s, u"Morvik.Onboarding"_s},
                           viewItem(view, u"focus: true"_s), size);
    }

    /// The controller a page made for itself.
    static QObject *controllerOf(QQuickWindow *window)
    {
        // The class is matched by its name at run time, so its type need not be known here. Pages
        // without an OnboardingController give null.
        const QList<QObject *> children = view(window)->findChildren<QObject *>();
        for (QObject *child : children) {
            if (child->inherits("OnboardingController"))
                return child;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        // Signed in, so that the learner's language can be set; the sign-in screens read it
        // the same way as while signed out.
        QVERIFY(m_session->signUp(u"views@example.org"_s));
        // Installed before the engine starts, and cleared only after it has stopped, so QML code
        // doesn't run without a state.
        AppState::setInstance(m_session->state.get());

        startQuick();
    }

    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    // Also runs before each data row, because the rows change the language and palette of the
    // shared state.
    void init()
    {
        clearWarnings();
        AppTheme::use(false);
        setLearnerLanguage(*m_session->state, u"en"_s);
    }

    // Four pages with two palettes and three languages, plus one narrow row each, make 28 rows.
    void loadsCleanly_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QSize>("size");
        for (const char *view :
             {"LoginFlow", "RegisterPage", "ForgotPasswordPage", "OnboardingPage"}) {
            for (const bool light : {false, true}) {
                for (const char *lang : {"en", "de", "ar"}) {
                    QTest::addRow("%s %s %s", view, light ? "light" : "dark", lang)
                        << QString::fromLatin1(view) << light << QString::fromLatin1(lang)
                        << QSize(1024, 800);
                }
            }
            // One language and palette is enough here, since this row is about the layout at 360
            // by 560 pixels.
            QTest::addRow("%s narrow", view)
                << QString::fromLatin1(view) << false << u"de"_s << QSize(360, 560);
        }
    }
    void loadsCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        QFETCH(QSize, size);
        // Set before loading, so the page is built in this language and palette instead of
        // switching to them.
        setLearnerLanguage(*m_session->state, lang);
        AppTheme::use(light);
        auto window = load(scene, size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!window->grabWindow().isNull()); // paints every item once
        if (scene == u"OnboardingPage"_s) {      // and the second step
            // The onboarding has a second step that isn't on screen after loading, so it is
            // reached through the controller and painted as well.
            QObject *controller = controllerOf(window.get());
            QVERIFY(controller);
            // The name has to be there before next(), because the first step does not let a
            // learner go on without one.
            controller->setProperty("name", u"Ada"_s);
            QMetaObject::invokeMethod(controller, "next");
            controller->setProperty("learningStyle", u"Geschichten und Vergleiche"_s);
            // Steps count from zero, so 1 is the second one.
            QCOMPARE(controller->property("step").toInt(), 1);
            QVERIFY(!window->grabWindow().isNull());
        }
        // The window stays open during the switch, so colours that are bound to the palette are
        // evaluated again, and warnings from that count too.
        AppTheme::use(!light); // and again after a palette switch
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    void textsComeFromTheLearnersLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("login");
        // The expected words are written out instead of taken from AppStrings, so a wrong or
        // missing translation shows up as a failure.
        QTest::newRow("de") << u"de"_s << u"Anmelden"_s;
        QTest::newRow("en") << u"en"_s << u"Log in"_s;
    }
    void textsComeFromTheLearnersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, login);
        setLearnerLanguage(*m_session->state, lang);
        auto window = load(u"LoginFlow"_s);
        QVERIFY(window);
        // LoginFlow is a stack of pages, so the button is looked up on the page that is on top.
        QCOMPARE(find(currentPage(window.get()), u"submit"_s)->property("text").toString(), login);
    }

    // Tab follows the visual order, top to bottom, in a left-to-right and a right-to-left
    // language alike.
    void tabOrder_data()
    {
        // The first name in "order" is the field that has the focus on opening; the others are
        // reached with one Tab each. For the login that is email, password, submit, so a link
        // between two of them must not take the focus.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("order");
        for (const char *lang : {"de", "ar"}) {
            QTest::addRow("login %s", lang) << u"LoginFlow"_s << QString::fromLatin1(lang)
                                            << QStringList{u"email"_s, u"password"_s, u"submit"_s};
            QTest::addRow("register %s", lang)
                << u"RegisterPage"_s << QString::fromLatin1(lang)
                << QStringList{u"email"_s, u"password"_s, u"confirmation"_s, u"submit"_s};
            QTest::addRow("reset %s", lang) << u"ForgotPasswordPage"_s << QString::fromLatin1(lang)
                                            << QStringList{u"email"_s, u"submit"_s};
        }
    }
    void tabOrder()
    {
        QFETCH(QString, scene);
        QFETCH(QString, lang);
        QFETCH(QStringList, order);
        setLearnerLanguage(*m_session->state, lang);
        auto window = load(scene);
        QVERIFY(window);
        // Qt Quick gives an item the active focus only in an active window, so without this the
        // focus checks would find nothing.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(focusedName(window.get()), order.first()); // the e-mail field starts
        // Starts at 1 because the first field has just been checked and needs no Tab.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(window.get(), Qt::Key_Tab);
            QCOMPARE(focusedName(window.get()), order.at(i));
        }
        QVERIFY(noWarnings());
    }

    // "lastField" is the field where Return submits. It also tells the test whether the page has a
    // confirmation field to fill in.
    void enterSubmitsAndErrorsShowOnTheFields_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("lastField");
        QTest::newRow("login") << u"LoginFlow"_s << u"password"_s;
        QTest::newRow("register") << u"RegisterPage"_s << u"confirmation"_s;
    }
    void enterSubmitsAndErrorsShowOnTheFields()
    {
        QFETCH(QString, scene);
        QFETCH(QString, lastField);
        auto window = load(scene);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // LoginFlow holds its form on the top page of a stack, while RegisterPage is the form
        // itself.
        QQuickItem *page = scene == u"LoginFlow"_s ? currentPage(window.get()) : view(window.get());
        QTRY_COMPARE(focusedName(window.get()), u"email"_s);
        type(window.get(), u"nobody"_s);
        QTest::keyClick(window.get(), Qt::Key_Return); // on to the password
        QCOMPARE(focusedName(window.get()), u"password"_s);
        type(window.get(), u"12345"_s);
        // On the register page Return in the password field only moves on, so the confirmation
        // gets a value too, one that differs from the password.
        if (lastField != u"password"_s) {
            QTest::keyClick(window.get(), Qt::Key_Return);
            QCOMPARE(focusedName(window.get()), lastField);
            type(window.get(), u"54321"_s);
        }
        // Now in the last field, where Return submits. The errors are read without waiting, as
        // they are set while the key press is handled.
        QTest::keyClick(window.get(), Qt::Key_Return);
        // The error texts are English because init() has set that language.
        QCOMPARE(find(page, u"email"_s)->property("errorText").toString(), u"Email"_s);
        QCOMPARE(find(page, u"password"_s)->property("errorText").toString(), u"Password"_s);
        if (lastField == u"confirmation"_s)
            QCOMPARE(find(page, u"confirmation"_s)->property("errorText").toString(),
                     u"Confirm password"_s);
        // The typed values stay.
        QCOMPARE(find(page, u"email"_s)->property("text").toString(), u"nobody"_s);
        QVERIFY(noWarnings());
    }

    // The eye sits in the password field but has to switch both fields, so that the learner can
    // compare them.
    void theEyeShowsAndHidesThePasswords()
    {
        auto window = load(u"RegisterPage"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *page = view(window.get());
        QQuickItem *password = find(page, u"password"_s);
        QQuickItem *confirmation = find(page, u"confirmation"_s);
        const int hidden = 2; // TextInput.Password
        const int shown = 0;  // TextInput.Normal
        QCOMPARE(password->property("echoMode").toInt(), hidden);
        QCOMPARE(confirmation->property("echoMode").toInt(), hidden);
        // "reveal" is looked up inside the password field, so that the click lands on the eye of
        // that field.
        click(window.get(), find(password, u"reveal"_s));
        QCOMPARE(password->property("echoMode").toInt(), shown);
        QCOMPARE(confirmation->property("echoMode").toInt(), shown);
        click(window.get(), find(password, u"reveal"_s));
        QCOMPARE(password->property("echoMode").toInt(), hidden);
        QVERIFY(noWarnings());
    }

    // Start-up loads the sign-in fonts before the login is built; every text the login shows
    // must be in one of them, or its first frame waits for font matching again.
    void theLoginShowsOnlyTheFontsLoadedAhead()
    {
        // Loaded in English, as init() left it, at the default size and on the login page.
        auto window = load(u"LoginFlow"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QList<QFont> ahead = AppTheme::signInFonts();
        int texts = 0;
        for (QQuickItem *item : view(window.get())->findChildren<QQuickItem *>()) {
            // Only what is visible counts, since a hidden text is not part of the first frame.
            // inherits() matches derived classes as well.
            if (!item->isVisible() ||
                !(item->inherits("QQuickText") || item->inherits("QQuickTextInput")))
                continue;
            ++texts;
            const QFont font = item->property("font").value<QFont>();
            // Compares just the family, size, weight and slant. The equality of QFont would also
            // take in things like underline and letter spacing, which have no bearing here.
            const bool loaded = std::any_of(ahead.begin(), ahead.end(), [&font](const QFont &f) {
                return f.family() == font.family() && f.pixelSize() == font.pixelSize() &&
                       f.weight() == font.weight() && f.italic() == font.italic();
            });
            // On failure the message names the text with its size and weight, which is what an
            // entry in signInFonts() would have to match.
            QVERIFY2(loaded,
                     qPrintable(u"\"%1\": %2 px, weight %3"_s.arg(item->property("text").toString())
                                    .arg(font.pixelSize())
                                    .arg(font.weight())));
        }
        // Guards against passing by accident: if the items were no longer found or recognised, the
        // loop would check nothing and still succeed.
        QVERIFY2(texts >= 8, qPrintable(QString::number(texts)));
        QVERIFY(noWarnings());
    }

    // A page taller than the window scrolls; its handle shows where, follows a drag, and a
    // press on its track brings that part of the page into view.
    void aTallPageScrollsByItsHandle()
    {
        // Low enough that the register page does not fit; the check of "end" below makes sure of
        // that.
        auto window = load(u"RegisterPage"_s, QSize(360, 560));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *handle = find(view(window.get()), u"scrollHandle"_s);
        QVERIFY(handle);
        // The handle appears only once the layout knows that the content is taller than the view.
        QTRY_VERIFY(handle->isVisible());
        QQuickItem *flick = nullptr;
        // Found by class name. If there were several, the last one in the search order would be
        // used.
        for (QQuickItem *item : view(window.get())->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickFlickable"))
                flick = item;
        }
        QVERIFY(flick);
        const auto contentY = [flick] { return flick->property("contentY").toDouble(); };
        // The largest scroll position: content of 700 pixels in a view of 560, for example, can
        // scroll by 140.
        const double end = flick->property("contentHeight").toDouble() - flick->height();
        QVERIFY(end > 0);
        QCOMPARE(contentY(), 0.0);

        // The centre of the handle in scene coordinates, which are what the mouse events of the
        // window expect.
        const QPoint grip =
            handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, grip);
        // Dragging 40 pixels down must scroll the page, but not to its end, so the position is
        // checked against both limits.
        QTest::mouseMove(window.get(), grip + QPoint(0, 40));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, grip + QPoint(0, 40));
        QVERIFY(contentY() > 0);
        QVERIFY(contentY() < end);
        // The centre of the handle must have moved along with the pointer. The 2 pixels leave room
        // for rounding the grip to whole pixels.
        QVERIFY(qAbs(handle->mapToScene(QPointF(0, handle->height() / 2)).y() - (grip.y() + 40)) <
                2);

        // A point on the track, which is the parent of the handle: centred, 2 pixels above the
        // lower edge and so still inside it.
        const QPoint bottom = handle->parentItem()
                                  ->mapToScene(QPointF(handle->parentItem()->width() / 2,
                                                       handle->parentItem()->height() - 2))
                                  .toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, bottom);
        // A press that low must bring the page exactly to its end and not beyond.
        QCOMPARE(contentY(), end);
        QVERIFY(noWarnings());
    }

    void theLinksOpenAndCloseThePages()
    {
        auto window = load(u"LoginFlow"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QQuickItem *stack = view(window.get());
        // A StackView is busy while a page slides in or out. The next lookups and clicks wait for
        // that, so they don't meet items that are still moving.
        const auto settled = [stack] { return !stack->property("busy").toBool(); };
        // Names the focused item only if it lies inside the top page. A focus left behind on a
        // covered page gives an empty string, so it can't pass as the new page's field.
        const auto focused = [&window] {
            QQuickItem *item = window->activeFocusItem();
            return item && currentPage(window.get())->isAncestorOf(item) ? item->objectName()
                                                                         : QString();
        };

        click(window.get(), find(currentPage(window.get()), u"register"_s));
        QTRY_VERIFY(settled());
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(find(currentPage(window.get()), u"confirmation"_s));
        QTRY_COMPARE(focused(), u"email"_s); // ready for typing
        // The link back to the login removes the register page, so the depth falls from 2 to 1
        // instead of growing to 3.
        click(window.get(), find(currentPage(window.get()), u"login"_s));
        QTRY_VERIFY(settled());
        QCOMPARE(stack->property("depth").toInt(), 1);

        click(window.get(), find(currentPage(window.get()), u"forgotPassword"_s));
        QTRY_VERIFY(settled());
        QCOMPARE(stack->property("depth").toInt(), 2);
        // The item "message" identifies the page that was opened, as the depth alone would be 2
        // for either link.
        QVERIFY(find(currentPage(window.get()), u"message"_s));
        QTRY_COMPARE(focused(), u"email"_s);
        click(window.get(), find(currentPage(window.get()), u"back"_s));
        QTRY_VERIFY(settled());
        QCOMPARE(stack->property("depth").toInt(), 1);
        QVERIFY(find(currentPage(window.get()), u"forgotPassword"_s));
        // Coming back must also give the focus to the login's e-mail field.
        QTRY_COMPARE(focused(), u"email"_s);
        QVERIFY(noWarnings());
    }

    void theOnboardingSpeaksTheChosenLanguage()
    {
        auto window = load(u"OnboardingPage"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *page = view(window.get());
        QQuickItem *next = find(page, u"next"_s);
        // English, as set by init(), until the learner picks another language on the page.
        QCOMPARE(next->property("text").toString(), u"Continue"_s);
        QVERIFY(!next->isEnabled()); // no name yet

        // The texts are compared right after the click, so the page has to change its language at
        // once, before anything is finished.
        click(window.get(), find(page, u"language-de"_s));
        QCOMPARE(next->property("text").toString(), u"Weiter"_s);
        QCOMPARE(find(page, u"name"_s)->property("caption").toString(), u"Name"_s);
        QVERIFY(!controllerOf(window.get())->property("rightToLeft").toBool());

        click(window.get(), find(page, u"language-ar"_s));
        // Taken from AppStrings, as this check is about the switch and not about the wording.
        QCOMPARE(next->property("text").toString(), AppStrings(u"ar"_s).t(u"continue"_s));
        QVERIFY(controllerOf(window.get())->property("rightToLeft").toBool());

        // Back to English, since the button text further down is compared in that language.
        click(window.get(), find(page, u"language-en"_s));
        // The clicks on the language buttons say nothing about the focus, so the name field gets
        // it explicitly before typing.
        find(page, u"name"_s)->forceActiveFocus();
        type(window.get(), u"Ada"_s);
        QVERIFY(next->isEnabled());
        click(window.get(), next);
        // The same button stays for both steps: it leads from step 0 to 1, changes its text to
        // "Finish" and is disabled again until the new step is answered.
        QCOMPARE(controllerOf(window.get())->property("step").toInt(), 1);
        QCOMPARE(next->property("text").toString(), u"Finish"_s);
        QVERIFY(!next->isEnabled()); // no style yet
        QVERIFY(find(page, u"back"_s)->isVisible());
        click(window.get(), find(page, u"back"_s));
        QCOMPARE(controllerOf(window.get())->property("step").toInt(), 0);
        // Going back must not lose the name that was typed.
        QCOMPARE(find(page, u"name"_s)->property("text").toString(), u"Ada"_s);
        QVERIFY(noWarnings());
    }
};

// A GUI application is needed for the windows, and the .moc include below because the class with
// Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestFeatureViews)
#include "tst_feature_views.moc"
