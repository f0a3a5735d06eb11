/*
 * Plays exercises through ExerciseRunnerController and PracticeSession and checks verdicts, queue,
 * counters and what ends up in the stored profile. A typed answer is first compared locally; a
 * refused translation or short answer then goes through the backend to the scripted provider,
 * whose responder decides the verdict and whose request list counts the calls. The runner records
 * results until its queue is done or the learner leaves, and the session books them and opens the
 * completion page or finishes. The tests share one German-speaking learner, so stored totals are
 * compared with the value read beforehand.
 */
#include "../support/scripted_provider.h"
#include "ai/judge_prompt.h"
#include "ai/prompts.h"
#include "exercise_runner_controller.h"
#include "practice_samples.h"
#include "practice_session.h"
#include "state_over_backend.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace PracticeSamples;

namespace {

// "R" and "W" of each result, in order.
QString verdicts(const QList<ExerciseResult> &results)
{
    QString out;
    for (const ExerciseResult &r : results)
        out += r.correct ? u'R' : u'W';
    return out;
}

// The answer the runner shows, as the kind the test expects.
template<typename T> T *shownAs(const ExerciseRunnerController &runner)
{
    // The cast gives null when the exercise on show has another kind of answer. QVERIFY returns
    // without a value and cannot stand in this function, so qFatal ends the program. The tests
    // call this again after moving on, as the next exercise may be of another kind.
    T *answer = runner.answerAs<T>();
    if (!answer)
        qFatal("The runner shows another kind of answer.");
    return answer;
}

ScriptedProvider::Reply verdict(bool correct)
{
    // The smallest reply the judge accepts: one object with a boolean under "correct".
    return ScriptedProvider::chat(correct ? u"{\"correct\": true}"_s : u"{\"correct\": false}"_s);
}

} // namespace

