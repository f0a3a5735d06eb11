/*
 * Runs the devices controller against a started backend and checks the list, the sign-out of
 * another installation and the texts for a backend that has stopped. Two StateOverBackend objects
 * with one account play the two installations; the controller gets the parts of the first one, the
 * desktop. The list is loaded until both are in it, then a sign-out goes through askRevoke() and
 * either cancelRevoke() or confirmRevokeAsync(). The tests share one backend and keep apart by
 * signing up a new learner each, except for the test that stops its own.
 */
#include "devices_controller.h"
#include "state_over_backend.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The devices page against a real morvik-backend: two installations of one learner (two
// clients with their own preference files), signing one out from the other, and what the page
// says when the backend cannot be reached.
class TestDevicesController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Raised before each use, so its current value belongs to the address handed out last.
    // anUnreachableBackend() relies on that to build the same address again.
    int m_counter = 0;

    QString freshEmail() { return u"devices%1@example.org"_s.arg(++m_counter); }

    // The tests compare German texts, so the learner's language is switched before the controller
    // gets its parts. Only the language is set in the update.
    static void useGerman(AppState &state)
    {
        LearnerState::ProfileUpdate update;
        update.language = u"de"_s;
        run(state.learner()->updateProfile(update));
    }

    /// Loads until the backend lists `count` devices (the second installation reports itself
    /// shortly after its sign-in).
    static bool loadUntil(DevicesController &c, int count)
    {
        // Each round runs a full load and then compares the count. Between rounds the event loop
        // keeps running, which lets the second client send its report. After 10 seconds the result
        // is false.
        return QTest::qWaitFor(
            [&c, count] {
                run(c.loadAsync());
                return c.devices()->count() == count;
            },
            10000);
    }

    // Gives the first row whose flag matches, or an empty map if there is none. With two devices,
    // one of them this one, the result is unique for either value.
    static QVariantMap deviceWhere(DevicesController &c, bool thisDevice)
    {
        for (const QVariantMap &d : c.devices()->rows()) {
            if (d.value(u"isThisDevice"_s).toBool() == thisDevice)
                return d;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
    }

    void theIconFollowsThePlatform_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Windows-PC") << u"Windows-PC"_s << u"desktop"_s;
        QTest::newRow("Linux-PC") << u"Linux-PC"_s << u"desktop"_s;
        QTest::newRow("MacBook") << u"MacBook"_s << u"desktop"_s;
        QTest::newRow("Android") << u"Android"_s << u"phone"_s;
        // A model number after the name must not change the icon.
        QTest::newRow("iPhone") << u"iPhone 15"_s << u"phone"_s;
        QTest::newRow("browser") << u"Browser"_s << u"globe"_s;
        // An empty platform and one without an icon of its own both fall back to the general icon.
        QTest::newRow("empty") << QString() << u"devices"_s;
        QTest::newRow("tablet") << u"Tablet"_s << u"devices"_s;
    }
    void theIconFollowsThePlatform()
    {
        QFETCH(QString, platform);
        QFETCH(QString, icon);
        QCOMPARE(DevicesController::iconFor(platform), icon);
    }

    // Walks through one sign-out from start to end: own device refused, other device asked for,
    // cancelled, asked for again and confirmed, then seen from the other side.
    void signingTheOtherInstallationOut()
    {
        const QString email = freshEmail();
        StateOverBackend desktop(*m_backend);
        QVERIFY(desktop.signUp(email));
        useGerman(*desktop.state);
        StateOverBackend laptop(*m_backend);
        // Must be the password that signUp() registers, since this is a second sign-in to the same
        // account.
        run(laptop.state->auth()->login(email, u"secret-1"_s));
        // The new learner has not been through the onboarding, so that is the screen a successful
        // sign-in leads to.
        QVERIFY(laptop.waitFor(AppState::Screen::Onboarding));

        // Declared after both sessions, so it is destroyed before the state whose parts it uses.
        DevicesController c;
        giveParts(c, *desktop.state);
        // Loading is already true before the first load, so the page does not start out looking
        // like an empty list.
        QVERIFY(c.loading());
        QVERIFY(loadUntil(c, 2));
        QVERIFY(!c.loading());
        QCOMPARE(c.error(), QString());
        const QVariantMap mine = deviceWhere(c, true);
        const QVariantMap other = deviceWhere(c, false);
        QVERIFY(!mine.isEmpty());
        QVERIFY(!other.isEmpty());
        QCOMPARE(other.value(u"label"_s).toString(), laptop.state->devices()->deviceLabel());
        // The row holds the full resource path, while iconFor() returns just the bare name, here
        // "desktop".
        QCOMPARE(other.value(u"icon"_s).toString(), u"qrc:/icons/desktop.svg"_s);
        QCOMPARE(other.value(u"lastSeen"_s).toString(), u"gerade aktiv"_s);

        // This installation cannot be signed out here; cancelling changes nothing.
        c.askRevoke(mine.value(u"deviceId"_s).toString());
        QCOMPARE(c.pendingId(), QString());
        c.askRevoke(other.value(u"deviceId"_s).toString());
        QCOMPARE(c.pendingId(), other.value(u"deviceId"_s).toString());
        QCOMPARE(c.pendingText(),
                 AppStrings(u"de"_s).t(u"signOutDeviceBody"_s,
                                       {{u"name"_s, other.value(u"label"_s).toString()}}));
        c.cancelRevoke();
        QCOMPARE(c.pendingId(), QString());
        // Loading again asks the backend itself, which shows that cancelling did not sign anything
        // out there.
        run(c.loadAsync());
        QCOMPARE(c.devices()->count(), 2);

        // Created after the cancelled attempt, so the count of 1 below belongs to the confirmed
        // sign-out alone.
        QSignalSpy notices(desktop.state->notices(), &Notices::notice);
        c.askRevoke(other.value(u"deviceId"_s).toString());
        run(c.confirmRevokeAsync());
        QCOMPARE(c.pendingId(), QString());
        // The row is gone without another load; the load further down then confirms it from the
        // backend.
        QCOMPARE(c.devices()->count(), 1);
        QVERIFY(c.devices()->get(0).value(u"isThisDevice"_s).toBool());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(),
                 u"„%1\" wird abgemeldet."_s.arg(other.value(u"label"_s).toString()));

        // The backend no longer lists it, and its next report signs it out.
        run(c.loadAsync());
        QCOMPARE(c.devices()->count(), 1);
        // The laptop learns of the sign-out only by contacting the backend, so it is made to
        // report now. It ends on the login screen while the desktop stays signed in.
        run(laptop.state->touchDevice());
        QVERIFY(laptop.waitFor(AppState::Screen::Login));
        QVERIFY(desktop.state->isLoggedIn());
    }

    void anUnreachableBackend()
    {
        // A backend of its own, because it is stopped halfway and the shared one must keep running
        // for other tests.
        Backend backend(roomyBackendSettings());
        QVERIFY(backend.start());
        StateOverBackend desktop(backend);
        QVERIFY(desktop.signUp(freshEmail()));
        useGerman(*desktop.state);
        StateOverBackend laptop(backend);
        // Builds the address of the sign-up above again. Another freshEmail() would raise the
        // counter and name an account that does not exist.
        run(laptop.state->auth()->login(u"devices%1@example.org"_s.arg(m_counter), u"secret-1"_s));
        QVERIFY(laptop.waitFor(AppState::Screen::Onboarding));
        DevicesController c;
        giveParts(c, *desktop.state);
        QVERIFY(loadUntil(c, 2));
        // Fetched while the backend still runs, since a later load can no longer deliver the row.
        const QString otherId = deviceWhere(c, false).value(u"deviceId"_s).toString();

        QCOMPARE(backend.stop(), 0);
        QSignalSpy notices(desktop.state->notices(), &Notices::notice);
        c.askRevoke(otherId);
        // The sign-out fails, so one notice tells the learner and the list keeps both rows.
        run(c.confirmRevokeAsync());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"Das hat gerade nicht geklappt."_s);
        QCOMPARE(c.devices()->count(), 2); // still shown

        // A failed load is different from a failed sign-out: it empties the list and puts the
        // reason into error(), and loading must end as well.
        run(c.loadAsync());
        QVERIFY(!c.loading());
        QCOMPARE(c.devices()->count(), 0);
        QCOMPARE(c.error(), u"Die Geräteliste ist gerade nicht erreichbar."_s);
    }
};

// No window is opened here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestDevicesController)
#include "tst_devices_controller.moc"
