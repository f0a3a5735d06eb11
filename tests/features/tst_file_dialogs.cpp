#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

using namespace Qt::StringLiterals;

// Every file dialog of the app opens and closes on a real X server: without a native dialog Qt
// builds its own from QML modules that a machine may lack, and a missing one must fail here
// rather than end the app under a learner.
class TestFileDialogs : public QObject, private QuickViewFixture
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"dialogs@example.org"_s));
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void opens_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("support photo")
            << u"SupportPage"_s << u"Morvik.Support"_s << u"photo"_s << u"picker"_s;
        QTest::newRow("learn-anything PDF")
            << u"LearnAnythingPage"_s << u"Morvik.LearnAnything"_s << u"pdf"_s << u"pdfPicker"_s;
        QTest::newRow("learn-anything photo") << u"LearnAnythingPage"_s << u"Morvik.LearnAnything"_s
                                              << u"photo"_s << u"photoPicker"_s;
    }
    void opens()
    {
        QFETCH(QString, page);
        QFETCH(QString, module);
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        clearWarnings();
        auto window =
            createScene(*engine, {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, module},
                        viewItem(page), QSize(900, 700));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QObject *picker = window->findChild<QObject *>(dialog);
        QVERIFY(picker);
        QQuickItem *opener = find(window->contentItem(), button);
        QVERIFY(opener);
        click(window.get(), opener);
        QTRY_VERIFY(picker->property("visible").toBool());
        QTest::qWait(300); // let it build and draw its folder view
        QMetaObject::invokeMethod(picker, "close");
        QTRY_VERIFY(!picker->property("visible").toBool());
        QVERIFY(noWarnings());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
