/*
 * Drives AppState through its screens and checks both what it holds in memory and what the backend
 * stored. Most tests build an installation with install(), sign up a learner and then wait with
 * QTRY for changes that follow in the background; a plain QCOMPARE marks what must hold at once.
 * Learners on the shared m_backend each use an account of their own, so the tests do not meet in
 * the same rows. Tests that stop the server or choose its columns start a separate Backend.
 */
#include "../server/backend_fixture.h"
#include "../support/run_task.h"
#include "app_state.h"
#include "learning/day.h"
#include "page_call.h"

#include <QCoroTimer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// AppState's transitions against a real morvik-backend: start, sign-in, onboarding, daily
// logic, device heartbeat, sign-out in every form, and the learning-column fallback.
namespace {

// A call that answers after a short wait, or fails with a sign-in refusal.
QCoro::Task<int> slowCall(bool fails)
{
    // The wait suspends the call, which gives the test time to delete the page before an answer
    // exists.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (fails)
        throw OrchestraException(u"Bitte melde dich an"_s, OrchestraErrorKind::unauthorized);
    co_return 7;
}

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Holds the preferences and session files of all installations and is deleted with the test
    // object.
    QTemporaryDir m_dir;
    // Numbers the preferences files, so no installation reads the settings of an earlier one.
    int m_installs = 0;

    // The state is built on the other two members and is declared last, so it is destroyed first,
    // while client and preferences still exist.
    struct Install
    {
        std::unique_ptr<QSettings> prefs;
        std::unique_ptr<BackendClient> client;
        std::unique_ptr<AppState> state;
    };

    // One installation of the app: its preferences, its stored session file, its state.
    Install install(Backend &backend, const QString &sessionFile = {})
    {
        Install i;
        const QString name = u"install-%1"_s.arg(++m_installs);
        i.prefs =
            std::make_unique<QSettings>(m_dir.filePath(name + u".ini"_s), QSettings::IniFormat);
        std::unique_ptr<SessionStore> store;
        // Without a path the session lives in memory and the installation starts signed out. Two
        // installations given the same path share a session, which is how a restart of the app is
        // played.
        if (sessionFile.isEmpty())
            store = std::make_unique<MemorySessionStore>();
        else
            store = std::make_unique<FileSessionStore>(sessionFile);
        i.client =
            std::make_unique<BackendClient>(QUrl(backend.url()), backend.key(), std::move(store));
        // The client finishes initialize() before the state is built on it.
        run(i.client->initialize());
        i.state = std::make_unique<AppState>(*i.client, *i.prefs);
        return i;
    }

    // Reads the stored profile straight from the backend with the learner's token, so a check does
    // not rest on what the state remembers. If no row comes back the result is an empty object,
    // which lets QTRY_COMPARE simply ask again.
    QJsonObject row(Backend &backend, const QString &token, const QString &id)
    {
        return backend.request("GET", u"/rest/v1/profiles?id=eq."_s + id, {}, token)
            .array()
            .first()
            .toObject();
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>();
        QVERIFY(m_backend->start());
    }

    // A page's AI call: its result is dropped when the page closed meanwhile, and otherwise
    // the value or the failure is there, never an exception at the page.
    void awaitForPage_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("closes");

