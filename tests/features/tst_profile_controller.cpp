/*
 * Drives a ProfileController over a started backend and checks an action on up to three levels:
 * what the controller reports, what the learner state signals, and which rows the backend ends up
 * with. The tests share one backend, so each signs up learners of its own through learner(), which
 * settles the language before the controller exists. rows() and profileRow() read back with the
 * learner's own token, while storedRows() opens the database file for checks that must hold once
 * that token is dead. Choices that return at once are polled with QTRY_COMPARE; the Async methods
 * go through run() and are compared directly afterwards.
 */
#include "l10n/languages.h"
#include "profile_controller.h"
#include "state_over_backend.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

/// Rows of a learner in the backend's database file, read past the row access rules (which is
/// the point: a deleted account cannot ask for its own rows any more).
QMap<QString, int> storedRows(const QString &dataDir, const QString &userId)
{
    // A database that does not open leaves this map empty and a failed query counts as -1, so
    // neither can pass for the four zeros that the deletion test expects.
    QMap<QString, int> counts;
    const QString name = u"profile-check"_s;
    {
        // Qt wants no QSqlDatabase or QSqlQuery of a connection left when it is removed, so both
        // live in this inner block and are gone before removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(dataDir + u"/morvik.sqlite"_s);
        // Read-only keeps the check from changing or creating the file that the backend is using.
        // The busy timeout waits up to 5000 ms for a lock instead of failing while the backend
        // writes.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (db.open()) {
            const QList<std::pair<QString, QString>> tables{{u"users"_s, u"id"_s},
                                                            {u"profiles"_s, u"id"_s},
                                                            {u"user_items"_s, u"user_id"_s},
                                                            {u"user_devices"_s, u"user_id"_s}};
            for (const auto &[table, column] : tables) {
                QSqlQuery q(db);
                // Table and column names cannot be bound as values, so they come from the fixed
                // list above; only the id is bound. The first pair gives "SELECT COUNT(*) FROM
                // users WHERE id = ?".
                q.prepare(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(table, column));
                q.addBindValue(userId);
                counts.insert(table, q.exec() && q.next() ? q.value(0).toInt() : -1);
            }
        }
    }
    // Frees the fixed connection name for the next call; a test calls this function several times.
    QSqlDatabase::removeDatabase(name);
    return counts;
}

} // namespace

