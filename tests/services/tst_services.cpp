#include "../server/backend_fixture.h"
#include "../support/run_task.h"
#include "auth_service.h"
#include "backend/backend_client.h"
#include "device_service.h"
#include "failure_text.h"
#include "firestore_service.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

// The app's backend client and services against a real morvik-backend.
namespace {

// Whether the bytes hold a whole request: headers and the body its Content-Length announces.
bool wholeRequest(const QByteArray &seen)
{
    // The blank line ends the headers. Until it has arrived nothing can be said about the body.
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Header names may come in any case, so the search runs on a lowercased copy.
    const QByteArray head = seen.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    // 15 is the length of "content-length:". If this is the last header, no '\r' follows in head,
    // the count turns negative and mid() takes all that is left. Without the header the body
    // counts as empty, as for a GET.
    const qsizetype length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    // With "Content-Length: 2" and the blank line found at 100, the request is whole from 106
    // bytes on: 100, the 4 bytes of the blank line, and 2.
    return seen.size() >= end + 4 + length;
}

} // namespace

class TestServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Holds session and settings files. Each test takes file names of its own, since the directory
    // lasts as long as the test object.
    QTemporaryDir m_dir;

    // Gives a client of the shared backend that is already initialized, so a stored session has
    // been taken up or dropped when it returns. Without a store it gets a fresh one in memory,
    // which keeps two clients in one test from sharing a session.
    std::unique_ptr<BackendClient> client(std::unique_ptr<SessionStore> store = {})
    {
        if (!store)
            store = std::make_unique<MemorySessionStore>();
        auto c = std::make_unique<BackendClient>(QUrl(m_backend->url()), m_backend->key(),
                                                 std::move(store));
        run(c->initialize());
        return c;
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls this once before the first test function. If the check below fails, the
        // tests are not run, as none of them could reach the shared backend.
        m_backend = std::make_unique<Backend>(QVariantMap{{u"auth/recover_interval_seconds"_s, 0}});
        QVERIFY(m_backend->start());
    }

    void signUpSignInSignOut()
    {
        auto c = client();
        AuthService auth(*c);
        QList<AuthEventKind> events;
        auth.listen(this, [&events](const AuthEvent &e) { events.append(e.kind); });
        // The replay comes by way of the event loop and not inside listen(), so the test has to
        // wait for it.
        QTRY_COMPARE(events, QList<AuthEventKind>{AuthEventKind::InitialSession}); // replayed

        // The blanks around the address are there on purpose: the account must carry the trimmed
        // form, and the login below uses that form.
        const AuthUser user = run(auth.registerUser(u"  first@example.org "_s, u"secret-1"_s));
        QCOMPARE(user.email, u"first@example.org"_s);
        QCOMPARE(auth.currentUser()->id, user.id);
        run(auth.logout());
        QVERIFY(!auth.currentUser());
        QCOMPARE(run(auth.login(u"first@example.org"_s, u"secret-1"_s)).id, user.id);
        // Compared without waiting: the events of a call must have been delivered by the time its
        // task is done.
        QCOMPARE(events,
                 (QList<AuthEventKind>{AuthEventKind::InitialSession, AuthEventKind::SignedIn,
                                       AuthEventKind::SignedOut, AuthEventKind::SignedIn}));

        // A new listener first gets the latest event.
        QList<AuthEventKind> late;
        auth.listen(this, [&late](const AuthEvent &e) { late.append(e.kind); });
        // The latest event alone, not the history: SignedIn, without the InitialSession and
        // SignedOut that came before it.
        QTRY_COMPARE(late, QList<AuthEventKind>{AuthEventKind::SignedIn});
    }

    void authFailuresReadAsFriendlyMessages_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // Chooses the call under test: registerUser when true, login when false.
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("wrong password")
            << u"first@example.org"_s << u"wrong-one"_s << false << u"Wrong email or password."_s
            << u"E-Mail oder Passwort ist falsch."_s;
        // Needs the account to exist already. On an empty backend this registration would succeed
        // and the test would end in "no error".
        QTest::newRow("existing address")
            << u"first@example.org"_s << u"secret-2"_s << true << u"This email is already in use."_s
            << u"Diese E-Mail wird bereits verwendet."_s;
        // Five characters, one below the minimum that the message names.
        QTest::newRow("short password") << u"second@example.org"_s << u"12345"_s << true
                                        << u"Password too weak (min. 6 characters)."_s
                                        << u"Das Passwort ist zu schwach (min. 6 Zeichen)."_s;
        QTest::newRow("invalid address")
            << u"nonsense"_s << u"secret-2"_s << true << u"Invalid email address."_s
            << u"Ungültige E-Mail-Adresse."_s;
    }
    void authFailuresReadAsFriendlyMessages()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, registering);
        QFETCH(QString, english);
        QFETCH(QString, german);
        auto c = client();
        AuthService auth(*c);
        try {
            if (registering)
                run(auth.registerUser(email, password));
            else
                run(auth.login(email, password));
            // Reached when the call did not throw. QFAIL leaves the test function, so a missing
            // error cannot pass unnoticed.
            QFAIL("no error");
        } catch (const std::exception &e) {
            QCOMPARE(FailureText::ofAccount(e, u"en"_s), english);
            QCOMPARE(FailureText::ofAccount(e, u"de"_s), german);
        }
        // A refused attempt must not leave anyone signed in, whether it was a login or a
        // registration.
        QVERIFY(!auth.currentUser());
    }

    void friendlyErrorRules_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("any case") << u"INVALID LOGIN credentials"_s
                                  << u"Wrong email or password."_s;
        // This message holds both "password" and "email", so it pins the order of the rules: the
        // one for passwords has to win.
        QTest::newRow("password before email")
            << u"Password for this email is bad"_s << u"Password too weak (min. 6 characters)."_s;
        QTest::newRow("exists") << u"Account exists"_s << u"This email is already in use."_s;
        // Text that fits no rule is shown as it came, here German text under an English setting.
        QTest::newRow("no pattern, unchanged")
            << u"Kaputt: Zeitüberschreitung"_s << u"Kaputt: Zeitüberschreitung"_s;
    }
    void friendlyErrorRules()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(FailureText::ofAccount(AuthError(message), u"en"_s), shown);
        // The same words inside a BackendError must not be matched. "Account exists" reads as an
        // address in use when it is an AuthError, but as the general message here, so the
        // exception's type decides before its text does.
        QCOMPARE(FailureText::ofAccount(BackendError(0, u"network"_s, message), u"en"_s),
                 u"An error occurred."_s);
        QCOMPARE(FailureText::ofAccount(BackendError(0, u"network"_s, message), u"de"_s),
                 u"Ein Fehler ist aufgetreten."_s);
    }

    void backendDownIsNotAnAuthError()
    {
        // Stands for a backend that is down: no server is expected on port 1, so the connection is
        // refused.
        BackendClient c(QUrl(u"http://127.0.0.1:1"_s), u"key"_s,
                        std::make_unique<MemorySessionStore>());
        run(c.initialize());
        AuthService auth(c);
        try {
            run(auth.login(u"a@example.org"_s, u"secret-1"_s));
            QFAIL("no error");
        } catch (const std::exception &e) {
            QCOMPARE(FailureText::ofAccount(e, u"en"_s), u"An error occurred."_s);
            // The text of an exception may end up in a log, so it must not carry the password that
            // was sent.
            QVERIFY(!QString::fromUtf8(e.what()).contains(u"secret-1"_s));
        }
    }

    void garbageAnswersAreNotAuthErrors()
    {
        // A "backend" that answers every request with 200 and text that is no JSON.
        QTcpServer garbage;
        // Without a port number the system picks a free one. That is why serverPort() is read only
        // after this call.
        QVERIFY(garbage.listen(QHostAddress::LocalHost));
        connect(&garbage, &QTcpServer::newConnection, this, [&garbage] {
            QTcpSocket *s = garbage.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                // Content-Length matches the nine characters of the body, so at the HTTP level
                // this is a complete and successful answer. Only parsing it as JSON can fail.
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\n<garbage>");
                // Closes once the answer has been written out, in keeping with "Connection:
                // close", so the next request comes in over a new connection.
                s->disconnectFromHost();
            });
        });
        BackendClient c(QUrl(u"http://127.0.0.1:%1"_s.arg(garbage.serverPort())), u"k"_s,
                        std::make_unique<MemorySessionStore>());
        run(c.initialize());
        AuthService auth(c);
        // The first round logs in, the second registers. Both have to reject the answer.
        for (int i = 0; i < 2; ++i) {
            try {
                if (i == 0)
                    run(auth.login(u"a@example.org"_s, u"secret-1"_s));
                else
                    run(auth.registerUser(u"a@example.org"_s, u"secret-1"_s));
                QFAIL("no error");
            } catch (const std::exception &e) {
                QCOMPARE(FailureText::ofAccount(e, u"en"_s), u"An error occurred."_s);
            }
        }
        QVERIFY(!c.currentUser());
        // Table reads must not take the unreadable 200 for an empty list either.
        QVERIFY_THROWS_EXCEPTION(BackendError, run(c.from(u"profiles"_s).get()));
    }

    // A backend killed while a request is on its way, then started again elsewhere: the
    // request is sent again only where that changes nothing; one made while the backend is
    // known to be away waits for it instead of failing.
    void requestsMeetARestartedBackend_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("knownAway");
        // How many requests reach the second server: 1 if the call is sent again, or sent for the
        // first time after the wait, and 0 if it is given up.
        QTest::addColumn<int>("resent");
        QTest::newRow("read") << u"get"_s << false << 1;
        QTest::newRow("update") << u"update"_s << false << 1;
        QTest::newRow("delete") << u"delete"_s << false << 1;
        QTest::newRow("insert keyed by its own id") << u"insertIgnore"_s << false << 1;
        // The first server had read the whole request, so the client cannot know whether the row
        // was written. Sending it again could add a second one, and the caller gets the error
        // instead.
        QTest::newRow("plain insert") << u"insert"_s << false << 0;
        QTest::newRow("procedure") << u"rpc"_s << false << 0;
        QTest::newRow("AI call") << u"ai"_s << false << 0;
        // Nothing has been sent yet when the backend is known to be away, so even a call that must
        // not be repeated can wait and then go out once.
        QTest::newRow("insert while away") << u"insert"_s << true << 1;
        QTest::newRow("AI call while away") << u"ai"_s << true << 1;
    }
    void requestsMeetARestartedBackend()
    {
        QFETCH(QString, call);
        QFETCH(bool, knownAway);
        QFETCH(int, resent);
        // Reads one request whole and dies without a word: the port is closed after it.
        QTcpServer dying;
        QVERIFY(dying.listen(QHostAddress::LocalHost));
        int cutOff = 0;
        connect(&dying, &QTcpServer::newConnection, this, [&dying, &cutOff] {
            QTcpSocket *s = dying.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, &dying, &cutOff] {
                // A request can arrive in several pieces, so the bytes are gathered on the socket
                // until wholeRequest() is satisfied.
                s->setProperty("seen", s->property("seen").toByteArray() + s->readAll());
                if (!wholeRequest(s->property("seen").toByteArray()))
                    return;
                ++cutOff;
                // The port closes before the connection breaks. In the other order a quick new try
                // could still connect here and be counted as a second cut-off request.
                dying.close();
                s->abort();
            });
        });
        // The backend started again, at another port.
        QTcpServer restarted;
        QVERIFY(restarted.listen(QHostAddress::LocalHost));
        int arrived = 0;
        connect(&restarted, &QTcpServer::newConnection, this, [&restarted, &arrived] {
            QTcpSocket *s = restarted.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, &arrived] {
                s->setProperty("seen", s->property("seen").toByteArray() + s->readAll());
                if (!wholeRequest(s->property("seen").toByteArray()))
                    return;
                ++arrived;
                // The connection stays open after the answer, so the buffer is emptied for a
                // further request on it. Otherwise the old bytes would count again.
                s->setProperty("seen", QByteArray());
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                         "Content-Length: 2\r\n\r\n[]");
            });
        });
        const QUrl first(u"http://127.0.0.1:%1"_s.arg(dying.serverPort()));
        const QUrl second(u"http://127.0.0.1:%1"_s.arg(restarted.serverPort()));
        BackendClient c(first, u"k"_s, std::make_unique<MemorySessionStore>());
        bool away = knownAway;
        int waits = 0;
        BackendClient::Recovery recovery;
        // Tells the client whether the backend is known to be gone. With knownAway set, the client
        // has to call wait before it sends anything.
        recovery.away = [&away] { return away; };
        // Plays the restart: points the client to the second server, clears the away flag and
        // reports that the backend is back. The count shows whether the client waited at all.
        recovery.wait = [&c, &away, &waits, second]() -> QCoro::Task<bool> {
            ++waits;
            c.configure(second, u"k"_s);
            away = false;
            co_return true;
        };
        c.setRecovery(std::move(recovery));
        // Stays 0 when the call throws, which is how the checks at the end tell a failure.
        int status = 0;
        try {
            if (call == u"get"_s) {
                run(c.from(u"profiles"_s).get());
            } else if (call == u"update"_s) {
                const QJsonObject values{{u"name"_s, u"Lena"_s}};
                run(c.from(u"profiles"_s).eq(u"id"_s, u"u1"_s).update(values));
            } else if (call == u"delete"_s) {
                run(c.from(u"user_items"_s).eq(u"id"_s, u"i1"_s).remove());
            } else if (call == u"insertIgnore"_s) {
                const QJsonObject row{{u"id"_s, u"u1"_s}};
                run(c.from(u"profiles"_s).insert(row, false, true, u"id"_s));
            } else if (call == u"insert"_s) {
                const QJsonObject row{{u"collection"_s, u"projects"_s}};
                run(c.from(u"user_items"_s).insert(row));
            } else if (call == u"rpc"_s) {
                run(c.rpc(u"touch_device"_s, QJsonObject{}));
            } else {
                FunctionOptions ai;
                ai.onlyHeaders =
                    QList<std::pair<QByteArray, QByteArray>>{{"Content-Type", "application/json"}};
                status = run(c.invoke(u"orchestra"_s, "{}", ai)).status;
            }
            // Only invoke() returns a status. The other calls count as 200 once they come back
            // without an exception.
            status = status ? status : 200;
        } catch (const BackendError &) {
        }
        // Three cases meet here. "update" is cut off once, waits once and arrives once. "insert"
        // is cut off, never waits, never arrives and leaves status 0. "insert while away" never
        // touches the first server, waits once and arrives once.
        QCOMPARE(cutOff, knownAway ? 0 : 1);
        QCOMPARE(arrived, resent);
        QCOMPARE(status, resent ? 200 : 0);
        QCOMPARE(waits, knownAway || resent ? 1 : 0);
    }

    void expiredSessionAtStartSignsOut()
    {
        const QString file = m_dir.filePath(u"expired.json"_s);
        FileSessionStore store(file);
        // Neither token was issued by the backend, so this session can be neither used nor
        // renewed.
        const QJsonObject stale{{u"access_token"_s, u"x.y.z"_s},
                                {u"refresh_token"_s, u"spent"_s},
                                {u"expires_at"_s, 1000},
                                {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}}}};
        run(store.save(QJsonDocument(stale).toJson()));
        // client() runs initialize(), which has to drop the stored session. The checks below want
        // both the user and the file gone, so that the next start does not try the same tokens
        // again.
        auto c = client(std::make_unique<FileSessionStore>(file));
        QVERIFY(!c->currentUser());
        QVERIFY(!QFile::exists(file));
    }

    void sessionSurvivesARestart()
    {
        const QString file = m_dir.filePath(u"session.json"_s);
        QString id;
        {
            // The block ends this client before the next one opens the file, as a restart of the
            // app would. Just the id is carried over.
            auto c = client(std::make_unique<FileSessionStore>(file));
            id = run(AuthService(*c).registerUser(u"stays@example.org"_s, u"secret-1"_s)).id;
        }
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The file holds tokens that stand for the signed-in user, so other accounts on the
        // machine must not be able to read it.
        QCOMPARE(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QVERIFY(!stored.readAll().contains("secret-1"));
        auto again = client(std::make_unique<FileSessionStore>(file));
        QVERIFY(again->currentUser());
        QCOMPARE(again->currentUser()->id, id);
        // Signing out must remove the file too, or the next start would bring the session back.
        run(again->signOut());
        QVERIFY(!QFile::exists(file));
    }

    void shortLivedTokensAreRefreshed()
    {
        // A backend of its own, so the short lifetime does not reach the other tests.
        Backend shortLived({{u"auth/jwt_expiry_seconds"_s, 30}});
        QVERIFY(shortLived.start());
        BackendClient c(QUrl(shortLived.url()), shortLived.key(),
                        std::make_unique<MemorySessionStore>());
        run(c.initialize());
        run(c.signUp(u"refresh@example.org"_s, u"secret-1"_s));
        const QString before = c.currentSession()->refreshToken;
        // Set up after signUp(), so the sign-in event is not counted and the single event below
        // has to be the refresh.
        QSignalSpy events(&c, &BackendClient::authEvent);
        // Expiring within the margin: the request refreshes first and then succeeds.
        QCOMPARE(run(c.from(u"profiles"_s).get()).size(), 0);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first().first().value<AuthEvent>().kind, AuthEventKind::TokenRefreshed);
        QVERIFY(c.currentSession()->refreshToken != before);
    }

    // Two windows of one learner share the stored session: when one has turned the token pair
    // over, the other takes the new pair instead of spending the old one and being signed out.
    void twoWindowsKeepOneSession()
    {
        // The reuse setting of 0 makes this backend strict about a refresh token that was already
        // spent, so a window that still sends its old one is found out.
        Backend strict({{u"auth/jwt_expiry_seconds"_s, 30}, {u"auth/refresh_reuse_seconds"_s, 0}});
        QVERIFY(strict.start());
        const QString file = m_dir.filePath(u"shared-session.json"_s);
        // Both clients get a store of their own on the same path. The file is the one thing they
        // share.
        BackendClient first(QUrl(strict.url()), strict.key(),
                            std::make_unique<FileSessionStore>(file));
        run(first.initialize());
        run(first.signUp(u"windows@example.org"_s, u"secret-1"_s));
        BackendClient second(QUrl(strict.url()), strict.key(),
                             std::make_unique<FileSessionStore>(file));
        run(second.initialize()); // near its end: turned over, the first window's pair spent
        QCOMPARE(second.currentUser()->id, first.currentUser()->id);
        // The first window still holds the old pair in memory at this point. The newer one is in
        // the second window and in the file.
        QVERIFY(second.currentSession()->refreshToken != first.currentSession()->refreshToken);

        QTest::qWait(1100); // past the grace period of a spent refresh token
        QCOMPARE(run(first.from(u"profiles"_s).get()).size(), 0);
        QVERIFY(first.currentUser());
        QTest::qWait(1100);
        // The same check the other way round: the first window's request may have turned the pair
        // over in turn, leaving the second with a spent one.
        QCOMPARE(run(second.from(u"profiles"_s).get()).size(), 0);
        QVERIFY(second.currentUser());
    }

    void sessionEndedElsewhereSignsOut()
    {
        // Two clients with separate memory stores, as on two devices: what happens to A's session
        // reaches A only through the backend.
        auto a = client();
        auto b = client();
        AuthService authA(*a);
        AuthService authB(*b);
        run(authA.registerUser(u"twice@example.org"_s, u"secret-1"_s));
        run(authB.login(u"twice@example.org"_s, u"secret-1"_s));
        run(authB.changePassword(u"secret-1"_s, u"secret-2"_s)); // ends A's session
        // A has not noticed anything yet. It learns of the end from the failed request below,
        // which must also sign it out locally.
        QSignalSpy events(a.get(), &BackendClient::authEvent);
        QVERIFY_THROWS_EXCEPTION(BackendError, run(a->from(u"profiles"_s).get()));
        QVERIFY(!a->currentUser());
        QCOMPARE(events.last().first().value<AuthEvent>().kind, AuthEventKind::SignedOut);
        // The changed password proves itself; the old one does not.
        run(authB.reauthenticate(u"secret-2"_s));
        QVERIFY_THROWS_EXCEPTION(AuthError, run(authB.reauthenticate(u"secret-1"_s)));
    }

    void records()
    {
        auto c = client();
        const AuthUser user =
            run(AuthService(*c).registerUser(u"records@example.org"_s, u"secret-1"_s));
        FirestoreService db(*c);
        // Registering creates the account but no profile. ensureProfile makes it, and on a second
        // call returns the stored one unchanged.
        QVERIFY(!run(db.getProfile(user.id)));
        const UserProfile created = run(db.ensureProfile(user.id, user.email));
        QCOMPARE(created, UserProfile(user.id, user.email));
        QCOMPARE(run(db.getProfile(user.id)).value(), created);
        QCOMPARE(run(db.ensureProfile(user.id, user.email)), created);

        const UserProfile changed =
            created.copyWith({.name = u"Ada"_s,
                              .language = u"de"_s,
                              .onboardingComplete = true,
                              .progress = QJsonObject{{u"theme"_s, u"light"_s}},
                              .xp = 120});
        run(db.saveProfile(changed));
        QCOMPARE(run(db.getProfile(user.id)).value(), changed);
        // A write of some columns leaves the others as stored.
        const QStringList streakOnly{u"streak"_s};
        // The object passed in differs in two fields, but only the listed column may be written:
        // streak becomes 3, while the name stays "Ada" and not "Bea".
        run(db.saveProfileColumns(changed.copyWith({.name = u"Bea"_s, .streak = 3}), streakOnly));
        QCOMPARE(run(db.getProfile(user.id))->streak(), 3);
        QCOMPARE(run(db.getProfile(user.id))->name(), u"Ada"_s);

        const QString first =
            run(db.saveItem(user.id, u"lesson_cache"_s, {{u"topic"_s, u"Licht & Schatten"_s}}));
        // Sets the two items apart in time, so that "newest first" has one right answer.
        QTest::qWait(5);
        const QString second =
            run(db.saveItem(user.id, u"lesson_cache"_s, {{u"topic"_s, u"kurz:Farbe"_s}}));
        const QJsonArray items = run(db.getItems(user.id, u"lesson_cache"_s));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.first().toObject().value(u"id"_s).toString(), second); // newest first
        // The spaces and the "&" have to survive the way into the query. Taken as a separator, the
        // "&" would cut the value short and the item would not be found.
        const auto found =
            run(db.findItemByField(user.id, u"lesson_cache"_s, u"topic"_s, u"Licht & Schatten"_s));
        QVERIFY(found);
        QCOMPARE(found->value(u"id"_s).toString(), first);
        // The whole value must match: "Licht" is the beginning of the stored topic and still finds
        // nothing.
        QVERIFY(!run(db.findItemByField(user.id, u"lesson_cache"_s, u"topic"_s, u"Licht"_s)));
        run(db.updateItem(first, {{u"topic"_s, u"neu"_s}}));
        QVERIFY(run(db.findItemByField(user.id, u"lesson_cache"_s, u"topic"_s, u"neu"_s)));
        run(db.deleteItem(second));
        QCOMPARE(run(db.getItems(user.id, u"lesson_cache"_s)).size(), 1);
        // Has to remove the remaining item as well as the profile, as the two checks after it
        // show.
        run(db.deleteUserData(user.id));
        QCOMPARE(run(db.getItems(user.id, u"lesson_cache"_s)).size(), 0);
        QVERIFY(!run(db.getProfile(user.id)));
    }

    void devices()
    {
        auto c = client();
        run(AuthService(*c).registerUser(u"devices@example.org"_s, u"secret-1"_s));
        QSettings prefs(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        // The blanks around the name are trimmed before it goes into the label.
        DeviceService lab(*c, prefs, u" LAB-07 "_s);
        const QString id = lab.installId();
        static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
        QVERIFY(hex.match(id).hasMatch());
        QCOMPARE(lab.deviceLabel(), u"Linux-PC · LAB-07"_s);
        // Kept across restarts of the service.
        DeviceService again(*c, prefs, u"other"_s);
        // Both services use the same settings. The id is read back, and the name stored first wins
        // over the "other" given here.
        QCOMPARE(again.installId(), id);
        QCOMPARE(again.deviceLabel(), u"Linux-PC · LAB-07"_s);
        QSettings fresh(m_dir.filePath(u"fresh.ini"_s), QSettings::IniFormat);
        QCOMPARE(DeviceService(*c, fresh, QString()).deviceLabel(), u"Linux-PC"_s);

        // touch() answers whether this device has been revoked: false on the first call, true
        // after revoke(), and false again once the device is forgotten and registers anew.
        QCOMPARE(run(lab.touch()), false);
        const QList<UserDevice> listed = run(lab.list());
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed.first().isThisDevice);
        QCOMPARE(listed.first().platform, u"Linux-PC"_s);
        QCOMPARE(listed.first().lastSeenLabel(QDateTime::currentDateTime()), u"gerade aktiv"_s);
        run(lab.revoke(listed.first().id));
        QCOMPARE(run(lab.touch()), true);
        QCOMPARE(run(lab.list()).size(), 0); // revoked rows never appear
        run(lab.forgetThisDevice());
        QCOMPARE(run(lab.touch()), false); // a fresh row after forgetting

        BackendClient down(QUrl(u"http://127.0.0.1:1"_s), u"k"_s,
                           std::make_unique<MemorySessionStore>());
        // An unreachable backend must not look like a revocation, so touch() answers false here
        // and does not throw.
        QCOMPARE(run(DeviceService(down, prefs).touch()), false);
        run(DeviceService(down, prefs).forgetThisDevice()); // no throw
    }

    void lastSeenLabels_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("label");
        // The rows sit close to where the wording changes. Whole units count: 59 * 60 s is still
        // minutes, 30 h is one full day and so "gestern", and 49 h is two.
        QTest::newRow("90 s") << 90 << u"gerade aktiv"_s;
        QTest::newRow("59 min") << 59 * 60 << u"vor 59 Min"_s;
        QTest::newRow("23 h") << 23 * 3600 << u"vor 23 Std"_s;
        QTest::newRow("30 h") << 30 * 3600 << u"gestern"_s;
        QTest::newRow("49 h") << 49 * 3600 << u"vor 2 Tagen"_s;
    }
    void lastSeenLabels()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, label);
        const QDateTime now = QDateTime::currentDateTime();
        UserDevice d;
        // The same now is used for the stored time and for the label, so a slow run cannot push a
        // row over its limit.
        d.lastSeen = now.addSecs(-secondsAgo);
        QCOMPARE(d.lastSeenLabel(now), label);
        // A device without a time gets an empty label, not one counted from some default date.
        QCOMPARE(UserDevice().lastSeenLabel(now), QString());
        // The row has a numeric id and no label: the id becomes the text "7" and the label falls
        // back to a fixed wording. Its install id "x" differs from the own one, "y", so it is
        // another device.
        const UserDevice unnamed =
            UserDevice::fromRow({{u"id"_s, 7}, {u"install_id"_s, u"x"_s}}, u"y"_s);
        QCOMPARE(unnamed.label, u"Unbekanntes Gerät"_s);
        QCOMPARE(unnamed.id, u"7"_s);
        QVERIFY(!unnamed.isThisDevice);
    }
};

// Runs without a display, yet with the event loop that sockets, timers and coroutines need. The
// include below brings in the meta-object code, since the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