        QTest::newRow("answered") << false << false;
        QTest::newRow("failed") << true << false;
        QTest::newRow("answered after the page closed") << false << true;
        // The failure must vanish with the page: run() may not throw here either.
        QTest::newRow("failed after the page closed") << true << true;
    }

    void awaitForPage()
    {
        QFETCH(bool, fails);
        QFETCH(bool, closes);
        auto page = std::make_unique<QObject>();
        // A QCoro task runs at once up to its first suspension, so slowCall is already in its
        // sleep when the page is deleted below.
        QCoro::Task<PageResult<int>> awaiting = ::awaitForPage(page.get(), slowCall(fails));
        if (closes)
            page.reset();
        const PageResult<int> result = run(std::move(awaiting));
        QCOMPARE(result.pageGone(), closes);
        // With the page gone there is neither a value nor a failure to look at.
        if (closes)
            return;
        QCOMPARE(result.failed(), fails);
        // The failure is kept as an exception pointer; rethrowing it shows that the original type
        // survived.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(OrchestraException, std::rethrow_exception(result.failure()));
        else
            QCOMPARE(*result, 7);
    }

    void freshStartShowsTheLoginAtOnce()
    {
        Install app = install(*m_backend);
        QCOMPARE(app.state->screen(), AppState::Screen::Splash); // before start
        app.state->start();
        // No waiting: without a stored session the login must be there as soon as start() returns.
        QCOMPARE(app.state->screen(), AppState::Screen::Login);
        QVERIFY(!app.state->loading());
        // Nothing has chosen a language yet, neither new preferences nor a profile, and English is
        // expected.
        QCOMPARE(app.state->texts()->lang(), u"en"_s);
        QCOMPARE(app.state->texts()->t(u"login"_s), u"Log in"_s);
    }

    void signInOnboardingReady()
    {
        Install app = install(*m_backend);
        app.state->start();
        // Created after start(), so the first change to the login is not counted.
        QSignalSpy changes(app.state.get(), &AppState::screenChanged);
        run(app.state->auth()->registerUser(u"new@example.org"_s, u"secret-1"_s));
        // The sign-up task can end before the profile is loaded, hence the wait for the screen.
        QTRY_COMPARE(app.state->screen(), AppState::Screen::Onboarding);
        QVERIFY(changes.count() >= 2); // through the splash
        const UserProfile &p = *app.state->learner()->profile();
        QCOMPARE(p.email(), u"new@example.org"_s);
        // A new profile already carries today's date, without a separate call to the daily logic.
        QCOMPARE(p.lastActiveDay(), Day::today());
        QTRY_VERIFY(app.state->heartbeatRunning());

        // One update has two visible effects: the finished onboarding opens the home screen and
        // the language switches the texts. Both are compared without waiting, so they must be in
        // place when the task ends.
        run(app.state->learner()->updateProfile({.name = u"Lena"_s,
                                                 .language = u"de"_s,
                                                 .learningStyle = u"Geschichten und Vergleiche"_s,
                                                 .onboardingComplete = true}));
        QCOMPARE(app.state->screen(), AppState::Screen::Home);
        QCOMPARE(app.state->texts()->t(u"login"_s), u"Anmelden"_s);
        // The stored row is read as well, since the state alone would not show whether the update
        // reached the backend.
        const QJsonObject stored =
            row(*m_backend, app.client->currentSession()->accessToken, p.id());
        QCOMPARE(stored.value(u"name"_s).toString(), u"Lena"_s);
        QCOMPARE(stored.value(u"onboarding_complete"_s).toBool(), true);
    }

    void storedSessionShowsTheSplashFirst()
    {
        const QString file = m_dir.filePath(u"stored-session.json"_s);
        {
            // The inner scope ends this installation before the next one opens the same session
            // file, as closing the app would.
            Install first = install(*m_backend, file);
            first.state->start();
            run(first.state->auth()->registerUser(u"returning@example.org"_s, u"secret-1"_s));
            QTRY_COMPARE(first.state->screen(), AppState::Screen::Onboarding);
        }
        // Only the session file is shared; the preferences are new, so whatever is remembered
        // comes from the session.
        Install again = install(*m_backend, file);
        again.state->start();
        // Compared right after start(): the profile still has to be fetched, and showing the login
        // meanwhile would be wrong.
        QCOMPARE(again.state->screen(), AppState::Screen::Splash);
        // The learner never finished onboarding, so that is where the restart leads, not to the
        // home screen.
        QTRY_COMPARE(again.state->screen(), AppState::Screen::Onboarding);
        QCOMPARE(again.state->learner()->profile()->email(), u"returning@example.org"_s);
    }

    void dailyLogicWritesOncePerDay()
    {
        Install app = install(*m_backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"daily@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        const QString token = app.client->currentSession()->accessToken;
        // A copy, so it still holds today's date when the daily logic is called with the next day.
        const UserProfile p = *app.state->learner()->profile();

        // A new day: exactly the one column, set to that day.
        const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
        // The time is passed in, so the change of day needs no waiting. Signing up has already
        // stored today, and only a later day gives something to write.
        const UserProfile next = run(app.state->learner()->applyDailyLogic(p, tomorrow));
        QCOMPARE(next.lastActiveDay(), Day::today(tomorrow));
        QCOMPARE(row(*m_backend, token, p.id()).value(u"last_active_day"_s).toString(),
                 Day::today(tomorrow));
        // The same day again: nothing written (the row keeps a value we put there).
        m_backend->request("PATCH", u"/rest/v1/profiles?id=eq."_s + p.id(),
                           R"({"last_active_day":"marker"})", token);
        // Passes next, which already holds tomorrow's date; p would still count as a day behind. A
        // second write would replace the marker.
        QCOMPARE(run(app.state->learner()->applyDailyLogic(next, tomorrow)), next);
        QCOMPARE(row(*m_backend, token, p.id()).value(u"last_active_day"_s).toString(),
                 u"marker"_s);
    }

    void revokedDeviceIsSignedOut()
    {
        Install app = install(*m_backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"revoked@example.org"_s, u"secret-1"_s));
        // Once the heartbeat runs the device is expected to be registered, so the list below has
        // its one entry.
        QTRY_VERIFY(app.state->heartbeatRunning());
        const QList<UserDevice> devices = run(app.state->devices()->list());
        QCOMPARE(devices.size(), 1);

        // Another computer signs this one out.
        Install other = install(*m_backend);
        // This installation signs in but is never started, and it is expected to add no device
        // row; the final count of 0 depends on that.
        run(other.state->auth()->login(u"revoked@example.org"_s, u"secret-1"_s));
        run(other.state->devices()->revoke(devices.first().id));

        // Called directly rather than waiting for the timer. The sign-out must be complete when
        // this one call returns.
        run(app.state->touchDevice()); // the next heartbeat
        QCOMPARE(app.state->screen(), AppState::Screen::Login);
        QVERIFY(!app.state->learner()->profile());
        QVERIFY(!app.state->heartbeatRunning());
        // Asked with the other computer's token, because the revoked installation no longer has a
        // session.
        const QJsonArray rows = m_backend
                                    ->request("GET", u"/rest/v1/user_devices"_s, {},
                                              other.client->currentSession()->accessToken)
                                    .array();
        QCOMPARE(rows.size(), 0); // its row is gone
    }

    void signOutInEveryForm()
    {
        Install app = install(*m_backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"out@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        // A sign-out that does not pass through logout clears the learner too.
        run(app.client->signOut());
        // The client was signed out behind the state's back, so the state has to notice by itself;
        // after logout() further down the screen is compared without waiting.
        QTRY_COMPARE(app.state->screen(), AppState::Screen::Login);
        QVERIFY(!app.state->learner()->profile());

        // A second learner on the same installation sees only their own profile.
        run(app.state->auth()->registerUser(u"second@example.org"_s, u"secret-1"_s));
        // Client and preferences are the same as before, so anything left of the first learner
        // would show up here.
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        QCOMPARE(app.state->learner()->profile()->email(), u"second@example.org"_s);
        run(app.state->logout());
        QCOMPARE(app.state->screen(), AppState::Screen::Login);
        QVERIFY(!app.client->currentUser());
    }

    void lightModeAndDailyGoal()
    {
        Install app = install(*m_backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"theme@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        QVERIFY(!app.state->learner()->lightMode()); // no "theme" key: dark
        const QString token = app.client->currentSession()->accessToken;
        const QString id = app.state->learner()->profile()->id();

        // Returns no task to run: the new value holds in memory at once and the write follows in
        // the background, so only the stored row is polled.
        app.state->learner()->setLightMode(true);
        QVERIFY(app.state->learner()->lightMode());
        QTRY_COMPARE(
            row(*m_backend, token, id).value(u"progress"_s).toObject().value(u"theme"_s).toString(),
            u"light"_s);
        // Created after the first switch, so it counts only what the repeated call emits.
        QSignalSpy changes(app.state->learner(), &LearnerState::profileChanged);
        app.state->learner()->setLightMode(true); // already active: nothing happens
        QCOMPARE(changes.count(), 0);

        // The goal is stored twice, in the daily_goal column and in the progress map.
        app.state->learner()->setDailyGoal(60);
        QCOMPARE(app.state->learner()->profile()->dailyGoal(), 60);
        QTRY_COMPARE(row(*m_backend, token, id).value(u"daily_goal"_s).toInt(), 60);
        // Not polled: once the column shows 60, the map must show it too.
        QCOMPARE(row(*m_backend, token, id)
                     .value(u"progress"_s)
                     .toObject()
                     .value(u"daily_goal"_s)
                     .toInt(),
                 60);
        // This backend has the learning columns, so the fallback must not have been taken.
        QVERIFY(!app.state->learner()->learningColumnsMissing());
    }

    void learningColumnsMissingFallBackToProgress()
    {
        // The option is given when the backend is made, so this case needs a server of its own.
        Backend lean({{u"database/profiles_learning_columns"_s, false}});
        QVERIFY(lean.start());
        Install app = install(lean);
        app.state->start();
        run(app.state->auth()->registerUser(u"lean@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        app.state->learner()->setDailyGoal(45);
        // The flag is awaited after a goal has been set, the first write here that concerns a
        // learning column.
        QTRY_VERIFY(app.state->learner()->learningColumnsMissing());
        const QString token = app.client->currentSession()->accessToken;
        // With no column to hold it, the goal must still arrive in the progress map.
        QTRY_COMPARE(row(lean, token, app.state->learner()->profile()->id())
                         .value(u"progress"_s)
                         .toObject()
                         .value(u"daily_goal"_s)
                         .toInt(),
                     45);
        // Read back through the progress map.
        run(app.state->learner()->refresh());
        // After the refresh the 45 comes from the stored row, no longer from the value set in
        // memory.
        QCOMPARE(app.state->learner()->profile()->dailyGoal(), 45);
    }

    void projects()
    {
        Install app = install(*m_backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"courses@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        const QString uid = app.state->learner()->profile()->id();
        const QDateTime now = QDateTime::currentDateTime();

        ProjectNode node;
        // Index 0 gives the id "n0", by which completeNode is asked for this node below.
        node.id = ProjectNode::idFor(0);
        node.title = u"Begrüßen"_s;
        // One word for each case: "Hola" is already in the vocabulary apart from its capital,
        // "adiós" is new, and the last has no term.
        node.words = {{u"Hola"_s, u"Hallo"_s, {}, {}, {}, {}},
                      {u"adiós"_s, u"tschüss"_s, {}, {}, {}, {}},
                      {QString(), u"leer"_s, {}, {}, {}, {}}};
        Project spanish = Project::fresh({.kind = u"language"_s,
                                          .nodes = {node},
                                          .planCenter = u"Spanisch"_s,
                                          .title = u"Spanisch"_s,
                                          .topic = u"Spanisch"_s},
                                         now);
        spanish.vocab = {{u"hola"_s, u"hallo"_s, {}, {}, {}, {}}};
        run(app.state->db()->saveItem(
            uid, u"projects"_s,
            Project::fresh({.kind = u"general"_s, .title = u"Alt"_s}, now).toData()));
        // Both projects are made with the same now, so the pause sets their saves apart for the
        // newest-first order.
        QTest::qWait(5);
        run(app.state->db()->saveItem(uid, u"projects"_s, spanish.toData()));

        run(app.state->courses()->load());
        QVERIFY(app.state->courses()->loaded());
        QCOMPARE(app.state->courses()->projects().size(), 2);
        // The object stays shared with the course list: completeNode changes it in place, and the
        // checks below read it without loading again.
        const auto course = app.state->courses()->projects().first(); // newest first
        QCOMPARE(course->title, u"Spanisch"_s);

        // Done once: only the new, non-empty words join (case-insensitively), and it is stored.
        run(app.state->courses()->completeNode(course, u"n0"_s));
        QVERIFY(course->nodes.first().done);
        // One word was there and only "adiós" joins, which makes two.
        QCOMPARE(course->vocab.size(), 2);
        QCOMPARE(course->vocab.last().term, u"adiós"_s);
        const QString stamp = course->updatedAt;
        // Lets the clock move on, so that a second save would leave a different stamp.
        QTest::qWait(5);
        run(app.state->courses()->completeNode(course, u"n0"_s)); // already done: nothing, no save
        QCOMPARE(course->updatedAt, stamp);
        const auto stored = run(app.state->db()->getItems(uid, u"projects"_s)).first().toObject();
        // Goes through the stored item, since the vocabulary in memory would be right even if
        // nothing had been saved.
        QCOMPARE(Project::fromItem(stored, now).vocab.size(), 2);

        // Recent topics: front, no repeats, at most 8, written.
        for (int i = 1; i <= 9; ++i)
            run(app.state->learner()->addRecentTopic(u"Thema %1"_s.arg(i)));
        run(app.state->learner()->addRecentTopic(u"Thema 7"_s)); // third → first
        const QStringList recent = app.state->learner()->profile()->recentTopics();
        // Nine topics leave 9 down to 2, as the first one drops out; bringing 7 to the front adds
        // none, so eight remain.
        QCOMPARE(recent.size(), 8);
        QCOMPARE(recent.mid(0, 3), QStringList({u"Thema 7"_s, u"Thema 9"_s, u"Thema 8"_s}));
        QCOMPARE(run(app.state->db()->getProfile(uid))->recentTopics(), recent);

        run(app.state->courses()->remove(course));
        // The course must leave both the loaded list and the store, and the older project must
        // stay in each.
        QCOMPARE(app.state->courses()->projects().size(), 1);
        QCOMPARE(run(app.state->db()->getItems(uid, u"projects"_s)).size(), 1);

        // One unreadable record: no courses at all, but loaded.
        run(app.state->db()->saveItem(uid, u"projects"_s,
                                      {{u"title"_s, u"kaputt"_s}, {u"nodes"_s, QJsonArray{1}}}));
        // Signing out and in again makes the next load start from an empty list, so its result
        // cannot be a leftover.
        run(app.state->logout());
        QVERIFY(app.state->courses()->projects().isEmpty()); // signing out clears them
        run(app.state->auth()->login(u"courses@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        run(app.state->courses()->load());
        // Loaded is true although the list is empty, which tells this outcome from a load that has
        // not run.
        QVERIFY(app.state->courses()->loaded());
        // The older project is still stored and readable, but a node that is a number instead of
        // an object spoils the whole load.
        QVERIFY(app.state->courses()->projects().isEmpty());
    }

    void finishSessionBooksAndPersists_data()
    {
        // The same booking runs on both kinds of backend and must give the same figures; only
        // where they are stored differs.
        QTest::addColumn<bool>("learningColumns");
        QTest::newRow("with the learning columns") << true;
        QTest::newRow("without them") << false;
    }
    void finishSessionBooksAndPersists()
    {
        QFETCH(bool, learningColumns);
        Backend backend({{u"database/profiles_learning_columns"_s, learningColumns}});
        QVERIFY(backend.start());
        Install app = install(backend);
        app.state->start();
        run(app.state->auth()->registerUser(u"booking@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->profile().has_value());
        const QString uid = app.state->learner()->profile()->id();

        const Exercise a = Exercise::build(u"lektion:licht"_s, ExerciseType::shortAnswer,
                                           u"Was bricht Licht?"_s, u"Prisma"_s);
        const Exercise b = Exercise::build(u"lektion:licht"_s, ExerciseType::shortAnswer,
                                           u"Was spiegelt?"_s, u"Spiegel"_s);
        SessionResult result;
        result.results = {{a, true}, {b, false}, {b, true}}; // b wrong, then right in the retry
        result.completed = true;
        // One fixed time serves all bookings below, so the due dates do not depend on how long the
        // test takes.
        const QDateTime now = QDateTime::currentDateTime();
        const SessionOutcome outcome = run(app.state->learner()->finishSessionAt(result, now));
        QVERIFY(outcome.xpGained > 0);
        // A new learner starts at 0, so the total equals the gain.
        QCOMPARE(app.state->learner()->profile()->xp(), outcome.xpGained);
        QCOMPARE(app.state->learner()->srs().size(),
                 1); // only the exercise answered wrong has a card
        QCOMPARE(app.state->learner()->dueReviewCount(),
                 0); // right again in the retry: due tomorrow

        // One write of the row; without the learning columns the figures live in progress.
        QTRY_COMPARE(run(app.state->db()->getProfile(uid))->xp(), outcome.xpGained);
        const UserProfile stored = *run(app.state->db()->getProfile(uid));
        QCOMPARE(stored.progress().value(u"srs"_s).toObject().size(), 1);
        // Counts answers, not exercises: one for a and two for b.
        QCOMPARE(stored.progress().value(u"answered_total"_s).toInt(), 3);
        QCOMPARE(app.state->learner()->learningColumnsMissing(), !learningColumns);
        // Shows that the total read above came from the progress map, as the row has no xp column
        // at all.
        if (!learningColumns)
            QVERIFY(
                !row(backend, app.client->currentSession()->accessToken, uid).contains(u"xp"_s));

        QCOMPARE(LearnerState::reviewsCleared(*app.state->learner()->profile()),
                 0); // b had no card before

        // Offline: the booking still counts in memory and nothing throws; the next write
        // carries the whole progress map.
        const int before = app.state->learner()->profile()->xp();
        backend.stop();
        const SessionOutcome offline = run(app.state->learner()->finishSessionAt(result, now));
        QVERIFY(offline.xpGained > 0);
        QCOMPARE(app.state->learner()->profile()->xp(), before + offline.xpGained);
        QCOMPARE(LearnerState::reviewsCleared(*app.state->learner()->profile()),
                 1); // now b's card existed
        QVERIFY(backend.start());
        // The client is given the URL and key again, as the restarted server may have others than
        // before.
        app.client->configure(QUrl(backend.url()), backend.key());
        const SessionOutcome online = run(app.state->learner()->finishSessionAt(result, now));
        // The stored total has to include the offline gain, although no write could succeed when
        // it was booked.
        QTRY_COMPARE(run(app.state->db()->getProfile(uid))->xp(),
                     before + offline.xpGained + online.xpGained);
        // Three bookings of three answers each, the offline one included.
        QCOMPARE(
            run(app.state->db()->getProfile(uid))->progress().value(u"answered_total"_s).toInt(),
            9);

        // Nothing answered: nothing booked.
        const int booked = app.state->learner()->profile()->xp();
        // An empty result must leave the total alone as well as report no gain.
        QCOMPARE(run(app.state->learner()->finishSessionAt(SessionResult{}, now)).xpGained, 0);
        QCOMPARE(app.state->learner()->profile()->xp(), booked);
        // Signing out forgets the deck.
        run(app.state->logout());
        QCOMPARE(app.state->learner()->srs().size(), 0);
    }

    void backendDownAtStartSaysSoAndTriesAgain()
    {
        // A backend of its own, since stopping the shared one would break the other tests.
        Backend gone;
        QVERIFY(gone.start());
        const QString file = m_dir.filePath(u"gone-session.json"_s);
        {
            Install first = install(gone, file);
            // The state is never started here; signing up is enough to leave a session file
            // behind.
            run(first.state->auth()->registerUser(u"gone@example.org"_s, u"secret-1"_s));
        }
        gone.stop();
        // The stored session stays; the profile cannot load, so the learner reads why (no
        // hang, no silent drop on the login) and can try again.
        Install app = install(gone, file);
        // The installation was made with the server already down, so initialize() has to come to
        // an end without it.
        app.state->start();
        QTRY_COMPARE(app.state->screen(), AppState::Screen::ProfileFailed);
        QVERIFY(!app.state->learner()->profile());
        QVERIFY(!app.state->profileError().isEmpty());
        // A failed load must not cost the learner the session; the retry below depends on it and
        // signs in nowhere.
        QVERIFY(QFile::exists(file));

        QVERIFY(gone.start());
        // The restarted server may have a new URL, so the client is pointed at it before the
        // retry.
        app.client->configure(QUrl(gone.url()), gone.key());
        app.state->retryProfile();
        // Onboarding, because this learner signed up but never completed it.
        QTRY_COMPARE(app.state->screen(), AppState::Screen::Onboarding);
        // The old message must go once the profile is there.
        QVERIFY(app.state->profileError().isEmpty());
        QCOMPARE(app.state->learner()->email(), u"gone@example.org"_s);
    }
};

// Runs on a QCoreApplication: the tests need an event loop for timers and network, but no display.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
