/*
 * Loads the profile, devices, support and legal pages into real windows and checks that they
 * paint, follow the keyboard and log no QML warnings. Backend, learner and QML engine are set up
 * once and shared, while init() resets warnings, palette and language before each test and each
 * data row. A test builds its window with load(), takes the page's controller from its
 * "controller" property and drives it by method name or by key events. The learner's name is not
 * reset, so the header test, which expects none, has to run before the test that saves "Grace".
 */
#include "app_theme.h"
#include "learner_history.h"
#include "morvik_qml_plugins.h"
#include "profile_controller.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// The detail view a scene is named after.
ProfileController::Section sectionNamed(const QString &name)
{
    using Section = ProfileController::Section;
    // A name that is not in the table gives List. loadsCleanly() filters out "list", "on top" and
    // "dialogs" itself, so only these four names are looked up.
    static const QHash<QString, Section> sections{{u"account"_s, Section::Account},
                                                  {u"goal"_s, Section::Goal},
                                                  {u"design"_s, Section::Design},
                                                  {u"security"_s, Section::Security}};
    return sections.value(name, Section::List);
}

} // namespace

// The profile page with each detail view and dialog, the devices, support and legal pages and a
// legal document, with a real application state over a started backend: they load and paint
// without QML warnings in both palettes, in German, English and Arabic and at the narrowest
// window; the rows open their pages on the navigation stack; the dialogs answer the keyboard.
class TestProfileViews : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Declared after the backend and so destroyed before it: the session goes while the server it
    // talks to still exists.
    std::unique_ptr<StateOverBackend> m_session;

    // Wraps the given QML in a scene with the imports of all tested pages. The LegalController
    // with the id "legal" is put in front because the legal document scene reads its title and
    // text from legal.documents.
    std::unique_ptr<QQuickWindow> load(const QString &view, QSize size = {1024, 800})
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"QtQuick.Controls"_s, u"Morvik.Ui"_s, u"Morvik.State"_s,
                            u"Morvik.Devices"_s, u"Morvik.Support"_s, u"Morvik.Legal"_s,
                            u"Morvik.Profile"_s},
                           u"LegalController { id: legal }\n    "_s + view, size,
                           QUrl(u"qrc:/test/ProfileScene.qml"_s));
    }

    static QString page(const QString &type) { return viewItem(type, u"focus: true"_s); }

    // Makes the page the first item of a StackView and registers that view as Nav.stack, so that
    // pages opened through Nav land on it. Nav outlives a single window, so the reference is
    // cleared on destruction; otherwise the next scene could meet a stack that is gone.
    static QString stacked(const QString &type)
    {
        return u"StackView { id: stack; objectName: \"view\"; anchors.fill: parent; focus: true\n"
               u" initialItem: %1 {}\n Component.onCompleted: Nav.stack = stack\n"
               u" Component.onDestruction: Nav.stack = null }"_s.arg(type);
    }

    // Gives null for a missing item and for an item without such a property, so callers can check
    // the result with one QVERIFY.
    static QObject *controllerOf(QQuickItem *item)
    {
        return item ? item->property("controller").value<QObject *>() : nullptr;
    }

    /// Finds an item inside the window's popups as well (dialogs live in the overlay).
    static QQuickItem *findAnywhere(QQuickWindow *window, const QString &name)
    {
        // Starts one level above the content item if there is one, which also covers the siblings
        // of the content item; otherwise the search starts at the content item itself.
        return find(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                        : window->contentItem(),
                    name);
    }

    // grabWindow() renders the scene and returns a null image if that fails. This proves that
    // painting works, not what the picture looks like.
    static bool paints(QQuickWindow *window) { return !window->grabWindow().isNull(); }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        // The part before the @ matters: the header test expects "views" as the displayed name and
        // "V" as the avatar letter.
        QVERIFY(m_session->signUp(u"views@example.org"_s));
        // Gives the learner a history before a page is loaded; the statistics test looks for an
        // accuracy figure and a badge.
        bookLearningWeek(*m_session->state);
        // Set before startQuick(), so that QML finds this state as soon as the engine runs.
        AppState::setInstance(m_session->state.get());

        startQuick();
    }

    void cleanupTestCase()
    {
        // The reverse order of the setup: the engine stops first, because its QML objects may
        // still use the state instance.
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void init()
    {
        // Needed before each data row too: loadsCleanly() ends in the opposite palette and may
        // leave German or Arabic behind.
        clearWarnings();
        AppTheme::use(false);
        setLearnerLanguage(*m_session->state, u"en"_s);
    }

    void loadsCleanly_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QSize>("size");
        // The name does more than label the row: what follows "profile " selects the section or
        // the dialogs to be shown.
        const QList<std::pair<const char *, QString>> scenes{
            {"profile list", page(u"ProfilePage"_s)},
            {"profile on top", u"ProfilePage { objectName: \"view\"; anchors.fill: parent; "
                               u"showBack: true }"_s},
            {"profile account", page(u"ProfilePage"_s)},
            {"profile goal", page(u"ProfilePage"_s)},
            {"profile design", page(u"ProfilePage"_s)},
            {"profile security", page(u"ProfilePage"_s)},
            {"profile dialogs", page(u"ProfilePage"_s)},
            {"devices", page(u"DevicesPage"_s)},
            {"support", page(u"SupportPage"_s)},
            {"legal", page(u"LegalPage"_s)},
            {"legal document",
             u"LegalDocumentPage { objectName: \"view\"; anchors.fill: parent; "
             u"docTitle: legal.documents[1].title; docHtml: legal.documents[1].html }"_s},
        };
        for (const auto &[name, scene] : scenes) {
            const QString tag = QString::fromLatin1(name);
            // "profile " has eight characters, so "profile goal" gives "goal" and "profile on top"
            // gives "on top". Names such as "devices" give an empty section and the page is
            // painted as it loads.
            const QString section = tag.startsWith(u"profile "_s) ? tag.mid(8) : QString();
            // Two palettes in three languages and one narrow window make seven rows for a scene,
            // 77 for the eleven scenes.
            for (const bool light : {false, true}) {
                for (const char *lang : {"en", "de", "ar"}) {
                    QTest::addRow("%s %s %s", name, light ? "light" : "dark", lang)
                        << scene << section << light << QString::fromLatin1(lang)
                        << QSize(1024, 800);
                }
            }
            QTest::addRow("%s narrow", name)
                << scene << section << false << u"de"_s << QSize(360, 560);
        }
    }
    void loadsCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(QString, section);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        QFETCH(QSize, size);
        // Language and palette are set before loading, so that the page's first bindings already
        // use them; a change on a living page is tested further down.
        setLearnerLanguage(*m_session->state, lang);
        AppTheme::use(light);
        auto window = load(scene, size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *controller = controllerOf(view(window.get()));
        // The device list comes from the backend, so the test waits for the end of loading before
        // counting. At least one entry is expected, as the session itself is a device of this
        // learner.
        if (scene.startsWith(u"DevicesPage"_s)) {
            QVERIFY(controller);
            QTRY_VERIFY(!controller->property("loading").toBool());
            QVERIFY(objectProperty(controller, "devices")->property("count").toInt() >= 1);
        }
        if (section == u"dialogs"_s) {
            // The three dialogs are opened in turn on the same page. Their "cancel" button serves
            // as the sign that the content exists, and it is looked for in the whole window
            // because a popup is not a child of the page.
            for (const auto dialog :
                 {ProfileController::Dialog::Name, ProfileController::Dialog::Password,
                  ProfileController::Dialog::Delete}) {
                QMetaObject::invokeMethod(controller, "openDialog",
                                          Q_ARG(ProfileController::Dialog, dialog));
                QTRY_VERIFY(findAnywhere(window.get(), u"cancel"_s));
                QVERIFY(paints(window.get()));
                QMetaObject::invokeMethod(controller, "closeDialog");
            }
        } else if (!section.isEmpty() && section != u"list"_s && section != u"on top"_s) {
            // "list" and "on top" show the page's first view and need no call. For the others the
            // section is compared at once, so open() has to switch it before returning.
            const auto shown = sectionNamed(section);
            QMetaObject::invokeMethod(controller, "open", Q_ARG(ProfileController::Section, shown));
            QCOMPARE(controller->property("section").value<ProfileController::Section>(), shown);
        }
        QVERIFY(paints(window.get()));
        AppTheme::use(!light); // and again after a palette switch
        QVERIFY(paints(window.get()));
        // Checked last, so that it covers loading, the dialogs or the section, and the palette
        // switch together.
        QVERIFY(noWarnings());
    }

    void theHeaderAndTheStatistics()
    {
        setLearnerLanguage(*m_session->state, u"de"_s);
        auto window = load(page(u"ProfilePage"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *profile = view(window.get());
        // This holds only while the learner has no name. theNameDialogAnswersTheKeyboard() stores
        // one for the same learner, and Qt Test runs the slots in the order of their declaration.
        QCOMPARE(find(profile, u"headerName"_s)->property("text").toString(), u"views"_s);
        QCOMPARE(find(profile, u"avatarLetter"_s)->property("text").toString(), u"V"_s);
        QVERIFY(find(profile, u"figure-accuracy"_s)->isVisible());
        QVERIFY(find(profile, u"badge-early_bird"_s));
        // The learner's goal has not been changed in this run, so the text shows the value that a
        // new account starts with.
        QCOMPARE(find(profile, u"category-goal"_s)->property("subtitle").toString(),
                 u"30 XP pro Tag"_s);
        QVERIFY(noWarnings());
    }

    void theRowsOpenTheirPages_data()
    {
        // The opened page is recognised by the class name of its controller, so the test does not
        // need the headers of those classes.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("controllerType");
        QTest::newRow("devices") << u"devices"_s << u"DevicesController"_s;
        QTest::newRow("support") << u"support"_s << u"SupportController"_s;
        QTest::newRow("legal") << u"legal"_s << u"LegalController"_s;
    }
    void theRowsOpenTheirPages()
    {
        QFETCH(QString, row);
        QFETCH(QString, controllerType);
        auto window = load(stacked(u"ProfilePage"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *stack = view(window.get());
        // A StackView is busy during its transition. Depth and current page are read only after
        // that, when the change is complete.
        const auto settled = [stack] { return !stack->property("busy").toBool(); };
        // Calls the same method that a row is meant to trigger, so the whole path runs: the
        // controller requests a page and the QML side pushes it.
        QMetaObject::invokeMethod(controllerOf(currentPage(window.get())), "activate",
                                  Q_ARG(QString, row));
        QTRY_VERIFY(settled());
        // Depth 2 is the profile page with the opened page on top; after going back it must be 1
        // again.
        QCOMPARE(stack->property("depth").toInt(), 2);
        QObject *opened = controllerOf(currentPage(window.get()));
        QVERIFY(opened);
        QVERIFY(opened->inherits(controllerType.toLatin1()));

        // Back with the keyboard: the back arrow has the focus or gets it by Tab.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The focus is set directly, so the test does not depend on where the arrow stands in the
        // page's tab order.
        find(currentPage(window.get()), u"back"_s)->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(settled());
        QCOMPARE(stack->property("depth").toInt(), 1);
        QVERIFY(noWarnings());
    }

    void aDocumentOpensFromTheLegalPage()
    {
        setLearnerLanguage(*m_session->state, u"de"_s);
        auto window = load(stacked(u"LegalPage"_s));
        QVERIFY(window);
        // Key events and active focus need an active window, so this comes before the focus is set
        // and Return is sent.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QQuickItem *stack = view(window.get());
        QQuickItem *legalPage = currentPage(window.get());
        QVERIFY(find(legalPage, u"warning"_s)->isVisible());
        // The inner search limits the outer one to the row of the terms, so that a mark in another
        // document's row cannot satisfy the check.
        QVERIFY(find(find(legalPage, u"document-terms"_s), u"unfinished"_s)->isVisible());
        find(legalPage, u"document-terms"_s)->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Return);
        // The title below must be read from the pushed page, so the transition has to finish
        // first.
        QTRY_VERIFY(!stack->property("busy").toBool());
        QCOMPARE(stack->property("depth").toInt(), 2);
        QQuickItem *document = currentPage(window.get());
        QCOMPARE(find(document, u"title"_s)->property("text").toString(), u"Nutzungsbedingungen"_s);
        QVERIFY(find(document, u"body"_s)->property("text").toString().contains(u"«"_s));
        QVERIFY(noWarnings());
    }

    void theNameDialogAnswersTheKeyboard()
    {
        auto window = load(page(u"ProfilePage"_s));
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QObject *controller = controllerOf(view(window.get()));

        // Escape closes without saving.
        QMetaObject::invokeMethod(
            controller, "openDialog",
            Q_ARG(ProfileController::Dialog, ProfileController::Dialog::Name));
        // The dialog takes the focus only once it has opened, so this is polled; a key sent
        // earlier could reach the page instead of the field.
        QTRY_COMPARE(focusedName(window.get()), u"nameField"_s);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_COMPARE(controller->property("dialog").value<ProfileController::Dialog>(),
                     ProfileController::Dialog::None);

        // Enter saves the typed name.
        QMetaObject::invokeMethod(
            controller, "openDialog",
            Q_ARG(ProfileController::Dialog, ProfileController::Dialog::Name));
        QTRY_COMPARE(focusedName(window.get()), u"nameField"_s);
        // Selects whatever the field opened with, so that the typed letters replace it instead of
        // being added to it.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        for (const char c : {'G', 'r', 'a', 'c', 'e'})
            QTest::keyClick(window.get(), c);
        QTest::keyClick(window.get(), Qt::Key_Return);
        // The dialog must be closed as soon as Return is handled. The state's name and the
        // displayed one are polled because saving runs on after that.
        QCOMPARE(controller->property("dialog").value<ProfileController::Dialog>(),
                 ProfileController::Dialog::None);
        QTRY_COMPARE(m_session->state->learner()->profile()->name(), u"Grace"_s);
        QTRY_COMPARE(controller->property("displayName").toString(), u"Grace"_s);
        QVERIFY(noWarnings());
    }

    void thePasswordDialogsTabOrder()
    {
        auto window = load(page(u"ProfilePage"_s));
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QObject *controller = controllerOf(view(window.get()));
        QMetaObject::invokeMethod(
            controller, "openDialog",
            Q_ARG(ProfileController::Dialog, ProfileController::Dialog::Password));
        QTRY_COMPARE(focusedName(window.get()), u"currentPassword"_s);
        // Four steps of Tab go once round the dialog and back to the first field, which shows that
        // the focus does not escape to the page behind it.
        for (const QString &next :
             {u"newPassword"_s, u"cancel"_s, u"save"_s, u"currentPassword"_s}) {
            QTest::keyClick(window.get(), Qt::Key_Tab);
            QCOMPARE(focusedName(window.get()), next);
        }
        // Enter in the first field moves on rather than sending half a form.
        QTest::keyClick(window.get(), Qt::Key_Return);
        // Relies on the loop above having left the focus in currentPassword. The dialog must still
        // be open, since only one of the two fields has been dealt with.
        QCOMPARE(focusedName(window.get()), u"newPassword"_s);
        QCOMPARE(controller->property("dialog").value<ProfileController::Dialog>(),
                 ProfileController::Dialog::Password);
        // Sent from the second field, so Escape has to work wherever the focus stands and not only
        // in the field that had it first.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_COMPARE(controller->property("dialog").value<ProfileController::Dialog>(),
                     ProfileController::Dialog::None);
        QVERIFY(noWarnings());
    }
};

// Windows are created and grabbed here, so this needs the full application object, unlike a test
// built with QTEST_GUILESS_MAIN.
QTEST_MAIN(TestProfileViews)
#include "tst_profile_views.moc"