// The exercise runner and the session around it against a real morvik-backend whose AI
// provider is the scripted stand-in: the answer judge, the runner's way through a session with
// its retry round, what it records and when it asks, and the booking of what it returns.
class TestPractice : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Built on the provider's address and used by the session, so it stands between the two:
    // destruction runs in reverse and takes the session first.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    // Default settings, used to compare the model name in the request with the one expected for
    // chat.
    const ModelSettings m_models;

    AppState &state() { return *m_session->state; }

    // A runner with the learner's parts and these exercises.
    void prepare(ExerciseRunnerController &runner, const QList<Exercise> &exercises)
    {
        // The parts come before the exercises, so the runner already has its texts and its learner
        // when the first exercise is set up.
        giveParts(runner, state());
        runner.setExercises(exercises);
    }

    // Counts whatever the provider has received since init() cleared it. It stands for judge calls
    // because nothing else in these tests asks the provider.
    int judgeCalls() const { return int(m_provider.requests().size()); }

    // Reads the profile from the database, not from memory, to show what was really booked. The
    // result is dereferenced at once, so the learner has to have a row.
    UserProfile stored() { return *run(state().db()->getProfile(state().learner()->id())); }

    static int answeredTotal(const UserProfile &p)
    {
        // A profile without this entry counts as 0.
        return p.progress().value(u"answered_total"_s).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        m_backend = std::make_unique<Backend>(providerBackendSettings(m_provider.baseUrl()));
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"practice@example.org"_s));
        LearnerState::ProfileUpdate german;
        german.language = u"de"_s;
        // The labels, feedback and prompts expected below are German, so the shared learner is
        // switched to German once.
        run(state().learner()->updateProfile(german));
    }

    void init()
    {
        // Forgets the requests of the test before, so that judgeCalls() starts from 0 for each
        // data row.
        m_provider.clear();
        // Any typed answer the local check refuses is refused by the judge too, unless a test
        // says otherwise.
        m_provider.setResponder([](const ProviderRequest &) { return verdict(false); });
        // A fixed seed repeats the same shuffles on each run. retryRoundReshufflesOptions() relies
        // on it, since a chance shuffle could also return the old order.
        ExerciseRunnerController::seedRandom(7);
    }

    // The judge.

    void judgeAnswer_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<int>("calls");

        QTest::newRow("true") << u"Mitose"_s << 200 << u"{\"correct\": true}"_s << true << 1;
        QTest::newRow("false") << u"Mitose"_s << 200 << u"{\"correct\": false}"_s << false << 1;
        QTest::newRow("in a fence with prose")
            << u"Mitose"_s << 200 << u"Gern!\n```json\n{\"correct\": true}\n```"_s << true << 1;
        // Only a JSON true counts as right. The text "true" and the number 1 are read as wrong,
        // not converted.
        QTest::newRow("the text true is no boolean")
            << u"Mitose"_s << 200 << u"{\"correct\": \"true\"}"_s << false << 1;
        QTest::newRow("one is no boolean")
            << u"Mitose"_s << 200 << u"{\"correct\": 1}"_s << false << 1;
        // The object has to be the outermost value: inside a list, a correct true is not found.
        QTest::newRow("a list") << u"Mitose"_s << 200 << u"[{\"correct\": true}]"_s << false << 1;
        QTest::newRow("prose") << u"Mitose"_s << 200 << u"Ja, das stimmt."_s << false << 1;
        // A failing provider gives a plain false, so the learner sees a wrong answer and not an
        // error.
        QTest::newRow("the provider fails") << u"Mitose"_s << 500 << QString() << false << 1;
        // Blank input is refused before anything is sent, hence 0 calls.
        QTest::newRow("only spaces: no call") << u"  \t "_s << 200 << QString() << false << 0;
    }
    void judgeAnswer()
    {
        QFETCH(QString, given);
        QFETCH(int, status);
        QFETCH(QString, modelText);
        QFETCH(bool, correct);
        QFETCH(int, calls);
        // The lambda refers to the variables of this row, which live until run() below is done;
        // init() installs another responder before the next row.
        m_provider.setResponder([&](const ProviderRequest &) {
            return status == 200 ? ScriptedProvider::chat(modelText)
                                 : ScriptedProvider::error(status, u"kaputt"_s);
        });
        const UserProfile profile = *state().learner()->profile();
        // The arguments are the profile, the further accepted answers, the model answer, the given
        // answer and the question. The prompt checked below puts the question first and the given
        // answer last.
        const bool verdictGiven = run(state().judgeAi()->judgeAnswer(
            profile, {u"Zellteilung"_s, u"Kernteilung"_s}, u"Mitose"_s, given,
            u"Wie heißt die Teilung des Zellkerns?"_s));
        QCOMPARE(verdictGiven, correct);
        QCOMPARE(judgeCalls(), calls);
        // Without a call there is no request, and first() on the empty list must not be reached.
        if (calls == 0)
            return;
        const ProviderRequest sent = m_provider.requests().first();
        QCOMPARE(sent.json().value(u"model"_s).toString(), m_models.chatModel);
        QCOMPARE(sent.json().value(u"max_tokens"_s).toInt(), 60);
        // The fixed instruction alone, no persona or profile around it.
        QCOMPARE(sent.system(), JudgePrompt::instruction() + u"\n\n"_s + Prompts::jsonOnly());
        // The comparison above builds its expectation from the same functions as the code. These
        // literals pin the wording itself.
        QVERIFY(sent.system().startsWith(u"Du bist ein knapper, fairer Prüfer."_s));
        QVERIFY(sent.system().contains(u"{\"correct\": boolean}"_s));
        QCOMPARE(sent.user(), u"Frage: Wie heißt die Teilung des Zellkerns?\n"
                              u"Musterlösung: Mitose\n"
                              u"Weitere gültige Fassungen: Zellteilung / Kernteilung\n"
                              u"Antwort des Lernenden: "_s +
                                  given);
    }

    void judgeTaskWithoutFurtherAnswers()
    {
        // With no further accepted answers their whole line is left out, not printed empty.
        QCOMPARE(JudgePrompt::task(u"Frage?"_s, u"A"_s, {}, u"B"_s),
                 u"Frage: Frage?\nMusterlösung: A\nAntwort des Lernenden: B"_s);
    }

    // The runner's way through a session.

    void runnerRounds_data()
    {
        QTest::addColumn<QString>("codes");
        // One letter per exercise shown: R right, W wrong.
        QTest::addColumn<QString>("answers");
        // Counters separated by commas. Each has to turn up during the session, and the last one
        // has to be the counter of the final exercise.
        QTest::addColumn<QString>("lastCounters");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<int>("shown");

        // Five exercises with two wrong: both come back, so 5 + 2 = 7 are shown. The counter runs
        // on to 7 while the number after the slash stays 5.
        QTest::newRow("5 with 2 wrong: 7 shown, counter past M")
            << u"mc mc mc mc mc"_s << u"RWRWRRR"_s << u"5 / 5,6 / 5,7 / 5"_s << u"RWRWRRR"_s << 7;
        // Both are wrong and return once. Wrong again, they are recorded but not queued a third
        // time, so it ends at 4 and not at 6.
        QTest::newRow("a wrong retry is not asked again")
            << u"mc gap"_s << u"WWWW"_s << u"2 / 2,3 / 2,4 / 2"_s << u"WWWW"_s << 4;
        QTest::newRow("a wrong flashcard is recorded, not re-asked")
            << u"mc card"_s << u"RW"_s << u"1 / 2,2 / 2"_s << u"RW"_s << 2;
        QTest::newRow("a free text is never wrong")
            << u"free mc"_s << u"RR"_s << u"1 / 2,2 / 2"_s << u"RR"_s << 2;
        // The two "dup" exercises count as one for the retry round: both are wrong, yet only one
        // is added, 3 + 1 = 4.
        QTest::newRow("the same exercise twice wrong, re-asked once")
            << u"dup dup mc"_s << u"WWRR"_s << u"3 / 3,4 / 3"_s << u"WWRR"_s << 4;
        QTest::newRow("a match with one wrong pairing is wrong and retried")
            << u"match mc"_s << u"WRR"_s << u"2 / 2,3 / 2"_s << u"WRR"_s << 3;
        QTest::newRow("a wrongly rated open question is retried")
            << u"open sentence"_s << u"WRR"_s << u"2 / 2,3 / 2"_s << u"WRR"_s << 3;
        QTest::newRow("a teaching card counts as known and goes on by itself")
            << u"teach mc"_s << u"RR"_s << u"1 / 2,2 / 2"_s << u"RR"_s << 2;
        // Ten exercises, of which nine are wrong. The flashcard in eighth place is not asked
        // again, which leaves eight retries: 10 + 8 = 18. The free text in ninth place is the one
        // R.
        QTest::newRow("every type, all wrong")
            << u"mc listen picture gap sentence match open card free one"_s
            << u"WWWWWWWWRW"_s + u"WWWWWWWW"_s << u"10 / 10,11 / 10,18 / 10"_s
            << u"WWWWWWWWRW"_s + u"WWWWWWWW"_s << 18;
    }
    void runnerRounds()
    {
        QFETCH(QString, codes);
        QFETCH(QString, answers);
        QFETCH(QString, lastCounters);
        QFETCH(QString, recorded);
        QFETCH(int, shown);

        ExerciseRunnerController runner;
        prepare(runner, list(codes));
        QSignalSpy closed(&runner, &ExerciseRunnerController::closed);
        QStringList counters;
        for (const QChar a : answers) {
            // Checked before each answer, so a session that ends too soon is reported here and not
            // by a failure inside the helper.
            QVERIFY2(!runner.isClosed(), "closed too early");
            counters.append(runner.counter());
            // The helper returns true when the runner has already gone on by itself, as for a
            // teaching card. Calling next() then would skip an exercise.
            const bool movedOn = answer(runner, a == u'R');
            if (!movedOn) {
                // Polled, since an answer that goes to the judge is settled only after the reply
                // has arrived.
                QTRY_VERIFY(runner.canContinue());
                QVERIFY(!runner.judging());
                runner.next();
            }
        }
        // The next() after the last exercise closes the runner, and the signal must come exactly
        // once.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(runner.queue().size(), shown);
        const QStringList last = lastCounters.split(u',');
        for (const QString &counter : last)
            QVERIFY2(counters.contains(counter), qPrintable(counters.join(u" | "_s)));
        QCOMPARE(counters.last(), last.last());
        QVERIFY(runner.sessionResult().has_value());
        // Wrong answers do not matter here: a session counts as completed when the queue was
        // played to its end.
        QVERIFY(runner.sessionResult()->completed);
        QCOMPARE(verdicts(runner.sessionResult()->results), recorded);
    }

    void theProgressBarAndTheFooter()
    {
        ExerciseRunnerController runner;
        prepare(runner, list(u"mc mc"_s));
        QCOMPARE(runner.progress(), 0.0);
        QCOMPARE(runner.typeLabel(), u"ÜBUNGEN"_s);
        QVERIFY(runner.showCheck());
        QVERIFY(!runner.canSubmit());
        QCOMPARE(runner.continueText(), u"Weiter"_s);
        answer(runner, false);
        // Progress counts answers, not steps: it reaches 1 of 2 = 0.5 with the answer and stays
        // there after next().
        QCOMPARE(runner.progress(), 0.5);
        QVERIFY(runner.showFeedback());
        QCOMPARE(runner.feedbackText(), u"Nicht ganz"_s);
        // The answer isolated in its own writing direction.
        QCOMPARE(runner.solutionText(), u"Richtig wäre: \u2068Ja 1\u2069"_s);
        QCOMPARE(runner.explanation(), u"Weil es so ist."_s);
        // The wrong choice was the first option and the right answer is the second; the third was
        // not touched and stays idle.
        QCOMPARE(shownAs<ChoiceAnswer>(runner)->optionStates(),
                 (QList{ChoiceAnswer::Wrong, ChoiceAnswer::Correct, ChoiceAnswer::Idle}));
        runner.next();
        QCOMPARE(runner.progress(), 0.5);
        // The last exercise of the first round already offers to finish, although the wrong first
        // one will come back.
        QCOMPARE(runner.continueText(), u"Fertig"_s);
        answer(runner, true);
        QCOMPARE(runner.progress(), 1.0);
        QCOMPARE(runner.feedbackText(), u"Richtig!"_s);
        QCOMPARE(runner.solutionText(), QString());
        runner.next();
        // The retry round: the counter runs on, the bar stays full.
        QCOMPARE(runner.counter(), u"3 / 2"_s);
        QCOMPARE(runner.progress(), 1.0);
        QCOMPARE(runner.continueText(), u"Fertig"_s);
    }

    void labelsByType_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("choice") << u"mc"_s << u"ÜBUNGEN"_s;
        QTest::newRow("gap") << u"gap"_s << u"ÜBUNGEN"_s;
        QTest::newRow("translate") << u"translate"_s << u"ÜBERSETZEN"_s;
        QTest::newRow("card") << u"card"_s << u"VOKABELN"_s;
        QTest::newRow("free") << u"free"_s << u"DEIN TEXT"_s;
        QTest::newRow("sentence") << u"sentence"_s << u"SATZ BAUEN"_s;
        QTest::newRow("listen") << u"listen"_s << u"HÖREN"_s;
        QTest::newRow("match") << u"match"_s << u"ZUORDNEN"_s;
        QTest::newRow("picture") << u"picture"_s << u"BILD WÄHLEN"_s;
        QTest::newRow("short") << u"short"_s << u"SCHREIB DIE ANTWORT"_s;
        QTest::newRow("open") << u"open"_s << u"ANTWORTE IN GANZEN SÄTZEN"_s;
    }
    void labelsByType()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        ExerciseRunnerController runner;
        // A list of one is enough, as the label depends on the type of the exercise on show.
        prepare(runner, {of(code)});
        QCOMPARE(runner.typeLabel(), label);
    }

    void retryRoundReshufflesOptions()
    {
        ExerciseRunnerController runner;
        // Four of these have options that can be reordered. "one" and "gap" have fewer than two
        // and cover the branch that skips the comparison of order.
        const QList<Exercise> first = list(u"mc sentence match picture one gap"_s);
        prepare(runner, first);
        for (int i = 0; i < first.size(); ++i) {
            answer(runner, false);
            QTRY_VERIFY(runner.canContinue());
            runner.next();
        }
        // All six were answered wrong, so the queue doubles: places 0 to 5 hold the first round
        // and 6 to 11 the retries.
        QCOMPARE(runner.queue().size(), 12);
        for (qsizetype i = 6; i < 12; ++i) {
            const Exercise &again = runner.queue().at(i);
            // Looked up by id and not by place, so the test does not depend on the order of the
            // retries.
            const auto original = std::find_if(first.begin(), first.end(), [&](const Exercise &e) {
                return e.id() == again.id();
            });
            QVERIFY(original != first.end());
            QStringList before = original->options(), after = again.options();
            // Nothing can be reordered here, so the lists have to be equal and the check for a new
            // order would wrongly fail.
            if (before.size() < 2) {
                QCOMPARE(after, before);
                continue;
            }
            QVERIFY2(after != before, qPrintable(again.prompt()));
            // Sorted copies show that the shuffle only moved the options and neither lost nor
            // doubled one.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            QCOMPARE(after, before);
            QCOMPARE(again.answer(), original->answer());
        }
        // The list the runner was given is untouched.
        QCOMPARE(runner.exerciseMaps(), maps(first));
    }

    void typedAnswersCheckedLocally_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<int>("calls");
        // The local check ignores case, punctuation and outer spaces and takes "ae" for "ä".
        // Accepted this way, an answer costs no call to the provider.
        QTest::newRow("umlaut as ae") << u"translate"_s << u"aepfel"_s << true << 0;
        QTest::newRow("capitals") << u"translate"_s << u"ÄPFEL"_s << true << 0;
        QTest::newRow("punctuation and spaces") << u"translate"_s << u" äpfel!? "_s << true << 0;
        QTest::newRow("an accepted spelling") << u"gap"_s << u"mitochondrium"_s << true << 0;
        // The responder from init() says wrong, so these rows differ from the gap row below just
        // in the call being made.
        QTest::newRow("refused translation asks the judge")
            << u"translate"_s << u"Birnen"_s << false << 1;
        QTest::newRow("refused short answer asks the judge")
            << u"short"_s << u"1990"_s << false << 1;
        QTest::newRow("a gap is not judged") << u"gap"_s << u"Ribosom"_s << false << 0;
        // No letter or digit is in it, but it is not blank either, so it can be submitted and
        // reaches the judge.
        QTest::newRow("punctuation only is not blank: the judge is asked")
            << u"short"_s << u"?!"_s << false << 1;
    }
    void typedAnswersCheckedLocally()
    {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(bool, correct);
        QFETCH(int, calls);
        ExerciseRunnerController runner;
        prepare(runner, {of(code)});
        QSignalSpy sounds(&runner, &ExerciseRunnerController::soundPlayed);
        TypedAnswer *field = shownAs<TypedAnswer>(runner);
        field->setTyped(typed);
        QVERIFY(runner.canSubmit());
        runner.submit();
        // Polled, because rows with a call wait for the provider, while the others are answered at
        // once.
        QTRY_VERIFY(runner.answered());
        QCOMPARE(runner.lastCorrect(), correct);
        QCOMPARE(judgeCalls(), calls);
        QCOMPARE(field->fieldTone(), correct ? TypedAnswer::Right : TypedAnswer::Wrong);
        // One sound per answer, and its argument says whether the answer was right.
        QCOMPARE(sounds.size(), 1);
        QCOMPARE(sounds.first().first().toBool(), correct);
    }

    void theJudgeCanSayRight()
    {
        // Replaces the refusing responder from init(), so the local check says no and the judge
        // overrules it.
        m_provider.setResponder([](const ProviderRequest &) { return verdict(true); });
        ExerciseRunnerController runner;
        prepare(runner, {of(u"short"_s)});
        TypedAnswer *field = shownAs<TypedAnswer>(runner);
        field->setTyped(u"im Herbst 1989"_s);
        runner.submit();
        // submit() returns while the request is still under way: the runner is judging, and the
        // exercise is not yet answered.
        QVERIFY(runner.judging());
        QVERIFY(!runner.answered());
        // Busy: no second check, and nothing typed changes the answer being judged.
        runner.submit();
        field->setTyped(u"1990"_s);
        // The runner keeps the text that was sent, so the verdict belongs to the answer on show.
        QCOMPARE(field->typed(), u"im Herbst 1989"_s);
        QTRY_VERIFY(runner.answered());
        QVERIFY(!runner.judging());
        QVERIFY(runner.lastCorrect());
        // The second submit() above must not have started another request.
        QCOMPARE(judgeCalls(), 1);
        QCOMPARE(m_provider.requests().first().user(),
                 u"Frage: Wann fiel die Berliner Mauer? 1\nMusterlösung: 1989\n"
                 u"Antwort des Lernenden: im Herbst 1989"_s);
        QCOMPARE(verdicts(runner.results()), u"R"_s);
    }

    // A verdict that arrives after the learner left is dropped.
    void aLateVerdictIsDropped()
    {
        m_provider.setResponder([](const ProviderRequest &) {
            ScriptedProvider::Reply r = verdict(true);
            // The delay holds the verdict back for 400 ms, long enough for the learner to leave
            // first.
            r.delayMs = 400;
            return r;
        });
        ExerciseRunnerController runner;
        prepare(runner, list(u"mc short"_s));
        // One recorded answer is needed: without it requestLeave() closes the runner at once and
        // there is no question to confirm.
        answer(runner, true);
        runner.next();
        shownAs<TypedAnswer>(runner)->setTyped(u"neunzehnhundertneunundachtzig"_s);
        runner.submit();
        QVERIFY(runner.judging());
        runner.requestLeave();
        QVERIFY(runner.leaving());
        runner.leave();
        QVERIFY(runner.isClosed());
        // The request still reaches the provider although the runner is closed, so a verdict is
        // really on its way.
        QTRY_COMPARE_WITH_TIMEOUT(judgeCalls(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!runner.judging(), 5000);
        // Once judging has ended the reply has been dealt with. The judge said right, so a
        // recorded verdict would have made this RR.
        QCOMPARE(verdicts(runner.results()), u"R"_s);
        QCOMPARE(runner.sessionResult()->results.size(), 1);
        QVERIFY(!runner.sessionResult()->completed);
    }

    // Without a signed-in learner nobody is asked.
    void noJudgeWithoutLearner()
    {
        ExerciseRunnerController runner;
        // Only texts are handed over, not the parts giveParts() supplies, so the runner has no
        // learner to ask the judge for.
        runner.setTexts(state().texts());
        runner.setExercises({of(u"short"_s)});
        shownAs<TypedAnswer>(runner)->setTyped(u"1990"_s);
        runner.submit();
        // Not polled: without a request the local verdict stands and the exercise is answered
        // within submit().
        QVERIFY(runner.answered());
        QVERIFY(!runner.lastCorrect());
        QCOMPARE(judgeCalls(), 0);
    }

    void openQuestionNeedsTenCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("canSubmit");
        // The outer blanks are not counted: the typed text has 13 characters, but 9 remain, one
        // too few.
        QTest::newRow("9") << u"  123456789  "_s << false;
        QTest::newRow("10") << u"  1234567890  "_s << true;
        QTest::newRow("10 letters beyond one unit each") << u"𝔸𝔹ℂ𝔻𝔼𝔽𝔾ℍ𝕀𝕁"_s << true;
        // Letters are counted, not UTF-16 units: seven of these nine take two units and two take
        // one, 16 in all, and still the answer is refused.
        QTest::newRow("9 letters beyond one unit each") << u"𝔸𝔹ℂ𝔻𝔼𝔽𝔾ℍ𝕀"_s << false;
    }
    void openQuestionNeedsTenCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, canSubmit);
        ExerciseRunnerController runner;
        prepare(runner, {of(u"open"_s)});
        OpenAnswer *open = shownAs<OpenAnswer>(runner);
        open->setTyped(typed);
        QCOMPARE(runner.canSubmit(), canSubmit);
        runner.submit();
        // submit() on a text that is too short changes nothing. On a long enough one it counts as
        // answered, but the learner's own rating is still to come.
        QCOMPARE(runner.answered(), canSubmit);
        // Checked shows the model answer; nothing is recorded before the rating.
        QVERIFY(runner.results().isEmpty());
        QVERIFY(!runner.canContinue());
        // Once the text has been checked the button has to be gone. For a text that is too short
        // this line asks nothing.
        QVERIFY(!runner.showCheck() || !canSubmit);
        if (!canSubmit)
            return;
        // For an open question the explanation serves as the model answer.
        QCOMPARE(open->modelAnswer(), of(u"open"_s).explanation());
        // The rating is what records the result and lets the learner continue.
        open->rate(true);
        QVERIFY(runner.canContinue());
        QCOMPARE(open->fieldTone(), TypedAnswer::Right);
        QCOMPARE(verdicts(runner.results()), u"R"_s);
    }

    void leaving_data()
    {
        QTest::addColumn<int>("answersBefore");
        QTest::newRow("before the first answer") << 0;
        QTest::newRow("after an answer") << 1;
    }
    void leaving()
    {
        QFETCH(int, answersBefore);
        ExerciseRunnerController runner;
        prepare(runner, list(u"mc mc mc"_s));
        QSignalSpy closed(&runner, &ExerciseRunnerController::closed);
        for (int i = 0; i < answersBefore; ++i) {
            answer(runner, true);
            runner.next();
        }
        // Without an answer there is nothing to lose, so this closes the runner directly and
        // leaves no session result. After an answer it only raises the question, and stay() or
        // leave() decides.
        runner.requestLeave();
        if (answersBefore == 0) {
            QVERIFY(!runner.leaving());
            QCOMPARE(closed.size(), 1);
            QVERIFY(!runner.sessionResult().has_value());
            return;
        }
        QVERIFY(runner.leaving());
        QCOMPARE(closed.size(), 0);
        runner.stay();
        QVERIFY(!runner.leaving());
        QVERIFY(!runner.isClosed());
        runner.requestLeave();
        runner.leave();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!runner.sessionResult()->completed);
        // The answers given so far are kept in the result, which is marked as not completed.
        QCOMPARE(runner.sessionResult()->results.size(), answersBefore);
        // Nothing more happens on a closed runner.
        shownAs<ChoiceAnswer>(runner)->choose(1);
        runner.submit();
        QCOMPARE(runner.results().size(), answersBefore);
    }

    // Two match exercises of one identity, with 4 and with 3 pairs: each grid shows every one
    // of its own pairs exactly once, and pairs them right.
    void matchGridsOfOneIdentity()
    {
        // Both are made with the number 5 and share an id, although one has four pairs and the
        // other three.
        const Exercise four = of(u"match"_s, 5), three = of(u"match3"_s, 5);
        QCOMPARE(four.id(), three.id());
        ExerciseRunnerController runner;
        // The order four, three, four makes the pair count change in both directions, so a grid
        // carried over by id would show pairs that do not belong to it.
        prepare(runner, {four, three, four});
        for (const Exercise &e : {four, three, four}) {
            QStringList lefts, rights;
            for (const QString &option : e.options()) {
                // An option is one text with the two sides parted by a bar: the first section is
                // the left cell and the last one the right cell, both trimmed.
                lefts.append(option.section(u'|', 0, 0).trimmed());
                rights.append(option.section(u'|', -1).trimmed());
            }
            const MatchAnswer *grid = shownAs<MatchAnswer>(runner);
            QStringList shownLeft = grid->left(), shownRight = grid->right();
            // The grid may show its columns in any order, so both sides are sorted before they are
            // compared.
            std::sort(lefts.begin(), lefts.end());
            std::sort(rights.begin(), rights.end());
            std::sort(shownLeft.begin(), shownLeft.end());
            std::sort(shownRight.begin(), shownRight.end());
            QCOMPARE(shownLeft, lefts);
            QCOMPARE(shownRight, rights);
            for (int row = 0; row < grid->left().size(); ++row) {
                // leftPairs() leads from a row on screen to the index of its pair in the options,
                // so the left text of that option has to be the text of the row.
                const int pair = grid->leftPairs().at(row);
                const QString option = e.options().at(pair);
                QCOMPARE(grid->left().at(row), option.section(u'|', 0, 0).trimmed());
            }
            answer(runner, true);
            QVERIFY(runner.lastCorrect());
            runner.next();
        }
        QVERIFY(runner.isClosed());
    }

    void matching()
    {
        ExerciseRunnerController runner;
        prepare(runner, {of(u"match"_s)});
        QSignalSpy sounds(&runner, &ExerciseRunnerController::soundPlayed);
        // No check button: the last pair answers a match.
        QVERIFY(!runner.showCheck());
        MatchAnswer *grid = shownAs<MatchAnswer>(runner);
        // The test thinks in pairs, the grid in rows. The place of the pair in leftPairs() is its
        // row, and rightRowOf() does the same for the right column.
        const auto leftState = [&](int pair) {
            return grid->leftStates().at(grid->leftPairs().indexOf(pair));
        };
        const auto rightState = [&](int pair) {
            return grid->rightStates().at(rightRowOf(runner, pair));
        };
        grid->tap(2, false); // a right cell first: nothing
        QCOMPARE(rightState(2), MatchAnswer::Idle);
        // tap() takes the number of a pair and whether the left cell is meant. A left cell is
        // chosen first, and the next right cell is compared with it.
        grid->tap(0, true);
        QCOMPARE(leftState(0), MatchAnswer::Chosen);
        // A wrong pairing counts a mistake, marks the right cell and releases the left one, which
        // has to be chosen again.
        grid->tap(3, false);
        QCOMPARE(rightState(3), MatchAnswer::Wrong);
        QCOMPARE(leftState(0), MatchAnswer::Idle);
        QCOMPARE(grid->mistakes(), 1);
        // Choosing a left cell again clears the mark left by the wrong pairing.
        grid->tap(0, true);
        QCOMPARE(rightState(3), MatchAnswer::Idle);
        grid->tap(0, false);
        QCOMPARE(leftState(0), MatchAnswer::Matched);
        QCOMPARE(rightState(0), MatchAnswer::Matched);
        grid->tap(0, true); // matched cells take no taps
        QCOMPARE(leftState(0), MatchAnswer::Matched);
        // Pairs 1 to 3 complete the grid. The last tap answers the exercise by itself, without
        // submit().
        for (int pair = 1; pair < 4; ++pair) {
            QVERIFY(!runner.canSubmit());
            grid->tap(pair, true);
            grid->tap(pair, false);
        }
        QVERIFY(runner.answered());
        // All pairs are matched in the end, but the single mistake makes the exercise wrong.
        QVERIFY(!runner.lastCorrect());
        QCOMPARE(verdicts(runner.results()), u"W"_s);
        QCOMPARE(sounds.size(), 0);
        QCOMPARE(runner.solutionText(), QString());
    }

    void sentences()
    {
        ExerciseRunnerController runner;
        prepare(runner, {of(u"sentence"_s)});
        QVERIFY(!runner.canSubmit());
        SentenceAnswer *sentence = shownAs<SentenceAnswer>(runner);
        // pick() takes the place of a chip in the options, here 0 sich, 1 Zelle, 2 die, 3 teilt.
        sentence->pick(2); // die
        sentence->pick(3); // teilt
        sentence->pick(3); // already in the sentence
        QCOMPARE(sentence->picked()->count(), 2);
        QCOMPARE(sentence->chipsPicked(), (QList<bool>{false, false, true, true}));
        // unpick() takes the place within the sentence: 1 is "teilt", which goes back to the bank.
        // The number keys count only the chips left there, sich, Zelle, teilt, so 2 is Zelle, then
        // 2 is teilt, and 1 is sich.
        sentence->unpick(1);
        runner.pressNumber(2); // the second chip left in the bank: Zelle
        runner.pressNumber(2); // then: teilt
        runner.pressNumber(1); // then: sich
        QCOMPARE(sentence->picked()->get(1).value(u"text"_s).toString(), u"Zelle"_s);
        runner.pressEnter();
        QVERIFY(runner.answered());
        QVERIFY(runner.lastCorrect());
        // The exercise is answered, so the sentence stays fixed and still has its four chips.
        sentence->unpick(0);
        QCOMPARE(sentence->picked()->count(), 4);
        QVERIFY(!sentence->rightToLeft());

        // An Arabic sentence runs right to left, in any interface.
        ExerciseRunnerController arabic;
        // The interface is still German, so the direction can come only from the sentence itself.
        prepare(arabic, {Exercise::build(kSource, ExerciseType::sentence, u"Bilde den Satz"_s,
                                         u"أنا أحب القهوة"_s,
                                         {.options = {u"القهوة"_s, u"أنا"_s, u"أحب"_s}})});
        QVERIFY(shownAs<SentenceAnswer>(arabic)->rightToLeft());
    }

    void cards()
    {
        ExerciseRunnerController runner;
        prepare(runner, list(u"card teach mc"_s));
        QSignalSpy sounds(&runner, &ExerciseRunnerController::soundPlayed);
        CardAnswer *card = shownAs<CardAnswer>(runner);
        QVERIFY(!card->teaching());
        QVERIFY(!runner.showCheck());
        // The hint would give the answer away in front, so the runner shows none and the card
        // carries it on its back.
        QCOMPARE(runner.hint(), QString());
        QCOMPARE(card->backHint(), u"feminin"_s);
        runner.pressEnter(); // turns the card
        QVERIFY(card->revealed());
        QVERIFY(!runner.answered());
        QVERIFY(!runner.showFeedback());
        // Rating, not turning, answers the card. The first rating stands, as the two R at the end
        // show.
        card->selfRate(true);
        card->selfRate(false); // once answered, a second rating is ignored
        QVERIFY(runner.canContinue());
        QVERIFY(!runner.showFeedback());
        // Enter depends on the phase: it turned the card before, and now that the card is rated it
        // moves on.
        runner.pressEnter();
        QVERIFY(shownAs<CardAnswer>(runner)->teaching());
        // On a teaching card one Enter is enough: it is recorded as known and the runner goes on
        // to index 2.
        runner.pressEnter();
        QCOMPARE(runner.index(), 2);
        QCOMPARE(verdicts(runner.results()), u"RR"_s);
        // A sound for the card, none for the teaching card.
        QCOMPARE(sounds.size(), 1);
    }

    void pronouncedRightMovesOnAfterAMoment()
    {
        ExerciseRunnerController runner;
        prepare(runner, list(u"card mc"_s));
        CardAnswer *card = shownAs<CardAnswer>(runner);
        // Saying the word correctly rates the card as right and turns it at once; moving on waits
        // for the delay.
        card->pronouncedCorrectly();
        QVERIFY(runner.answered());
        QVERIFY(card->revealed());
        QCOMPARE(verdicts(runner.results()), u"R"_s);
        QCOMPARE(runner.index(), 0);
        // Half the delay is a moment at which the runner must not have moved yet. The polled check
        // after it then waits for the rest.
        QTest::qWait(CardAnswer::kPronouncedDelayMs / 2);
        QCOMPARE(runner.index(), 0);
        QTRY_COMPARE(runner.index(), 1);
        QVERIFY(!runner.answered());
    }

    void keyboard()
    {
        ExerciseRunnerController runner;
        prepare(runner, list(u"mc picture mc"_s));
        runner.pressEnter(); // nothing chosen: nothing happens
        QVERIFY(!runner.answered());
        runner.pressNumber(9); // no ninth option
        QCOMPARE(shownAs<ChoiceAnswer>(runner)->selected(), -1);
        // Keys count from 1 and options from 0, so key 2 selects index 1.
        runner.pressNumber(2);
        QCOMPARE(shownAs<ChoiceAnswer>(runner)->selected(), 1);
        // Enter checks an open choice, and once that is answered the next Enter moves on.
        runner.pressEnter();
        QVERIFY(runner.lastCorrect());
        runner.pressNumber(1); // answered: the choice stays
        QCOMPARE(shownAs<ChoiceAnswer>(runner)->selected(), 1);
        runner.pressEnter();
        QCOMPARE(runner.index(), 1);
        // The same keys work for a picture exercise, which uses ChoiceAnswer too.
        runner.pressNumber(2);
        runner.pressEnter();
        QVERIFY(runner.lastCorrect());
        QCOMPARE(shownAs<ChoiceAnswer>(runner)->optionStates().at(1), ChoiceAnswer::Correct);
    }

    // The session around the runner, booked in the stored profile.

    void aSessionIsBookedAndOffersAnotherRound()
    {
        // Other tests book answers for the same learner, so only the difference can be checked.
        const int before = answeredTotal(stored());
        const QList<Exercise> exercises = list(u"mc sentence mc"_s);
        PracticeSession session;
        giveParts(session, state());
        // The spies come before start(), which opens the first runner before it returns.
        QSignalSpy runners(&session, &PracticeSession::runnerOpened);
        QSignalSpy completes(&session, &PracticeSession::completeOpened);
        QSignalSpy finished(&session, &PracticeSession::finished);
        session.start(maps(exercises), u"lektion:zellen"_s, u"Zellen"_s);
        QCOMPARE(runners.size(), 1);
        ExerciseRunnerController *runner = session.runner();
        QCOMPARE(runner->title(), u"Zellen"_s);
        QCOMPARE(runner->source(), u"lektion:zellen"_s);
        QCOMPARE(runner->queue(), exercises);
        // Three exercises give four answers: the second is wrong and comes back as the fourth,
        // this time right.
        for (const QChar a : u"RWRR"_s) {
            answer(*runner, a == u'R');
            runner->next();
        }
        QVERIFY(runner->isClosed());
        // Polled, as the page opens only after the session has dealt with the result.
        QTRY_COMPARE(completes.size(), 1);
        SessionCompleteController *complete = session.complete();
        QCOMPARE(complete->outcome().result.results.size(), 4);
        QCOMPARE(complete->score(), u"3 / 4"_s);
        // A lower bound, because reaching the goal can add a bonus that depends on the earlier
        // tests.
        QVERIFY(complete->xpGained() >= 32); // 3 right, 1 wrong, and the goal's bonus if reached
        // Booked in memory and in the stored profile: the answers and the card of the wrong one.
        const UserProfile saved = stored();
        QCOMPARE(answeredTotal(saved), before + 4);
        // The card is filed under the id of the exercise answered wrong, here the sentence.
        QVERIFY(saved.progress().value(u"srs"_s).toObject().contains(exercises.at(1).id()));

        // "Nochmal": the same list, in its first option order, though the retry round shuffled.
        session.completeClosed(true);
        QTRY_COMPARE(runners.size(), 2);
        ExerciseRunnerController *again = session.runner();
        QVERIFY(again != runner);
        QCOMPARE(again->queue(), exercises);
        // All three are right, so there is no retry round and three calls to next() close the
        // runner.
        for (int i = 0; i < exercises.size(); ++i) {
            answer(*again, true);
            again->next();
        }
        QTRY_COMPARE(completes.size(), 2);
        // Four answers from the first round and three from this one, 4 + 3 = 7.
        QCOMPARE(answeredTotal(stored()), before + 7);
        session.completeClosed(false);
        QTRY_COMPARE(finished.size(), 1);
        const QVariantMap outcome = finished.first().first().toMap();
        QCOMPARE(outcome.value(u"xpGained"_s).toInt(), session.result()->xpGained);
        const QVariantMap result = outcome.value(u"result"_s).toMap();
        // The outcome covers the last round alone, so it has 3 results and not the 7 booked
        // altogether.
        QCOMPARE(result.value(u"correctCount"_s).toInt(), 3);
        QVERIFY(result.value(u"completed"_s).toBool());
        QCOMPARE(result.value(u"results"_s).toList().size(), 3);
        // The exercise travels as a plain map, so it is compared in that form with the first one
        // of the original list.
        QCOMPARE(result.value(u"results"_s).toList().first().toMap().value(u"exercise"_s),
                 exercises.first().toJson().toVariantMap());
        QVERIFY(!session.running());
    }

    void sessionsThatEndWithoutThePage_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("booked");
        QTest::newRow("left before the first answer: nothing booked") << 0 << 0;
        QTest::newRow("left after two answers: booked, no page") << 2 << 2;
    }
    void sessionsThatEndWithoutThePage()
    {
        QFETCH(int, answers);
        QFETCH(int, booked);
        const int before = answeredTotal(stored());
        PracticeSession session;
        giveParts(session, state());
        QSignalSpy completes(&session, &PracticeSession::completeOpened);
        QSignalSpy finished(&session, &PracticeSession::finished);
        session.start(maps(list(u"mc mc mc"_s)), u"wiederholung"_s, u"Wiederholen"_s);
        ExerciseRunnerController *runner = session.runner();
        for (int i = 0; i < answers; ++i) {
            answer(*runner, true);
            runner->next();
        }
        // With no answers this already closes the runner and leave() must not end the session a
        // second time. With two answers it only asks, and leave() confirms.
        runner->requestLeave();
        runner->leave();
        QTRY_COMPARE(finished.size(), 1);
        // The outcome is null in both rows, even though the two answers of the second row are
        // booked.
        QVERIFY(finished.first().first().isNull());
        QCOMPARE(completes.size(), 0);
        QCOMPARE(answeredTotal(stored()), before + booked);
        // The profile in memory has to agree with the stored one.
        QCOMPARE(answeredTotal(*state().learner()->profile()), before + booked);
    }

    void anEmptyListFinishesAtOnce()
    {
        PracticeSession session;
        giveParts(session, state());
        QSignalSpy runners(&session, &PracticeSession::runnerOpened);
        QSignalSpy finished(&session, &PracticeSession::finished);
        // Maps that are no exercise are left out: here all of them.
        session.start(QVariantList{42, QVariantMap{{u"options"_s, QVariantList{1, 2}}}}, u"x"_s,
                      QString());
        // Not polled: with no exercise left the session finishes within start(), without opening a
        // runner.
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished.first().first().isNull());
        QCOMPARE(runners.size(), 0);
    }

    // A page that cannot be shown (no navigation) ends the round as left at once.
    void noPageEndsTheRound()
    {
        PracticeSession session;
        giveParts(session, state());
        QSignalSpy finished(&session, &PracticeSession::finished);
        // Stands in for the page opener and reports a null page from inside the signal, while
        // start() is still running. The session has to cope with that and finish with a null
        // outcome.
        connect(&session, &PracticeSession::runnerOpened, &session,
                [&session](ExerciseRunnerController *runner) { session.shown(runner, nullptr); });
        session.start(maps(list(u"mc"_s)), u"x"_s, QString());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().first().isNull());
    }
};

QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
