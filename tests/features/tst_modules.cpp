/*
 * Drives the two page controllers without any QML: a test sets fields, calls an action, waits for
 * it to finish, and then checks the controller's state and often the requests that the scripted
 * provider recorded. ModuleWorld supplies the normal replies, while single replies are queued or a
 * responder is swapped in to force odd answers and failures. Backend, session and learner are
 * built once and shared; init() empties the provider and resets the world before each test. The
 * last test calls the syntax scanner directly and needs none of these.
 */
#include "code_syntax.h"
#include "coding_controller.h"
#include "module_samples.h"
#include "state_over_backend.h"
#include "writing_coach_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Every fragment in `text`, each after the one before; else what is missing.
QString missingInOrder(const QString &text, const QStringList &fragments)
{
    // Each search begins behind the previous match, so a fragment that stands only earlier in the
    // text counts as missing: for "b a" and {"a", "b"} the a is found at 2, the search for b
    // begins at 3, and b is reported.
    qsizetype from = 0;
    for (const QString &fragment : fragments) {
        const qsizetype at = text.indexOf(fragment, from);
        if (at < 0)
            return u"not found (in this order): "_s + fragment;
        from = at + fragment.size();
    }
    return {};
}

// Keeps the order of `requests`. With no match the list is empty, and value(0) on it gives a
// default request, so the comparisons after it fail instead of reading out of bounds.
QList<ProviderRequest> callsOf(const QList<ProviderRequest> &requests, ModuleCall call)
{
    QList<ProviderRequest> out;
    for (const ProviderRequest &r : requests) {
        if (moduleCallOf(r) == call)
            out.append(r);
    }
    return out;
}

} // namespace