// The profile page against a real morvik-backend: what each choice writes, the name dialog, the
// password change and the deletion of the account with every row of the learner.
class TestProfileController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    int m_counter = 0;

    QString freshEmail() { return u"profile%1@example.org"_s.arg(++m_counter); }

    /// A signed-up learner with a controller on the state.
    struct Learner
    {
        // Declared before the controller and therefore destroyed after it, so the state that the
        // controller works on outlives it.
        std::unique_ptr<StateOverBackend> session;
        std::unique_ptr<ProfileController> controller;
        QString email;
        AppState *state() const { return session->state.get(); }
        // Needs a loaded profile. The deletion test therefore copies the id before the account
        // goes.
        QString uid() const { return state()->learner()->profile()->id(); }
    };

    // QVERIFY only works in functions that return void, so a failed sign-up gives back an empty
    // Learner and each caller checks l.controller before going on.
    Learner learner(const QString &lang = u"en"_s)
    {
        Learner l;
        l.email = freshEmail();
        l.session = std::make_unique<StateOverBackend>(*m_backend);
        if (!l.session->signUp(l.email))
            return {};
        // Skipped if the state already speaks the language. Otherwise the change is done before
        // the controller is built and before a test sets its signal spies, so it does not add to
        // their counts.
        if (lang != l.state()->texts()->lang()) {
            LearnerState::ProfileUpdate update;
            update.language = lang;
            run(l.state()->learner()->updateProfile(update));
        }
        l.controller = std::make_unique<ProfileController>();
        giveParts(*l.controller, *l.state());
        return l;
    }

    /// Rows of a table as the learner sees them through the REST interface.
    QJsonArray rows(const Learner &l, const QString &table, const QString &filter)
    {
        // The filter is a ready-made query part: "profiles" with "id=eq.<uid>" becomes
        // /rest/v1/profiles?select=*&id=eq.<uid>. The request carries the learner's token, so the
        // row access rules apply, unlike in storedRows().
        return m_backend
            ->request("GET", u"/rest/v1/%1?select=*&%2"_s.arg(table, filter), {},
                      l.session->accessToken())
            .array();
    }

    QJsonObject profileRow(const Learner &l)
    {
        // A row that cannot be seen gives an empty object, so a comparison fails with a readable
        // value instead of first() being called on an empty array.
        const QJsonArray found = rows(l, u"profiles"_s, u"id=eq."_s + l.uid());
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }

    // Asks the backend directly and leaves the learner's session in the state alone. The tests
    // expect 200 for a password that is accepted and 400 for one that is refused.
    int passwordGrant(const QString &email, const QString &password)
    {
        return m_backend
            ->json("POST", u"/auth/v1/token?grant_type=password"_s,
                   {{u"email"_s, email}, {u"password"_s, password}})
            .status;
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
    }

    void theHeaderNamesTheLearner_data()
    {
        // A null name means that no name is saved; the other two columns are what the avatar and
        // the name row then show.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("nameRow");
        // The e-mail addresses are profile<n>@example.org.
        QTest::newRow("no name: the e-mail's local part") << QString() << u"P"_s << u"—"_s;
        QTest::newRow("a name") << u"ada"_s << u"A"_s << u"ada"_s;
        QTest::newRow("a name with an umlaut") << u"Ömer"_s << u"Ö"_s << u"Ömer"_s;
    }
    void theHeaderNamesTheLearner()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(QString, nameRow);
        Learner l = learner();
        QVERIFY(l.controller);
        if (!name.isEmpty())
            run(l.controller->saveNameAsync(name));
        QCOMPARE(l.controller->displayName(), name.isEmpty() ? l.email.section(u'@', 0, 0) : name);
        QCOMPARE(l.controller->avatarLetter(), letter);
        QCOMPARE(l.controller->nameOrDash(), nameRow);
        QCOMPARE(l.controller->email(), l.email);
    }

    void theRowsOpenViewsAndPages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<ProfileController::Section>("section");
        QTest::addColumn<QString>("page");
        using Section = ProfileController::Section;
        QTest::newRow("account") << u"account"_s << Section::Account << QString();
        QTest::newRow("goal") << u"goal"_s << Section::Goal << QString();
        QTest::newRow("design") << u"design"_s << Section::Design << QString();
        QTest::newRow("security") << u"security"_s << Section::Security << QString();
        QTest::newRow("devices") << u"devices"_s << Section::List << u"devices"_s;
        QTest::newRow("support") << u"support"_s << Section::List << u"support"_s;
        QTest::newRow("legal") << u"legal"_s << Section::List << u"legal"_s;
    }
    void theRowsOpenViewsAndPages()
    {
        QFETCH(QString, row);
        QFETCH(ProfileController::Section, section);
        QFETCH(QString, page);
        // The learner is German because the goal's subtitle is compared with German text below.
        Learner l = learner(u"de"_s);
        QVERIFY(l.controller);
        const QVariantList categories = l.controller->categories();
        QCOMPARE(categories.size(), 7);
        QStringList ids;
        for (const QVariant &c : categories)
            ids.append(c.toMap().value(u"id"_s).toString());
        // Compares the order as well as the ids, which also makes index 1 below the goal row.
        QCOMPARE(ids, (QStringList{u"account"_s, u"goal"_s, u"design"_s, u"devices"_s,
                                   u"security"_s, u"support"_s, u"legal"_s}));
        // This learner has not chosen a goal, so 30 is the value that a new account starts with.
        QCOMPARE(categories.at(1).toMap().value(u"subtitle"_s).toString(), u"30 XP pro Tag"_s);

        // The spy has to exist before activate(), since it records only what is emitted after its
        // creation.
        QSignalSpy pages(l.controller.get(), &ProfileController::pageRequested);
        l.controller->activate(row);
        QCOMPARE(l.controller->section(), section);
        // A row does one of two things: it switches the section and requests no page, or it stays
        // on List and requests exactly one page.
        QCOMPARE(pages.size(), page.isEmpty() ? 0 : 1);
        if (!page.isEmpty())
            QCOMPARE(pages.first().first().toString(), page);
        // For devices, support and legal the section is List already, so this also checks that
        // back() changes nothing there.
        l.controller->back();
        QCOMPARE(l.controller->section(), ProfileController::Section::List);
    }

    void theGoalPickerWritesTheGoal_data()
    {
        QTest::addColumn<int>("goal");
        QTest::newRow("casual") << 20;
        QTest::newRow("serious") << 60;
        QTest::newRow("intense") << 100;
    }
    void theGoalPickerWritesTheGoal()
    {
        QFETCH(int, goal);
        Learner l = learner();
        QVERIFY(l.controller);
        l.controller->chooseGoal(goal);
        QCOMPARE(l.controller->dailyGoal(), goal);
        // Counting is needed because the comparison inside the loop would also pass if no row were
        // marked at all.
        int marked = 0;
        for (const QVariant &row : l.controller->goals()) {
            const QVariantMap r = row.toMap();
            if (r.value(u"selected"_s).toBool()) {
                ++marked;
                QCOMPARE(r.value(u"value"_s).toInt(), goal);
            }
        }
        QCOMPARE(marked, 1);
        // The goal is stored twice, in the daily_goal column and inside the progress object. Only
        // the first comparison waits for the write, so the copy in progress has to be there by the
        // time the column is.
        QTRY_COMPARE(profileRow(l).value(u"daily_goal"_s).toInt(), goal);
        QCOMPARE(profileRow(l).value(u"progress"_s).toObject().value(u"daily_goal"_s).toInt(),
                 goal);
    }

    void choosingATheme_data()
    {
        // A new learner starts in the dark theme, which the rows with lightBefore false rely on:
        // "dark again" chooses what is already set.
        QTest::addColumn<bool>("lightBefore");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("dark again") << false << false;
        QTest::newRow("light again") << true << true;
        QTest::newRow("dark to light") << false << true;
        QTest::newRow("light to dark") << true << false;
    }
    void choosingATheme()
    {
        QFETCH(bool, lightBefore);
        QFETCH(bool, chosen);
        Learner l = learner();
        QVERIFY(l.controller);
        // Waits until the light theme is stored; a write still under way would otherwise alter the
        // row after the snapshot below and look like an effect of the second choice.
        if (lightBefore) {
            l.controller->chooseTheme(true);
            QTRY_COMPARE(profileRow(l).value(u"progress"_s).toObject().value(u"theme"_s),
                         QJsonValue(u"light"_s));
        }
        const QJsonObject before = profileRow(l);
        QSignalSpy changes(l.state()->learner(), &LearnerState::profileChanged);
        l.controller->chooseTheme(chosen);
        QCOMPARE(l.controller->lightMode(), chosen);
        // Choosing the current theme must neither signal nor write. The whole row is compared, so
        // a write that touched some other column would show up too.
        if (chosen == lightBefore) {
            QCOMPARE(changes.size(), 0);
            QTest::qWait(200); // a write would have arrived by now
            QCOMPARE(profileRow(l), before);
        } else {
            QCOMPARE(changes.size(), 1);
            QTRY_COMPARE(profileRow(l).value(u"progress"_s).toObject().value(u"theme"_s),
                         QJsonValue(chosen ? u"light"_s : u"dark"_s));
        }
    }

    void aLanguageTakesEffectAtOnce()
    {
        Learner l = learner();
        QVERIFY(l.controller);
        // Counted right after the call without running the event loop, so chooseLanguage() must
        // emit the signal before it returns, and only once.
        QSignalSpy changes(l.state()->learner(), &LearnerState::profileChanged);
        l.controller->chooseLanguage(u"de"_s);
        // Before the write has been answered: the state speaks German and has said so.
        QCOMPARE(l.state()->texts()->lang(), u"de"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(l.state()->texts()->t(u"settings"_s), u"Einstellungen"_s);
        // The controller reports a position in kLanguages rather than a code, so the code is
        // looked up in the same table.
        QCOMPARE(kLanguages.at(l.controller->languageIndex()).code, u"de"_s);
        QTRY_COMPARE(profileRow(l).value(u"language"_s).toString(), u"de"_s);

        // A second change on the same controller, this time to a right-to-left language; the
        // direction has to follow before the write is polled.
        l.controller->chooseLanguage(u"ar"_s);
        QVERIFY(l.state()->texts()->rightToLeft());
        QTRY_COMPARE(profileRow(l).value(u"language"_s).toString(), u"ar"_s);
    }

    void theNameDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Input that is empty after trimming counts as no name: the dialog closes but nothing is
        // stored.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << u"   "_s << QString();
        QTest::newRow("tab and newline") << u"\t\n"_s << QString();
        // Only the ends are trimmed; the blank between the two words stays.
        QTest::newRow("trimmed") << u"  Ada Lovelace \n"_s << u"Ada Lovelace"_s;
    }
    void theNameDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Learner l = learner();
        QVERIFY(l.controller);
        l.controller->openDialog(ProfileController::Dialog::Name);
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::Name);
        // The row and the spy are taken after the dialog is open, so that only the save itself can
        // make a difference.
        const QJsonObject before = profileRow(l);
        QSignalSpy changes(l.state()->learner(), &LearnerState::profileChanged);
        run(l.controller->saveNameAsync(typed));
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::None); // closed either way
        QCOMPARE(l.state()->learner()->profile()->name(), stored);
        if (stored.isEmpty()) {
            QCOMPARE(changes.size(), 0);
            QCOMPARE(profileRow(l), before);
        } else {
            QCOMPARE(profileRow(l).value(u"name"_s).toString(), stored);
        }
    }

    void changingThePassword_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("wrongMessage");
        // The controller shows the refusal in the learner's language, so the same failure is
        // checked with two texts.
        QTest::newRow("de") << u"de"_s << u"E-Mail oder Passwort ist falsch."_s;
        QTest::newRow("en") << u"en"_s << u"Wrong email or password."_s;
    }
    void changingThePassword()
    {
        QFETCH(QString, lang);
        QFETCH(QString, wrongMessage);
        Learner l = learner(lang);
        QVERIFY(l.controller);
        l.controller->openDialog(ProfileController::Dialog::Password);

        // The first attempt gives a wrong current password. The backend must refuse it, and the
        // grant below shows that the new password did not take effect.
        run(l.controller->changePasswordAsync(u"not-my-password"_s, u"new-secret-2"_s));
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::Password); // stays open
        QCOMPARE(l.controller->dialogError(), wrongMessage);
        // The controller must be free again after a failure, because the next step tries once more
        // from the same open dialog.
        QVERIFY(!l.controller->busy());
        QCOMPARE(passwordGrant(l.email, u"new-secret-2"_s), 400);

        // The retry with the right password has to clear the earlier error as well as close the
        // dialog.
        run(l.controller->changePasswordAsync(u"secret-1"_s, u"new-secret-2"_s));
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::None);
        QCOMPARE(l.controller->dialogError(), QString());
        QCOMPARE(passwordGrant(l.email, u"new-secret-2"_s), 200);
        // The old password must stop working, while the running session stays logged in.
        QCOMPARE(passwordGrant(l.email, u"secret-1"_s), 400);
        QVERIFY(l.state()->isLoggedIn());
    }

    void aWrongPasswordDeletesNothing()
    {
        Learner l = learner(u"de"_s);
        QVERIFY(l.controller);
        // Gives the learner a row in user_items, so that the comparison after the failed deletion
        // has something to lose.
        run(l.state()->db()->saveItem(l.uid(), u"projects"_s, {{u"title"_s, u"Fotografie"_s}}));
        // The device row can arrive after the sign-up. Without this wait it could appear between
        // the two snapshots and turn 0 into 1.
        QTRY_COMPARE(rows(l, u"user_devices"_s, u"user_id=eq."_s + l.uid()).size(), 1);
        const QMap<QString, int> before = storedRows(m_backend->dataDir(), l.uid());

        l.controller->openDialog(ProfileController::Dialog::Delete);
        run(l.controller->deleteAccountAsync(u"wrong-password"_s));
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::Delete);
        QCOMPARE(l.controller->dialogError(), u"E-Mail oder Passwort ist falsch."_s);
        QCOMPARE(storedRows(m_backend->dataDir(), l.uid()), before);
        // Also shows that the snapshot is real: an unopened database gives an empty map, which
        // would equal another empty map but yields 0 here.
        QCOMPARE(before.value(u"user_items"_s), 1);
        QCOMPARE(rows(l, u"profiles"_s, u"id=eq."_s + l.uid()).size(), 1);
        QVERIFY(l.state()->learner()->hasProfile());
        QCOMPARE(passwordGrant(l.email, u"secret-1"_s), 200);
    }

    void deletingTheAccountRemovesEveryRowOfTheLearner()
    {
        // A control learner with an item and a device of its own, to show that the deletion stops
        // at the account's own rows.
        Learner other = learner();
        QVERIFY(other.controller);
        run(other.state()->db()->saveItem(other.uid(), u"projects"_s, {{u"title"_s, u"Kochen"_s}}));
        QTRY_COMPARE(rows(other, u"user_devices"_s, u"user_id=eq."_s + other.uid()).size(), 1);

        Learner l = learner();
        QVERIFY(l.controller);
        // Copied now, as is the token below, because the state has no profile to ask once the
        // account is deleted.
        const QString uid = l.uid();
        run(l.state()->db()->saveItem(uid, u"projects"_s, {{u"title"_s, u"Fotografie"_s}}));
        run(l.state()->db()->saveItem(uid, u"lesson_cache"_s, {{u"key"_s, u"n1"_s}}));
        // A second installation of the same learner.
        StateOverBackend laptop(*m_backend);
        run(laptop.state->auth()->login(l.email, u"secret-1"_s));
        // The login has to get as far as this screen before the second device is expected.
        QVERIFY(laptop.waitFor(AppState::Screen::Onboarding));
        // One row for each installation, so the deletion must remove more than the device it is
        // started from.
        QTRY_COMPARE(rows(l, u"user_devices"_s, u"user_id=eq."_s + uid).size(), 2);
        QCOMPARE(rows(l, u"user_items"_s, u"user_id=eq."_s + uid).size(), 2);
        QCOMPARE(rows(l, u"profiles"_s, u"id=eq."_s + uid).size(), 1);
        const QMap<QString, int> otherBefore = storedRows(m_backend->dataDir(), other.uid());
        const QString token = l.session->accessToken();

        l.controller->openDialog(ProfileController::Dialog::Delete);
        run(l.controller->deleteAccountAsync(u"secret-1"_s));
        QCOMPARE(l.controller->dialogError(), QString());
        QCOMPARE(l.controller->dialog(), ProfileController::Dialog::None);
        // The deletion also ends the session: the state returns to the login screen and drops the
        // profile.
        QVERIFY(l.session->waitFor(AppState::Screen::Login));
        QVERIFY(!l.state()->learner()->hasProfile());

        // Comparing the whole map demands that all four queries ran; a missing entry or a -1 would
        // not equal these zeros.
        const QMap<QString, int> gone{
            {u"users"_s, 0}, {u"profiles"_s, 0}, {u"user_items"_s, 0}, {u"user_devices"_s, 0}};
        QCOMPARE(storedRows(m_backend->dataDir(), uid), gone);
        // The learner's last token opens nothing any more.
        for (const QString &table : {u"profiles"_s, u"user_items"_s, u"user_devices"_s}) {
            // No filter is sent, and the expected status is 401 rather than 200 with an empty
            // list, so it is the token that is refused and not just the rows that are absent.
            const HttpReply reply =
                m_backend->request("GET", u"/rest/v1/%1?select=*"_s.arg(table), {}, token);
            QCOMPARE(reply.status, 401);
        }
        // The deleted account answers with the same status as a wrong password.
        QCOMPARE(passwordGrant(l.email, u"secret-1"_s), 400);
        // The other learner keeps everything.
        QCOMPARE(storedRows(m_backend->dataDir(), other.uid()), otherBefore);
        // Read with the other learner's own token, so this also shows that their session still
        // works.
        QCOMPARE(rows(other, u"user_items"_s, u"user_id=eq."_s + other.uid()).size(), 1);
        QCOMPARE(rows(other, u"profiles"_s, u"id=eq."_s + other.uid()).size(), 1);
        QCOMPARE(rows(other, u"user_devices"_s, u"user_id=eq."_s + other.uid()).size(), 1);
    }
};

// No window is opened here, so a QCoreApplication is enough. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfileController)
#include "tst_profile_controller.moc"
