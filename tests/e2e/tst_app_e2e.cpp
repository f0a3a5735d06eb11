#include "../server/backend_fixture.h"
#include "../support/course_world.h"
#include "../support/run_task.h"
#include "app_state.h"
#include "app_theme.h"
#include "morvik_qml_plugins.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

// The app's window, as the learner uses it, against a real backend: register, go through the
// onboarding, arrive signed in; sign out; sign in again; turn a sentence into a course.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    CourseWorld m_world;
    std::unique_ptr<Backend> m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_prefs;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Every visible item of the visual tree (pages under a stack keep hidden twins).
    static void visibleItems(QQuickItem *root, QList<QQuickItem *> &out)
    {
        if (!root->isVisible() || root->opacity() <= 0)
            return;
        out.append(root);
        for (QQuickItem *child : root->childItems())
            visibleItems(child, out);
    }

    // The item with this name on screen; of several, the one on the page pushed last.
    QQuickItem *item(const QString &name)
    {
        QList<QQuickItem *> all;
        visibleItems(m_window->contentItem(), all);
        const QRectF screen(QPointF(0, 0), m_window->size());
        QQuickItem *found = nullptr;
        for (QQuickItem *candidate : all) {
            const QRectF area = candidate->mapRectToScene(candidate->boundingRect());
            if (candidate->objectName() == name && screen.intersects(area))
                found = candidate;
        }
        return found;
    }

    QList<QQuickItem *> itemsOfType(const char *qmlType)
    {
        QList<QQuickItem *> all;
        visibleItems(m_window->contentItem(), all);
        QList<QQuickItem *> out;
        for (QQuickItem *candidate : all) {
            if (QByteArray(candidate->metaObject()->className()).startsWith(qmlType))
                out.append(candidate);
        }
        return out;
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Buttons by keyboard: offscreen, a synthetic click on a button inside the form's
    // Flickable does not arrive (it does under a real display).
    void press(QQuickItem *button)
    {
        QVERIFY(button);
        button->forceActiveFocus();
        QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Return);
    }

    void type(const QString &field, const QString &text)
    {
        QQuickItem *f = item(field);
        QVERIFY2(f, qPrintable(field));
        f->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(static_cast<QWindow *>(m_window), c.toLatin1());
        QCOMPARE(f->property("text").toString().right(text.size()), text);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        AppTheme::use(false);
        QVERIFY(m_provider.listen());
        m_world.areas.insert(u"Fotografie"_s, {u"Kamera"_s});
        m_world.kinds.insert(u"Fotografie"_s, u"general"_s);
        m_provider.setResponder([this](const ProviderRequest &request) {
            if (request.system().contains(u"GENAU EINE von drei"_s))
                return ScriptedProvider::chat(uR"({"mode":"learn","subject":"Fotografie"})"_s);
            return m_world.reply(request);
        });
        m_backend = std::make_unique<Backend>(
            QVariantMap{{u"ai/base_url"_s, m_provider.baseUrl()}, {u"ai/api_key"_s, u"k"_s}});
        QVERIFY(m_backend->start());
        m_prefs = std::make_unique<QSettings>(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        m_client = std::make_unique<BackendClient>(QUrl(m_backend->url()), m_backend->key(),
                                                   std::make_unique<MemorySessionStore>());
        run(m_client->initialize());
        m_state = std::make_unique<AppState>(*m_client, *m_prefs);
        AppState::setInstance(m_state.get());
        m_state->start();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        m_engine->load(QUrl(u"qrc:/Morvik/Root/Main.qml"_s));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QCOMPARE(m_window->title(), u"morvik_learning"_s);
        m_window->resize(1200, 800); // the app places and shows it itself
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void registerOnboardAndArrive()
    {
        QTRY_VERIFY(item(u"register"_s));
        click(item(u"register"_s));
        QTRY_VERIFY(item(u"confirmation"_s));
        type(u"email"_s, u" lena@example.org "_s);
        type(u"password"_s, u"secret-1"_s);
        type(u"confirmation"_s, u"secret-1"_s);
        QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Return); // Enter submits
        QTRY_COMPARE_WITH_TIMEOUT(m_state->screen(), AppState::Screen::Onboarding, 15000);
        QCOMPARE(m_state->learner()->profile()->email(), u"lena@example.org"_s);

        QTRY_VERIFY(item(u"name"_s));
        type(u"name"_s, u"Lena"_s);
        click(item(u"language-de"_s));
        press(item(u"next"_s));
        // The second step slides in; wait until its cards stand inside the window.
        const auto cardInView = [this] {
            const auto cards = itemsOfType("LearningStyleCard");
            if (cards.size() < 4)
                return false;
            const QRectF area = cards.at(2)->mapRectToScene(cards.at(2)->boundingRect());
            return QRectF(QPointF(0, 0), m_window->size()).contains(area);
        };
        QTRY_VERIFY(cardInView());
        QTest::qWait(450); // the slide's last frames
        click(itemsOfType("LearningStyleCard").at(2));
        press(item(u"next"_s)); // now "finish"
        QTRY_COMPARE_WITH_TIMEOUT(m_state->screen(), AppState::Screen::Home, 15000);
        QCOMPARE(m_state->learner()->profile()->name(), u"Lena"_s);
        QCOMPARE(m_state->learner()->profile()->language(), u"de"_s);
        QCOMPARE(m_state->learner()->profile()->learningStyle(),
                 u"Schritt für Schritt in kleinen Häppchen"_s);
        QVERIFY(m_state->learner()->profile()->onboardingComplete());
        // The home shell opens on the courses, greeting the learner by name; the overview is
        // the next page.
        QTRY_VERIFY(item(u"greeting"_s));
        QCOMPARE(item(u"greeting"_s)->property("text").toString(), u"Hey Lena"_s);
        QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(item(u"learnerName"_s));
        QCOMPARE(item(u"learnerName"_s)->property("text").toString(), u"Lena"_s);
    }

    void signOutAndBackIn()
    {
        m_state->signOut();
        QTRY_COMPARE(m_state->screen(), AppState::Screen::Login);
        QTRY_VERIFY(item(u"password"_s));
        type(u"email"_s, u"lena@example.org"_s);
        type(u"password"_s, u"wrong-password"_s);
        press(item(u"submit"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            item(u"error"_s) && item(u"error"_s)->property("text").toString().size() > 0, 15000);
        QCOMPARE(item(u"error"_s)->property("text").toString(), u"Wrong email or password."_s);
        // The typed values stay; correcting the password signs in.
        QCOMPARE(item(u"email"_s)->property("text").toString(), u"lena@example.org"_s);
        item(u"password"_s)->setProperty("text", QString());
        type(u"password"_s, u"secret-1"_s);
        press(item(u"submit"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->screen(), AppState::Screen::Home, 15000);
    }

    // One sentence on the projects page becomes a stored course that opens as its mind map.
    void aSentenceBecomesACourse()
    {
        QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_1, Qt::ControlModifier);
        QTRY_VERIFY(item(u"composer"_s));
        type(u"input"_s, u"Ich will Fotografie lernen"_s);
        press(item(u"send"_s));
        // Classified as learning: the setup page plans the topic and asks its questions.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"createPlan"_s) && item(u"createPlan"_s)->isEnabled(),
                                 15000);
        press(item(u"createPlan"_s)); // one area: built at once
        QTRY_VERIFY_WITH_TIMEOUT(item(u"progressText"_s), 15000);
        QCOMPARE(item(u"progressText"_s)->property("text").toString(), u"0 / 3 Blöcke"_s);
        QCOMPARE(item(u"title"_s)->property("text").toString(), u"Fotografie"_s);
        QCOMPARE(m_state->courses()->count(), 1);
        QCOMPARE(m_state->courses()->projects().at(0)->nodes.size(), 3);
        QStringList calls;
        for (const ProviderRequest &request : m_provider.requests())
            calls.append(QString::number(int(courseCallOf(request))));
        QCOMPARE(calls, (QStringList{u"3"_s, u"0"_s, u"1"_s, u"2"_s})); // intent, plan, list, check
        // Back on the projects page, the course is listed.
        press(item(u"back"_s));
        QTRY_VERIFY(item(u"project"_s));
    }

    // A notice from the state shows at the bottom of the window; the bar is made with the
    // first one and shows the next ones too.
    void noticesShowInTheWindow()
    {
        const auto shown = [this](const QString &text) {
            QList<QQuickItem *> all;
            visibleItems(m_window->contentItem(), all);
            return std::any_of(all.begin(), all.end(), [&text](QQuickItem *candidate) {
                return candidate->property("text").toString() == text;
            });
        };
        QVERIFY(!shown(u"Gespeichert"_s));
        m_state->notices()->show(u"Gespeichert"_s);
        QTRY_VERIFY(shown(u"Gespeichert"_s));
        m_state->notices()->show(u"Noch einmal"_s);
        QTRY_VERIFY(shown(u"Noch einmal"_s));
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        AppState::setInstance(nullptr);
    }
};

QTEST_MAIN(TestAppEndToEnd)
#include "tst_app_e2e.moc"