// The coding module and the writing coach against a real morvik-backend whose AI provider is
// the scripted stand-in: what each call asks with which budget, the order in which the steps'
// code is written, and what the pages keep when a request fails.
class TestModules : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    ModuleWorld m_world;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    const ModelSettings m_models;

    AppState *state() { return m_session->state.get(); }

    void useWorld()
    {
        // The responder reads m_world at every request, so a test may change the world after this
        // call and still get the change in the next reply.
        m_provider.setResponder([this](const ProviderRequest &r) { return m_world.reply(r); });
    }

    // A coding page that has its recommendation, with `description`.
    void recommended(CodingController &coding, const QString &description = u"Eine To-do-App"_s)
    {
        // Needs a responder that answers the recommendation, so the callers run useWorld() first.
        // It leaves one request in the provider's log; tests that look at later requests clear the
        // log or pick one kind with callsOf().
        giveParts(coding, *state());
        coding.setDescription(description);
        coding.recommend();
        QTRY_COMPARE_WITH_TIMEOUT(coding.phase(), CodingController::Phase::Recommend, 10000);
        QVERIFY(!coding.busy());
    }

    static QStringList written(const CodeStepsModel &steps)
    {
        QStringList out;
        for (const auto &step : steps.steps())
            out.append(step.code.isEmpty() ? u"-"_s : u"code"_s);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        QVariantMap settings = providerBackendSettings(m_provider.baseUrl());
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"modules@example.org"_s));
        run(state()->learner()->updateProfile({.name = u"Lena"_s}));
        // A second update that carries only the language. The name from the first must survive it,
        // since a later test finds both German prompts and "Er heißt Lena".
        LearnerState::ProfileUpdate german;
        german.language = u"de"_s;
        run(state()->learner()->updateProfile(german));
    }

    void init()
    {
        m_provider.clear();
        m_world = ModuleWorld();
    }

    // The coding module.

    void theRecommendationAsksAndOffersItsLanguages()
    {
        // The empty and the blank alternative must not become choices; the recommended Python goes
        // first, which leaves Python, JavaScript, Go.
        m_world.alternatives = {u"JavaScript"_s, u""_s, u"  "_s, u"Go"_s};
        useWorld();
        CodingController coding;
        recommended(coding, u"  Eine To-do-App für die Konsole \n"_s);

        const ProviderRequest sent = m_provider.requests().value(0);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 800);
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.defaultModel);
        // The request carries the trimmed description, while the field keeps its spaces and line
        // break, as checked further down.
        QCOMPARE(sent.user(), u"Projekt: Eine To-do-App für die Konsole"_s);
        const QString missing = missingInOrder(
            sent.system(),
            {u"Empfiehl die beste Programmiersprache für das Projekt. JSON: "_s,
             u"\"recommended\""_s, u"\"alternatives\""_s, u"ZU DIESEM NUTZER: Er heißt Lena"_s});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        QCOMPARE(coding.recommended(), u"Python"_s);
        QCOMPARE(coding.choices(), (QStringList{u"Python"_s, u"JavaScript"_s, u"Go"_s}));
        QCOMPARE(coding.languageField(), u"Python"_s);
        // The description is fixed now; the language can still change.
        coding.setDescription(u"Etwas anderes"_s);
        QCOMPARE(coding.description(), u"  Eine To-do-App für die Konsole \n"_s);
        // Rust is none of the offered choices: a language the learner types is enough to continue.
        coding.setLanguageField(u"Rust"_s);
        QVERIFY(coding.canContinue());
    }

    void stepsAreWrittenThreeAtATime_data()
    {
        QTest::addColumn<int>("count");
        // Entry i is the number of steps that had code when step i was requested. Seven steps go
        // out as 3, 3 and 1: the first three see 0, the next three 3, the last 6.
        QTest::addColumn<QList<int>>("writtenBefore");
        QTest::newRow("7 steps") << 7 << QList<int>{0, 0, 0, 3, 3, 3, 6};
        QTest::newRow("5 steps") << 5 << QList<int>{0, 0, 0, 3, 3};
        QTest::newRow("3 steps") << 3 << QList<int>{0, 0, 0};
        QTest::newRow("1 step") << 1 << QList<int>{0};
    }
    void stepsAreWrittenThreeAtATime()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, writtenBefore);
        m_world.outlineSteps = count;
        useWorld();
        CodingController coding;
        recommended(coding);

        // How many steps had their code when each step's request arrived, by step title: a
        // batch is asked for only when the one before it is written, all of it at once.
        QHash<QString, int> seen;
        // Swapped in only now, after the recommendation. The count is taken before the reply goes
        // out, and it is kept by title, so the arrival order within a batch doesn't matter.
        m_provider.setResponder([this, &coding, &seen](const ProviderRequest &r) {
            if (moduleCallOf(r) == ModuleCall::step)
                seen.insert(stepTitleOf(r), int(written(*coding.steps()).count(u"code"_s)));
            return m_world.reply(r);
        });
        coding.buildSteps(u"Python"_s);
        // Busy is set before buildSteps() returns; otherwise the wait below could end before the
        // work had begun.
        QVERIFY(coding.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 20000);
        QCOMPARE(coding.phase(), CodingController::Phase::Steps);
        QCOMPARE(coding.steps()->count(), count);
        QCOMPARE(written(*coding.steps()), QStringList(count, u"code"_s));

        const QList<ProviderRequest> steps = callsOf(m_provider.requests(), ModuleCall::step);
        QCOMPARE(steps.size(), count);
        QList<int> order;
        // Puts the counts back into outline order. A step that was never requested gives -1, which
        // no expected list contains.
        for (const auto &step : coding.steps()->steps())
            order.append(seen.value(step.title, -1));
        QCOMPARE(order, writtenBefore);

        // Each step builds on the titles of all steps before it.
        QStringList titles;
        for (const auto &step : coding.steps()->steps())
            titles.append(step.title);
        // The titles come from the outline, so a step also names earlier steps of its own batch
        // whose code isn't written yet. For the third step index is 2 and the list is "Projekt
        // einrichten; Daten speichern"; for the first it is empty.
        for (const ProviderRequest &r : steps) {
            const int index = int(titles.indexOf(stepTitleOf(r)));
            QCOMPARE(doneTitlesOf(r), titles.mid(0, index).join(u"; "_s));
            QCOMPARE(r.json().value(u"max_tokens"_s).toInt(), 1100);
            QCOMPARE(r.json().value(u"model"_s).toString(), m_models.lessonModel);
        }
    }

    void theOutlineAndAStepAskAsTold()
    {
        // The prompt asks for 5 to 7 steps, but a reply with three is accepted and built as it is.
        m_world.outlineSteps = 3;
        useWorld();
        CodingController coding;
        recommended(coding, u"Ein Quiz"_s);
        m_provider.clear();
        useWorld();
        coding.buildSteps(u"JavaScript"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 20000);

        const ProviderRequest outline =
            callsOf(m_provider.requests(), ModuleCall::outline).value(0);
        QCOMPARE(outline.json().value(u"max_tokens"_s).toInt(), 700);
        QCOMPARE(outline.json().value(u"model"_s).toString(), m_models.lessonModel);
        QCOMPARE(outline.user(), u"Projekt: Ein Quiz\nSprache: JavaScript"_s);
        QString missing = missingInOrder(
            outline.system(),
            {u"Der Nutzer baut dieses Projekt in JavaScript. Gib NUR das Gerüst der Schritte, "
             u"noch KEINEN Code."_s,
             u"5 bis 7 Schritte"_s, u"\"steps\""_s, u"\"goal\""_s});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        const QList<ProviderRequest> steps = callsOf(m_provider.requests(), ModuleCall::step);
        QCOMPARE(steps.size(), 3);
        // Only the third step is looked at, as it has two earlier titles to list. The goal in
        // brackets comes from the outline's reply.
        for (const ProviderRequest &step : steps) {
            if (stepTitleOf(step) != u"Aufgaben anzeigen"_s)
                continue;
            QCOMPARE(step.user(), u"Schritt: Aufgaben anzeigen"_s);
            missing = missingInOrder(
                step.system(),
                {u"Der Nutzer baut \"Ein Quiz\" in JavaScript. "_s,
                 u"Diese Schritte sind schon erledigt: Projekt einrichten; Daten speichern. Baue "
                 u"darauf auf, wiederhole sie nicht. "_s,
                 u"Schreibe jetzt NUR den Schritt \"Aufgaben anzeigen\" (Ziel von Schritt 3.)"_s,
                 u"\"code\""_s, u"ohne Backticks"_s, u"\"explanation\""_s});
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        // The project counts among the recently learned topics.
        QCOMPARE(state()->learner()->profile()->recentTopics().value(0), u"Ein Quiz"_s);
    }

    void stepAnswersFillWhatTheyBring()
    {
        m_world.outlineSteps = 3;
        useWorld();
        CodingController coding;
        recommended(coding);
        // All three steps go out in one batch, and each gets a different answer: the first a full
        // one, the second code with an empty explanation, the third an error. One bad answer must
        // not touch its neighbours.
        m_provider.setResponder([this](const ProviderRequest &r) {
            if (moduleCallOf(r) == ModuleCall::step && stepTitleOf(r) == u"Daten speichern"_s)
                return ScriptedProvider::chat(uR"({"code":"x = 1","explanation":""})"_s);
            if (moduleCallOf(r) == ModuleCall::step && stepTitleOf(r) == u"Aufgaben anzeigen"_s)
                return ScriptedProvider::error(500, u"down"_s);
            return m_world.reply(r);
        });
        coding.buildSteps(u"Python"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 20000);
        const auto &steps = coding.steps()->steps();
        QVERIFY(steps.at(0).explanation.startsWith(u"Die erste Zeile"_s));
        // No explanation: the goal stays.
        QCOMPARE(steps.at(1).code, u"x = 1"_s);
        QCOMPARE(steps.at(1).explanation, u"Ziel von Schritt 2."_s);
        // A failed request leaves its step waiting for code; the others are written.
        QVERIFY(steps.at(2).code.isEmpty());
        QCOMPARE(steps.at(2).explanation, u"Ziel von Schritt 3."_s);

        // One step is shown at first. The confirmations take it to 2, then 3, and the last one has
        // nothing to add: 1, 2, 3, 3.
        QCOMPARE(coding.shownSteps(), 1);
        coding.confirmStep();
        coding.confirmStep();
        coding.confirmStep();
        QCOMPARE(coding.shownSteps(), 3);
        QVERIFY(!coding.moreSteps());

        coding.copyCode(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"x = 1"_s);
    }

    void anEmptyOutlineSaysSo()
    {
        m_world.outlineSteps = 0;
        useWorld();
        CodingController coding;
        recommended(coding);
        // A language other than the recommended one, so that its survival after the empty outline
        // can be told from a reset to Python.
        coding.setLanguageField(u"Kotlin"_s);
        QSignalSpy notices(state()->notices(), &Notices::notice);
        coding.buildSteps();
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 10000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"Kein Gerüst erhalten"_s);
        QCOMPARE(coding.phase(), CodingController::Phase::Recommend);
        QCOMPARE(coding.languageField(), u"Kotlin"_s);
        QVERIFY(callsOf(m_provider.requests(), ModuleCall::step).isEmpty());
    }

    void aFailureKeepsWhatWasTyped()
    {
        CodingController coding;
        giveParts(coding, *state());
        coding.setDescription(u"Ein Spiel"_s);
        QSignalSpy notices(state()->notices(), &Notices::notice);
        m_provider.enqueue(ScriptedProvider::error(500, u"down"_s));
        coding.recommend();
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 10000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), state()->texts()->t(u"errorGeneric"_s));
        QCOMPARE(coding.phase(), CodingController::Phase::Describe);
        QCOMPARE(coding.description(), u"Ein Spiel"_s);
        QVERIFY(coding.canRecommend());
    }

    void errorHelpSendsThePastedError_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("sentStart");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("traceback")
            << u"Traceback (most recent call last):\n  File \"a.py\", line 3\nSyntaxError"_s
            << u"Traceback (most recent call last):\n  File \"a.py\", line 3\nSyntaxError"_s
            << false;
        // 204807 characters, far over the limit checked below, so the message must be cut and say
        // so.
        QTest::newRow("200 KB") << u"Error: "_s + QString(200 * 1024, u'y') << u"Error: yyy"_s
                                << true;
        // Since 7919 is 47 modulo 48, the codes run 0, 47, 46 and so on through all 48 values: 32
        // control characters and the 16 from space to slash. At 4096 characters the noise is long
        // but isn't shortened.
        QString noise;
        for (int i = 0; i < 4096; ++i)
            noise.append(QChar(char16_t((i * 7919) % 0x30)));
        // The _s literal knows its length, so the null inside it is kept and must be taken out on
        // sending, which turns the start into Err.
        QTest::newRow("binary noise") << u"E\u0000rr"_s + noise << u"Err"_s << false;
    }
    void errorHelpSendsThePastedError()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, sentStart);
        QFETCH(bool, shortened);
        m_world.outlineSteps = 1;
        useWorld();
        CodingController coding;
        recommended(coding, u"Ein Rechner"_s);
        coding.buildSteps(u"Python"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 10000);
        m_provider.clear();
        useWorld();

        coding.setErrorField(pasted);
        QVERIFY(coding.canFix());
        coding.fixError();
        QTRY_VERIFY_WITH_TIMEOUT(!coding.busy(), 10000);
        QCOMPARE(coding.fixAnswer(), m_world.fixAnswer);
        // The field keeps the paste as it was; cleaning and cutting show only in the message.
        QCOMPARE(coding.errorField(), pasted);

        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 2000);
        QVERIFY(sent.system().contains(
            u"Der Nutzer hat einen Fehler in seinem Python-Code. Erkläre die Ursache in "
            u"einfachen Worten und liefere die Korrektur. Antworte als klarer Text (Markdown "
            u"erlaubt)."_s));
        const QString prefix = u"Projekt: Ein Rechner\nFehler:\n"_s;
        QVERIFY(sent.user().startsWith(prefix + sentStart));
        QCOMPARE(sent.user().contains(u"Zeichen ausgelassen"_s), shortened);
        // The prefix is 29 characters, so the whole message must stay below 12129, the note about
        // omitted characters included.
        QVERIFY(sent.user().size() < prefix.size() + 12100);
        // Other_Control covers the control codes up to U+001F and from U+007F to U+009F, so even a
        // carriage return would fail here.
        for (const QChar c : sent.user())
            QVERIFY(c == u'\n' || c == u'\t' || c.category() != QChar::Other_Control);
    }

    void noiseAloneCannotBeSent()
    {
        CodingController coding;
        giveParts(coding, *state());
        // The field isn't empty, but without control characters and outer spaces nothing is left
        // to send.
        coding.setErrorField(u"\u0000\u0001\u0002  \n"_s);
        QVERIFY(!coding.canFix());
    }

    // The writing coach.

    void theEvaluationAsksAsTold()
    {
        useWorld();
        WritingCoachController coach;
        giveParts(coach, *state());
        coach.setText(u"  Gestern bin ich in die Stadt gegangt.\n"_s);
        coach.evaluate();
        QVERIFY(coach.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!coach.busy(), 10000);
        const ProviderRequest sent = m_provider.requests().value(0);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 3000);
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.defaultModel);
        QCOMPARE(sent.user(), u"Text:\nGestern bin ich in die Stadt gegangt."_s);
        const QString missing =
            missingInOrder(sent.system(), {u"Analysiere den Text des Nutzers"_s, u"jeder Sprache"_s,
                                           u"\"rating\": int (1 bis 10)"_s, u"\"errors\""_s,
                                           u"\"improvements\""_s, u"\"improvedVersion\""_s});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // Counts the stored results, with 1 for the first; a test below relies on it to tell a new
        // result from the old one.
        QCOMPARE(coach.resultNumber(), 1);
        QCOMPARE(coach.rating(), 4);
        QCOMPARE(coach.ratingTone(), u"poor"_s);
        QCOMPARE(coach.errors()->count(), 4);
        QCOMPARE(coach.errorsTitle(), u"Fehler (4)"_s);
        QCOMPARE(coach.improvements().size(), 3);
        coach.copyImproved();
        QCOMPARE(QGuiApplication::clipboard()->text(), coach.improvedVersion());
    }

    void ratingsFillTheRing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rating");
        QTest::addColumn<double>("ring");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("errorsTitle");
        // The ring is the held rating divided by ten. The rows also pin the tones: 0 is poor, 5
        // and 7 are fair, 10 is good; together with the 4 that is poor above, the step to fair
        // lies between 4 and 5.
        QTest::newRow("10") << u"{\"rating\":10,\"errors\":[]}"_s << 10 << 1.0 << u"good"_s
                            << u"Fehler (0)"_s;
        QTest::newRow("text 7") << u"{\"rating\":\"7\"}"_s << 7 << 0.7 << u"fair"_s
                                << u"Fehler (0)"_s;
        // A fraction isn't rounded: 7.5 gives 0, while the text "7" in the row before is read as a
        // number.
        QTest::newRow("7.5") << u"{\"rating\":7.5}"_s << 0 << 0.0 << u"poor"_s << u"Fehler (0)"_s;
        QTest::newRow("12 held to 10")
            << u"{\"rating\":12}"_s << 10 << 1.0 << u"good"_s << u"Fehler (0)"_s;
        QTest::newRow("5, one mistake") << u"{\"rating\":5,\"errors\":[{\"original\":\"a\"}]}"_s
                                        << 5 << 0.5 << u"fair"_s << u"Fehler (1)"_s;
        QTest::newRow("-3 held to 0")
            << u"{\"rating\":-3}"_s << 0 << 0.0 << u"poor"_s << u"Fehler (0)"_s;
        // The largest 32-bit int, which must be held to 10 like any other rating above the range.
        QTest::newRow("int max held to 10")
            << u"{\"rating\":2147483647}"_s << 10 << 1.0 << u"good"_s << u"Fehler (0)"_s;
    }
    void ratingsFillTheRing()
    {
        QFETCH(QString, answer);
        QFETCH(int, rating);
        QFETCH(double, ring);
        QFETCH(QString, tone);
        QFETCH(QString, errorsTitle);
        WritingCoachController coach;
        giveParts(coach, *state());
        coach.setText(u"Ein Text."_s);
        m_provider.enqueue(ScriptedProvider::chat(answer));
        coach.evaluate();
        QTRY_VERIFY_WITH_TIMEOUT(!coach.busy(), 10000);
        QCOMPARE(coach.rating(), rating);
        QCOMPARE(coach.ringValue(), ring);
        QCOMPARE(coach.ratingTone(), tone);
        QCOMPARE(coach.errorsTitle(), errorsTitle);
    }

    void evaluatingAgainReplacesEverything()
    {
        WritingCoachController coach;
        giveParts(coach, *state());
        coach.setText(u"Ein Text."_s);
        useWorld();
        coach.evaluate();
        QTRY_COMPARE_WITH_TIMEOUT(coach.resultNumber(), 1, 10000);
        m_provider.clear();
        // This reply leaves out errors, improvements and the improved version; each must become
        // empty and not keep the first result's content.
        m_provider.enqueue(ScriptedProvider::chat(u"{\"rating\":9,\"comment\":\"Gut\"}"_s));
        coach.evaluate();
        QTRY_COMPARE_WITH_TIMEOUT(coach.resultNumber(), 2, 10000);
        QCOMPARE(coach.rating(), 9);
        QCOMPARE(coach.comment(), u"Gut"_s);
        QCOMPARE(coach.errors()->count(), 0);
        QVERIFY(coach.improvements().isEmpty());
        QCOMPARE(coach.improvedVersion(), QString());

        // A failure keeps the text and the last result.
        QSignalSpy notices(state()->notices(), &Notices::notice);
        m_provider.enqueue(ScriptedProvider::error(500, u"down"_s));
        coach.evaluate();
        QTRY_VERIFY_WITH_TIMEOUT(!coach.busy(), 10000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(coach.text(), u"Ein Text."_s);
        QCOMPARE(coach.resultNumber(), 2);
    }

    // The colouring rules of the code boxes.

    void codeIsColouredByItsLanguage_data()
    {
        // Spans are written as kind, start and length: k0+3 is a keyword in columns 0 to 2; s, c
        // and n stand for string, comment and number. The states link the lines: 0 is plain code,
        // 1 inside a block comment, 2 inside a Python docstring.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("startState");
        QTest::addColumn<QString>("spans");
        QTest::addColumn<int>("endState");
        // The # at column 19 belongs to the string at 17 to 21, so the comment begins only at 23.
        QTest::newRow("python") << u"Python 3"_s << u"def f(x): return 'a#b' # done"_s << 0
                                << u"k0+3 k10+6 s17+5 c23+6"_s << 0;
        QTest::newRow("python docstring opens")
            << u"python"_s << u"    \"\"\"Liest"_s << 0 << u"s4+8"_s << 2;
        // Begins in state 2, so the text up to and including the closing quotes is string, 10
        // characters, and what follows is read as code again.
        QTest::newRow("python docstring closes")
            << u"python"_s << u"  Ende.\"\"\" if"_s << 2 << u"s0+10 k11+2"_s << 0;
        QTest::newRow("c++") << u"C++"_s << u"#include <vector> // x"_s << 0 << u"k0+8 c18+4"_s
                             << 0;
        QTest::newRow("c++ number") << u"cpp"_s << u"int n = 42;"_s << 0 << u"k0+3 n8+2"_s << 0;
        QTest::newRow("js template") << u"JavaScript"_s << u"const s = `${a}`; /* c */ let"_s << 0
                                     << u"k0+5 s10+6 c18+7 k26+3"_s << 0;
        QTest::newRow("block comment runs on") << u"Go"_s << u"x /* a"_s << 0 << u"c2+4"_s << 1;
        QTest::newRow("inside block comment")
            << u"Go"_s << u"a */ func"_s << 1 << u"c0+4 k5+4"_s << 0;
        QTest::newRow("sql ignores case")
            << u"SQL"_s << u"Select * FROM t -- c"_s << 0 << u"k0+6 k9+4 c16+4"_s << 0;
        // An unknown name gets no keywords here, but the string and the comment with # are still
        // found.
        QTest::newRow("unknown language")
            << u"Brainfog"_s << u"x = \"y\" # z"_s << 0 << u"s4+3 c8+3"_s << 0;
        // The escaped quote at column 11 doesn't end the string, which runs from 8 to 13.
        QTest::newRow("escaped quote")
            << u"rust"_s << u"let s = \"a\\\"b\";"_s << 0 << u"k0+3 s8+6"_s << 0;
    }
    void codeIsColouredByItsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        QFETCH(int, startState);
        QFETCH(QString, spans);
        QFETCH(int, endState);
        const CodeSyntax::LineResult result =
            CodeSyntax::scanLine(CodeSyntax::rulesFor(language), line, startState);
        QStringList read;
        for (const CodeSyntax::Span &span : result.spans) {
            // Picks the letter by the enum's value, so a new kind needs its letter at the matching
            // place.
            const char kind = "kscn"[int(span.kind)];
            read.append(u"%1%2+%3"_s.arg(QChar::fromLatin1(kind)).arg(span.start).arg(span.length));
        }
        QCOMPARE(read.join(u' '), spans);
        QCOMPARE(result.endState, endState);
    }
};

QTEST_MAIN(TestModules)
#include "tst_modules.moc"
