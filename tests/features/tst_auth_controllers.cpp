/*
 * Drives the login, registration and password-reset controllers from C++ alone, with no QML. One
 * backend with one known account serves the whole class, and tests that submit a form give it the
 * parts of a fresh application state first. run(submitAsync()) returns when the attempt is over,
 * while submit() returns at once and lets a test look at the form with the request still out. The
 * busy signal tells whether anything was sent: no change means refused locally, true followed by
 * false means one finished request.
 */
#include "credential_checks.h"
#include "forgot_password_controller.h"
#include "login_controller.h"
#include "register_controller.h"
#include "state_over_backend.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The sign-in forms against a real morvik-backend: what they refuse before sending, what they
// show for the backend's answers, and that a successful sign-in moves the application on.
class TestAuthControllers : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Grows with each call of freshEmail() and is never reset, because the accounts in the shared
    // backend outlast a single test.
    int m_counter = 0;

    QString freshEmail() { return u"learner%1@example.org"_s.arg(++m_counter); }

    /// Records every value `busy` takes.
    template<typename Form> static void recordBusy(Form &form, QList<bool> &values)
    {
        // The form is also the context object, so the connection ends with it. The list is
        // captured by reference and must exist for as long as the form can still emit.
        QObject::connect(&form, &Form::busyChanged, &form,
                         [&form, &values] { values.append(form.busy()); });
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        // The login tests count on this account and its password "secret-1".
        // registerWithAnAddressInUse() needs the address to be taken.
        m_backend->signUp(u"known@example.org"_s, u"secret-1"_s);
    }

    void fieldChecksRefuseBeforeAnyRequest_data()
    {
        // Chooses the controller. For login rows the confirmation column is ignored, since that
        // form has no such field.
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        // A field error is the field's own label, so a bad address is reported as "Email".
        const QString mail = u"Email"_s;
        const QString pass = u"Password"_s;
        const QString confirm = u"Confirm password"_s;
        for (const bool reg : {false, true}) {
            const char *form = reg ? "register" : "login";
            // Five characters are one short of the accepted six. Addresses containing an @ differ
            // from row to row, because the registering rows sign theirs up at the end and the
            // backend keeps them.
            QTest::addRow("%s: five-character password", form)
                << reg << u"fresh-a@example.org"_s << u"12345"_s << u"12345"_s << QString() << pass
                << QString();
            QTest::addRow("%s: empty password", form)
                << reg << u"fresh-b@example.org"_s << QString() << QString() << QString() << pass
                << QString();
            QTest::addRow("%s: empty e-mail", form)
                << reg << QString() << u"secret-1"_s << u"secret-1"_s << mail << QString()
                << QString();
            QTest::addRow("%s: only blanks", form)
                << reg << u"   "_s << u"secret-1"_s << u"secret-1"_s << mail << QString()
                << QString();
            QTest::addRow("%s: no @", form) << reg << u"fresh-c.example.org"_s << u"secret-1"_s
                                            << u"secret-1"_s << mail << QString() << QString();
            // Both errors are expected together, so the checks must not stop at the first bad
            // field.
            QTest::addRow("%s: both wrong", form)
                << reg << u"nobody"_s << u"abc"_s << u"abc"_s << mail << pass << QString();
        }
        // Rows about the confirmation stand outside the loop, as they apply to registration alone.
        QTest::newRow("register: confirmation differs")
            << true << u"fresh-d@example.org"_s << u"secret-1"_s << u"secret-2"_s << QString()
            << QString() << confirm;
        QTest::newRow("register: confirmation empty")
            << true << u"fresh-e@example.org"_s << u"secret-1"_s << QString() << QString()
            << QString() << confirm;
        // One attempt sets all three errors: no @, three characters, and a confirmation that
        // differs by its extra "4".
        QTest::newRow("register: all three")
            << true << u"x"_s << u"123"_s << u"1234"_s << mail << pass << confirm;
    }
    void fieldChecksRefuseBeforeAnyRequest()
    {
        QFETCH(bool, registering);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmationError);
        StateOverBackend s(*m_backend);
        std::unique_ptr<CredentialsForm> form;
        if (registering) {
            auto *reg = new RegisterController;
            // Set while the pointer still has the derived type; the shared code below sees just
            // the CredentialsForm base.
            reg->setConfirmation(confirmation);
            form.reset(reg);
        } else {
            form.reset(new LoginController);
        }
        giveParts(*form, *s.state);
        form->setEmail(email);
        form->setPassword(password);
        // Created right before submitting, so it counts only changes caused by the attempt.
        QSignalSpy busy(form.get(), &CredentialsForm::busyChanged);
        // The form is held through its base class, so the cast picks the controller whose
        // submitAsync() is run.
        if (auto *reg = qobject_cast<RegisterController *>(form.get()))
            run(reg->submitAsync());
        else
            run(qobject_cast<LoginController *>(form.get())->submitAsync());
        QCOMPARE(form->emailError(), emailError);
        QCOMPARE(form->passwordError(), passwordError);
        if (auto *reg = qobject_cast<RegisterController *>(form.get()))
            QCOMPARE(reg->confirmationError(), confirmationError);
        QCOMPARE(busy.count(), 0); // nothing was sent
        // The general error is for failed requests. Local refusals appear at the fields and leave
        // it empty, and the typed values stay untouched.
        QCOMPARE(form->error(), QString());
        QCOMPARE(form->email(), email);
        QCOMPARE(form->password(), password);
        QVERIFY(!s.state->isLoggedIn());
        // The backend never heard of the address: it can still be signed up.
        if (registering && email.contains(u'@'))
            QVERIFY(!m_backend->signUp(email).value(u"access_token"_s).toString().isEmpty());
    }

    void fieldChecksSpeakTheGivenLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("de") << u"de"_s << u"E-Mail"_s << u"Passwort"_s << u"Passwort bestätigen"_s;
        QTest::newRow("en") << u"en"_s << u"Email"_s << u"Password"_s << u"Confirm password"_s;
    }
    void fieldChecksSpeakTheGivenLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        // The checks are static and take their texts as an argument, so this test needs no
        // application state and no request.
        const AppStrings strings(lang);
        // "a.b" fails for want of an @, while " a@b " passes: the blanks around it don't count and
        // no dot is required.
        QCOMPARE(CredentialChecks::emailError(u"a.b"_s, strings), email);
        QCOMPARE(CredentialChecks::emailError(u" a@b "_s, strings), QString());
        // The boundary lies between five characters, refused, and six, accepted.
        QCOMPARE(CredentialChecks::passwordError(u"12345"_s, strings), password);
        QCOMPARE(CredentialChecks::passwordError(u"123456"_s, strings), QString());
        // The two values differ only in the case of the last letter, so the comparison must be
        // case-sensitive.
        QCOMPARE(CredentialChecks::confirmationError(u"abcdef"_s, u"abcdeF"_s, strings),
                 confirmation);
    }

    void loginFailuresReadAsFriendlyMessages_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong password")
            << true << u"known@example.org"_s << u"secret-9"_s << u"Wrong email or password."_s;
        // The same text as for a wrong password, so the message doesn't tell whether the address
        // has an account.
        QTest::newRow("unknown address")
            << true << u"nobody@example.org"_s << u"secret-1"_s << u"Wrong email or password."_s;
        // The password is sent exactly as typed; if it were trimmed, this login would succeed.
        QTest::newRow("password with a blank added")
            << true << u"known@example.org"_s << u"secret-1 "_s << u"Wrong email or password."_s;
        QTest::newRow("backend unreachable")
            << false << u"known@example.org"_s << u"secret-1"_s << u"An error occurred."_s;
    }
    void loginFailuresReadAsFriendlyMessages()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        // The unreachable variant points at a loopback port with no backend behind it, so the
        // attempt fails at the connection and not with an answer.
        std::unique_ptr<StateOverBackend> s =
            reachable ? std::make_unique<StateOverBackend>(*m_backend)
                      : std::make_unique<StateOverBackend>(u"http://127.0.0.1:1"_s, u"key"_s);
        LoginController login;
        giveParts(login, *s->state);
        login.setEmail(email);
        login.setPassword(password);
        QList<bool> busy;
        recordBusy(login, busy);
        run(login.submitAsync());
        QCOMPARE(login.error(), shown);
        // busy must fall again after a failed connection too, or the form would stay locked. The
        // extra parentheses keep the preprocessor from splitting the braced list at its comma.
        QCOMPARE(busy, (QList<bool>{true, false}));
        // The typed values stay for another try.
        QCOMPARE(login.email(), email);
        QCOMPARE(login.password(), password);
        QCOMPARE(s->state->screen(), AppState::Screen::Login);
    }

    void loginMovesTheApplicationOn()
    {
        StateOverBackend s(*m_backend);
        QCOMPARE(s.state->screen(), AppState::Screen::Login);
        LoginController login;
        giveParts(login, *s.state);
        // The blanks around the address must be gone by the time the learner's email is compared
        // below.
        login.setEmail(u"  known@example.org "_s);
        login.setPassword(u"secret-1"_s);
        QList<bool> busy;
        recordBusy(login, busy);
        // The variant that doesn't wait, so the next line can see busy while the request is still
        // out.
        login.submit();
        QVERIFY(login.busy()); // set before the request leaves
        QTRY_COMPARE_WITH_TIMEOUT(busy, (QList<bool>{true, false}), 20000);
        QCOMPARE(login.error(), QString());
        // The end of the request and the change of screen are separate events, so the test waits
        // for the screen as well.
        QVERIFY(s.waitFor(AppState::Screen::Onboarding));
        QCOMPARE(s.state->learner()->email(), u"known@example.org"_s);
    }

    void registerTrimsTheEmailButNotThePassword()
    {
        StateOverBackend s(*m_backend);
        RegisterController reg;
        giveParts(reg, *s.state);
        // Connected before submitting, because the signal is emitted while submitAsync() runs.
        QSignalSpy registered(&reg, &RegisterController::registered);
        reg.setEmail(u"  trimmed@example.org  "_s);
        reg.setPassword(u" spaced-1 "_s);
        reg.setConfirmation(u" spaced-1 "_s);
        QList<bool> busy;
        recordBusy(reg, busy);
        run(reg.submitAsync());
        QCOMPARE(reg.error(), QString());
        QCOMPARE(registered.count(), 1);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(s.waitFor(AppState::Screen::Onboarding));
        QCOMPARE(s.state->learner()->email(), u"trimmed@example.org"_s);

        // The blanks belong to the password: without them the login fails, with them it works.
        StateOverBackend other(*m_backend);
        // Uses a second application state, since the first is already signed in after the
        // registration.
        LoginController login;
        giveParts(login, *other.state);
        login.setEmail(u"trimmed@example.org"_s);
        login.setPassword(u"spaced-1"_s);
        run(login.submitAsync());
        QCOMPARE(login.error(), u"Wrong email or password."_s);
        // The same controller is used for the second try, so this also shows that a failed attempt
        // doesn't block the next one.
        login.setPassword(u" spaced-1 "_s);
        run(login.submitAsync());
        QCOMPARE(login.error(), QString());
        QVERIFY(other.waitFor(AppState::Screen::Onboarding));
    }

    void registerWithAnAddressInUse()
    {
        StateOverBackend s(*m_backend);
        RegisterController reg;
        giveParts(reg, *s.state);
        QSignalSpy registered(&reg, &RegisterController::registered);
        // Differs from the existing account just in letter case, yet must count as the same
        // address.
        reg.setEmail(u"Known@Example.org"_s);
        reg.setPassword(u"secret-2"_s);
        reg.setConfirmation(u"secret-2"_s);
        run(reg.submitAsync());
        QCOMPARE(reg.error(), u"This email is already in use."_s);
        QCOMPARE(registered.count(), 0);
        QVERIFY(!reg.busy());
        // The form keeps the spelling the learner typed, whatever form the address takes for the
        // comparison.
        QCOMPARE(reg.email(), u"Known@Example.org"_s);
        QCOMPARE(s.state->screen(), AppState::Screen::Login);
    }

    void aNewTryClearsTheLastError()
    {
        StateOverBackend s(*m_backend);
        LoginController login;
        giveParts(login, *s.state);
        login.setEmail(u"known@example.org"_s);
        login.setPassword(u"wrong-1"_s);
        run(login.submitAsync());
        QVERIFY(!login.error().isEmpty());
        // Attached after the first failure, so it sees the clearing alone. A count of 1 at the end
        // means the successful login didn't touch the error again.
        QSignalSpy errors(&login, &LoginController::errorChanged);
        login.setPassword(u"secret-1"_s);
        login.submit();
        QCOMPARE(login.error(), QString()); // cleared as the request leaves
        QTRY_VERIFY_WITH_TIMEOUT(!login.busy(), 20000);
        QCOMPARE(login.error(), QString());
        QCOMPARE(errors.count(), 1);
    }

    void obscureToggles()
    {
        // The form gets no parts here, since toggling the password display needs neither state nor
        // backend.
        LoginController login;
        QVERIFY(login.obscure());
        QSignalSpy spy(&login, &LoginController::obscureChanged);
        login.toggleObscure();
        QVERIFY(!login.obscure());
        login.toggleObscure();
        QVERIFY(login.obscure());
        QCOMPARE(spy.count(), 2);
    }

    void answersAfterTheFormClosedAreDropped()
    {
        StateOverBackend s(*m_backend);
        auto *login = new LoginController;
        giveParts(*login, *s.state);
        login->setEmail(u"known@example.org"_s);
        login->setPassword(u"secret-1"_s);
        login->submit();
        // The sign-in must carry on without the form: the state still reaches Onboarding, and code
        // resuming after the request must not touch the deleted controller.
        delete login; // the screen closes while the request is out
        QVERIFY(s.waitFor(AppState::Screen::Onboarding));

        StateOverBackend t(*m_backend);
        auto *reg = new RegisterController;
        giveParts(*reg, *t.state);
        // A registration needs an address not yet in use, hence a fresh one.
        reg->setEmail(freshEmail());
        reg->setPassword(u"secret-1"_s);
        reg->setConfirmation(u"secret-1"_s);
        reg->submit();
        delete reg;
        QVERIFY(t.waitFor(AppState::Screen::Onboarding));

        // Emptied first, or a mail left by an earlier test would satisfy the check below.
        QDir(m_backend->dataDir() + u"/outbox"_s).removeRecursively();
        StateOverBackend u(*m_backend);
        auto *reset = new ForgotPasswordController;
        giveParts(*reset, *u.state);
        reset->setEmail(u"known@example.org"_s);
        reset->submit();
        delete reset;
        // There is no screen change to wait for here, so the arriving mail is the sign that the
        // request was completed without its controller.
        QTRY_VERIFY_WITH_TIMEOUT(!m_backend->lastMail().isEmpty(), 20000);
    }

    void passwordReset_data()
    {
        QTest::addColumn<QString>("email");
        // "requested" says whether a request went out, "sent" whether the form reports success.
        // The two differ in the last row.
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        // Without an @ the form refuses silently: no request, no busy change and no message.
        QTest::newRow("no @: nothing happens")
            << u"reset.example.org"_s << false << false << QString();
        QTest::newRow("empty: nothing happens") << QString() << false << false << QString();
        QTest::newRow("known address, blanks around")
            << u"  reset@example.org "_s << true << true << u"Password reset email sent."_s;
        QTest::newRow("unknown address: the same answer")
            << u"stranger@example.org"_s << true << true << u"Password reset email sent."_s;
        // "reset@" contains an @ and so passes the local check. The backend is the one to refuse
        // it, giving requested true but sent false.
        QTest::newRow("not an address")
            << u"reset@"_s << true << false << u"Invalid email address."_s;
    }
    void passwordReset()
    {
        QFETCH(QString, email);
        QFETCH(bool, requested);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        // Runs for every row. From the second row on the address is already taken, which doesn't
        // matter, because the test only needs the account to exist.
        m_backend->signUp(u"reset@example.org"_s);
        // Cleared after the sign-up, so a mail found at the end can only stem from this row's
        // reset.
        QDir(m_backend->dataDir() + u"/outbox"_s).removeRecursively();
        StateOverBackend s(*m_backend);
        ForgotPasswordController reset;
        giveParts(reset, *s.state);
        reset.setEmail(email);
        QList<bool> busy;
        recordBusy(reset, busy);
        run(reset.submitAsync());
        QCOMPARE(busy, requested ? (QList<bool>{true, false}) : QList<bool>());
        QCOMPARE(reset.sent(), sent);
        QCOMPARE(reset.message(), message);
        QCOMPARE(reset.email(), email);
        // Only a known address gets a mail.
        const bool mailed = !m_backend->lastMail().isEmpty();
        // contains() rather than equality, because the known address is typed with blanks around
        // it. "reset@" lacks the rest of the address and so expects no mail.
        QCOMPARE(mailed, email.contains(u"reset@example.org"_s));
    }
};

// No windows are opened, so an application object without GUI is enough.
QTEST_GUILESS_MAIN(TestAuthControllers)
#include "tst_auth_controllers.moc"
