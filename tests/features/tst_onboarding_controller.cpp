/*
 * Takes OnboardingController through its two steps, name with language and then learning style,
 * and checks what it allows, shows and saves. Tests that need an account sign up a new one,
 * connect the controller to that state with giveParts(), fill in the choices and call next(): the
 * first call moves to step 1, the second starts the save. The end of a save is seen through the
 * learner's profileChanged signal, after which the stored row can be read back. Tests of texts,
 * styles and languages use a controller alone, without any state.
 */
#include "l10n/languages.h"
#include "models/learning_style.h"
#include "onboarding_controller.h"
#include "state_over_backend.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The onboarding against a real morvik-backend: when it lets the learner go on, that it speaks
// the language being chosen, and that finishing stores the choices in the profile row.
class TestOnboardingController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Backend> m_backend;
    // Accounts stay in the shared backend from one test to the next, so the number makes each
    // address new. It is raised before use: the first address carries a 1.
    int m_counter = 0;

    QString freshEmail() { return u"onboarding%1@example.org"_s.arg(++m_counter); }

    /// The learner's row as the backend stores it.
    QJsonObject profileRow(const StateOverBackend &s)
    {
        // Reads the row over HTTP with the learner's own token, past the controller and the
        // profile held in memory, so it proves what was really stored.
        const HttpReply reply = m_backend->request(
            "GET", u"/rest/v1/profiles?select=*&id=eq."_s + s.client.currentUser()->id, {},
            s.accessToken());
        const QJsonArray rows = reply.array();
        // No row gives an empty object, whose values read as empty strings and false. The
        // comparisons in the caller then fail instead of first() being called on an empty list.
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

private slots:
    void initTestCase()
    {
        // One backend serves the whole class, except for aFailedSaveCanBeTriedAgain(), which has
        // to stop its own.
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
    }

    void aNameOfOnlyBlanksKeepsTheButtonDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canContinue");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << u"   "_s << false;
        QTest::newRow("tab and newline") << u"\t\n"_s << false;
        QTest::newRow("one letter") << u"A"_s << true;
        QTest::newRow("name with blanks") << u"  Ada  "_s << true;
    }
    void aNameOfOnlyBlanksKeepsTheButtonDisabled()
    {
        QFETCH(QString, name);
        QFETCH(bool, canContinue);
        StateOverBackend s(*m_backend);
        QVERIFY(s.signUp(freshEmail()));
        OnboardingController c;
        giveParts(c, *s.state);
        QVERIFY(!c.canContinue());
        QSignalSpy spy(&c, &OnboardingController::canContinueChanged);
        c.setName(name);
        QCOMPARE(c.canContinue(), canContinue);
        // The signal follows a change of the name, not of the answer: three blanks emit it
        // although the button stays disabled, while an empty name set over an empty one emits
        // nothing.
        QCOMPARE(spy.isEmpty(), name.isEmpty());
        // next() has to refuse by itself while canContinue() is false, so the step stays 0 for
        // blank names.
        c.next();
        QCOMPARE(c.step(), canContinue ? 1 : 0);
        // On step 1 the button waits for a style.
        if (canContinue) {
            QVERIFY(!c.canContinue());
            c.setLearningStyle(kLearningStyles.first().value);
            QVERIFY(c.canContinue());
        }
    }

    void choosingAnotherLanguageSwitchesTheTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("finish");
        // The German row is written out in full, so it also pins the text table. The Arabic row
        // takes its texts from AppStrings and shows only that the controller looks them up in the
        // chosen language.
        QTest::newRow("de") << u"de"_s << u"Wie heißt du?"_s << u"Weiter"_s << u"Fertig"_s;
        QTest::newRow("en") << u"en"_s << AppStrings(u"en"_s).t(u"onbNameTitle"_s) << u"Continue"_s
                            << u"Finish"_s;
        QTest::newRow("ar") << u"ar"_s << AppStrings(u"ar"_s).t(u"onbNameTitle"_s)
                            << AppStrings(u"ar"_s).t(u"continue"_s)
                            << AppStrings(u"ar"_s).t(u"finish"_s);
    }
    void choosingAnotherLanguageSwitchesTheTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, finish);
        OnboardingController c; // no state: the learner's language is English
        QCOMPARE(c.language(), u"en"_s);
        // Moves away from English first, because otherwise the "en" row would set the language the
        // controller already has. The spy comes after this call and so counts just the change
        // under test.
        c.setLanguage(u"fr"_s);
        QSignalSpy spy(&c, &OnboardingController::languageChanged);
        c.setLanguage(language);
        QCOMPARE(spy.count(), 1); // what makes the page's lookups run again
        // The same text is asked for through t() and through strings(), as both have to follow the
        // new language.
        QCOMPARE(c.t(u"onbNameTitle"_s), title);
        QCOMPARE(c.strings()->t(u"onbNameTitle"_s), title);
        QCOMPARE(c.t(u"continue"_s), button);
        QCOMPARE(c.strings()->t(u"finish"_s), finish);
        QCOMPARE(c.strings()->lang(), language);
        QCOMPARE(c.rightToLeft(), language == u"ar"_s);
    }

    void germanTextsAtOnce()
    {
        OnboardingController c;
        c.setLanguage(u"de"_s);
        QCOMPARE(c.t(u"onbNameSub"_s), u"Und in welcher Sprache möchtest du lernen?"_s);
        QCOMPARE(c.t(u"chooseLanguage"_s), u"Sprache wählen"_s);
        QCOMPARE(c.t(u"onbStyleTitle"_s), u"Wie lernst du am liebsten?"_s);
        QCOMPARE(c.t(u"back"_s), u"Zurück"_s);
        QCOMPARE(c.t(u"name"_s), u"Name"_s);
    }

    void styleLabelsAreGermanForEveryLanguageButEnglish_data()
    {
        QTest::addColumn<QString>("language");
        // One row per entry of kLanguages, so a language added there is tested without a change
        // here.
        for (const AppLanguage &language : kLanguages)
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void styleLabelsAreGermanForEveryLanguageButEnglish()
    {
        QFETCH(QString, language);
        OnboardingController c;
        c.setLanguage(language);
        const QVariantList styles = c.styles();
        QCOMPARE(styles.size(), kLearningStyles.size());
        // There are two sets of labels: "en" takes the English one and any other code the German
        // one, so "fr" expects the German label as well.
        const bool english = language == u"en"_s;
        for (qsizetype i = 0; i < styles.size(); ++i) {
            const QVariantMap style = styles.at(i).toMap();
            // Compared by index, so the controller has to keep the order of kLearningStyles.
            const LearningStyle &expected = kLearningStyles.at(i);
            QCOMPARE(style.value(u"value"_s).toString(), expected.value);
            QCOMPARE(style.value(u"label"_s).toString(),
                     english ? expected.labelEn : expected.labelDe);
            QCOMPARE(style.value(u"desc"_s).toString(),
                     english ? expected.descEn : expected.descDe);
            QCOMPARE(style.value(u"icon"_s).toString(), u"qrc:/icons/%1.svg"_s.arg(expected.icon));
        }
        // The loop compares with the table itself and would pass with a wrong text in it; this
        // literal pins the first label.
        QCOMPARE(styles.first().toMap().value(u"label"_s).toString(),
                 english ? u"With images and examples"_s : u"Mit Bildern und Beispielen"_s);
    }

    void languagesAreListedInOrderWithFlagAndNativeName()
    {
        OnboardingController c;
        const QVariantList languages = c.languages();
        // A fixed number on purpose: adding or removing a language needs a change here as well.
        QCOMPARE(languages.size(), 20);
        for (qsizetype i = 0; i < languages.size(); ++i) {
            const QVariantMap entry = languages.at(i).toMap();
            QCOMPARE(entry.value(u"code"_s).toString(), kLanguages.at(i).code);
            // The label is the flag, two blanks and the native name, as in the literal checked
            // below for the first entry.
            QCOMPARE(entry.value(u"label"_s).toString(),
                     kLanguages.at(i).flag + u"  "_s + kLanguages.at(i).nativeName);
        }
        QCOMPARE(languages.first().toMap().value(u"label"_s).toString(), u"🇩🇪  Deutsch"_s);
    }

    void goingBackKeepsEverything()
    {
        StateOverBackend s(*m_backend);
        QVERIFY(s.signUp(freshEmail()));
        OnboardingController c;
        giveParts(c, *s.state);
        c.setName(u"Ada"_s);
        c.setLanguage(u"de"_s);
        c.back(); // nothing on step 0
        QCOMPARE(c.step(), 0);
        c.next();
        QCOMPARE(c.step(), 1);
        // Takes the second style rather than the first, so a choice that fell back to the first
        // one would be noticed.
        const QString style = kLearningStyles.at(1).value;
        c.setLearningStyle(style);
        c.back();
        QCOMPARE(c.step(), 0);
        QCOMPARE(c.name(), u"Ada"_s);
        QCOMPARE(c.language(), u"de"_s);
        QCOMPARE(c.learningStyle(), style);
        // From step 0 this only moves forward. The style kept from before enables the button at
        // once, but the save starts only with another next() on step 1.
        c.next();
        QCOMPARE(c.step(), 1);
        QVERIFY(c.canContinue());
        QVERIFY(!c.finishing());
        QCOMPARE(s.state->screen(), AppState::Screen::Onboarding); // nothing stored yet
    }

    void finishingStoresTheChoices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("style");
        // The last column is an index into kLearningStyles. The name is stored without its outer
        // blanks, while the blank inside it stays.
        QTest::newRow("German, blanks around the name")
            << u"  Ada Lovelace  "_s << u"Ada Lovelace"_s << u"de"_s << 2;
        QTest::newRow("Arabic") << u"ليلى"_s << u"ليلى"_s << u"ar"_s << 0;
        // English is what a new controller starts with, so here the language is saved without
        // having been changed.
        QTest::newRow("English kept") << u"Grace"_s << u"Grace"_s << u"en"_s << 3;
    }
    void finishingStoresTheChoices()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(int, style);
        StateOverBackend s(*m_backend);
        QVERIFY(s.signUp(freshEmail()));
        OnboardingController c;
        giveParts(c, *s.state);
        c.setName(typed);
        c.setLanguage(language);
        c.next();
        c.setLearningStyle(kLearningStyles.at(style).value);
        // The state replaces its profile at once and announces it once the row is written.
        QSignalSpy announced(s.state->learner(), &LearnerState::profileChanged);
        // The save goes on after next() returns, which is why finishing() is still true on the
        // next line. The spy was set up before this call so that the signal cannot be missed.
        c.next(); // finishes
        QVERIFY(c.finishing());
        QTRY_VERIFY_WITH_TIMEOUT(!announced.isEmpty(), 20000);
        QCOMPARE(s.state->screen(), AppState::Screen::Home);
        QCOMPARE(c.error(), QString());
        // The result is checked in three places: the state in memory here, the stored row below,
        // and a fresh login at the end.
        QCOMPARE(s.state->learner()->name(), stored);
        QCOMPARE(s.state->texts()->lang(), language);

        const QJsonObject row = profileRow(s);
        QCOMPARE(row.value(u"name"_s).toString(), stored);
        QCOMPARE(row.value(u"language"_s).toString(), language);
        QCOMPARE(row.value(u"learning_style"_s).toString(), kLearningStyles.at(style).value);
        QCOMPARE(row.value(u"onboarding_complete"_s).toBool(), true);

        // Signed in again elsewhere, the learner goes straight home.
        StateOverBackend again(*m_backend);
        // This second state knows nothing of the first one, so reaching Home shows that the
        // finished onboarding came from the backend. The password has to be the one signUp()
        // registers with.
        run(again.state->auth()->login(s.state->learner()->email(), u"secret-1"_s));
        QVERIFY(again.waitFor(AppState::Screen::Home));
    }

    void aStoredNameAndLanguageAreFilledIn()
    {
        StateOverBackend s(*m_backend);
        QVERIFY(s.signUp(freshEmail()));
        {
            OnboardingController fresh;
            giveParts(fresh, *s.state);
            QCOMPARE(fresh.name(), QString());
            QCOMPARE(fresh.language(), u"en"_s);
            QVERIFY(!fresh.canContinue());
        }
        // An earlier onboarding was interrupted after the name and language were stored.
        LearnerState::ProfileUpdate update;
        update.name = u"Grace"_s;
        update.language = u"de"_s;
        // The update leaves the onboarding flag out, so the next login still leads to the
        // onboarding screen.
        run(s.state->learner()->updateProfile(update));
        StateOverBackend later(*m_backend);
        run(later.state->auth()->login(s.state->learner()->email(), u"secret-1"_s));
        // The controller gets its parts only after the login has settled on a screen, since its
        // name and language are filled in from the loaded profile.
        QVERIFY(later.waitFor(AppState::Screen::Onboarding));
        OnboardingController c;
        giveParts(c, *later.state);
        QCOMPARE(c.name(), u"Grace"_s);
        QCOMPARE(c.language(), u"de"_s);
        // German without a call to setLanguage(): the stored language also drives the texts.
        QCOMPARE(c.t(u"continue"_s), u"Weiter"_s);
        QVERIFY(c.canContinue());
    }

    void aFailedSaveCanBeTriedAgain()
    {
        // A backend of its own, because stopping the shared one would break the tests that follow.
        Backend own(roomyBackendSettings());
        QVERIFY(own.start());
        StateOverBackend s(own);
        QVERIFY(s.signUp(u"offline@example.org"_s));
        OnboardingController c;
        giveParts(c, *s.state);
        c.setName(u"Ada"_s);
        c.setLanguage(u"de"_s);
        c.next();
        c.setLearningStyle(kLearningStyles.first().value);
        // Stopped after the sign-up and all choices, so that the save is the step that fails.
        own.stop();
        // Runs the save directly instead of through next(), so run() can wait for the whole
        // attempt; a failed save leaves no profileChanged to wait for.
        run(c.finishAsync());
        QVERIFY(!c.finishing());
        // The message is in German, the language chosen on the page, although nothing was stored.
        // Step, name and style stay as they were, so the button is ready for another try.
        QCOMPARE(c.error(), u"Etwas ist schiefgelaufen. Bitte versuche es erneut."_s);
        QCOMPARE(c.step(), 1);
        QCOMPARE(c.name(), u"Ada"_s);
        QVERIFY(c.canContinue());
    }

    void answersAfterThePageClosedAreDropped()
    {
        StateOverBackend s(*m_backend);
        QVERIFY(s.signUp(freshEmail()));
        // Held by a plain pointer because the test deletes it in the middle of the save.
        auto *c = new OnboardingController;
        giveParts(*c, *s.state);
        c->setName(u"Ada"_s);
        c->next();
        c->setLearningStyle(kLearningStyles.first().value);
        // The spy listens to the learner, which outlives the controller, so it still sees the save
        // end.
        QSignalSpy announced(s.state->learner(), &LearnerState::profileChanged);
        c->next();
        // Comes straight after next(), with no event loop turn in between, so the answer arrives
        // when the controller is gone. The save still has to complete and lead to Home.
        delete c; // replaced while the profile is being saved
        QTRY_VERIFY_WITH_TIMEOUT(!announced.isEmpty(), 20000);
        QCOMPARE(s.state->screen(), AppState::Screen::Home);
    }
};

// No window is opened here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestOnboardingController)
#include "tst_onboarding_controller.moc"
