/*
 * Drives the answer objects of the exercise page by hand and reads their state back after each
 * step, then lets ExerciseRunnerController drive them with a scripted judge. An answer starts from
 * a sample Exercise, takes input until canSubmit() holds, and is fixed by settle(); where no
 * runner is present, the test makes the setJudging() and settle() calls itself, so their order
 * matters. Answers report outwards through signals that the tests count with spies: changed,
 * decided with the verdict and whether a sound goes with it, and moveOnRequested. Shuffles draw on
 * one generator that is seeded again before each test.
 */
#include "answer_judge.h"
#include "card_answer.h"
#include "choice_answer.h"
#include "exercise_runner_controller.h"
#include "match_answer.h"
#include "open_answer.h"
#include "practice_samples.h"
#include "sentence_answer.h"
#include "texts.h"
#include "typed_answer.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace PracticeSamples;

namespace {

// The judge's stand-in: says what it is told after a moment, and keeps what it was asked.
class StandInJudge : public AnswerJudge
{
public:
    bool available = true;
    bool verdict = true;
    int delayMs = 20;
    QStringList asked;

    bool canJudge() const override { return available; }
    // The parameters are taken by value, so the coroutine keeps its own copies while it is
    // suspended. A QCoro task starts running at once, so the lines up to the wait are done before
    // the caller gets the task back.
    QCoro::Task<bool> judge(Exercise exercise, QString given) override
    {
        asked.append(exercise.prompt() + u" → "_s + given);
        // Copied before suspending: after the wait just this local is used, and no member of the
        // judge is touched again.
        const bool said = verdict;
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return said;
    }
};

} // namespace

// Each answer object on its own, without a runner or a backend, and the runner with the
// judge's stand-in.
class TestAnswers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so shuffles start from the
    // same seed whichever tests ran earlier.
    void init() { ExerciseRunnerController::seedRandom(11); }

    // Every exercise type gets its answer family, which picks the page's area.
    void kindsByType_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Answer::Kind>("kind");
        using K = Answer::Kind;
        QTest::newRow("choice") << u"mc"_s << K::Choice;
        QTest::newRow("listening") << u"listen"_s << K::Choice;
        QTest::newRow("pictures") << u"picture"_s << K::Picture;
        QTest::newRow("gap") << u"gap"_s << K::Typed;
        QTest::newRow("translation") << u"translate"_s << K::Typed;
        QTest::newRow("short answer") << u"short"_s << K::Typed;
        QTest::newRow("free text") << u"free"_s << K::Typed;
        QTest::newRow("open question") << u"open"_s << K::OpenQuestion;
        QTest::newRow("sentence") << u"sentence"_s << K::Sentence;
        QTest::newRow("match") << u"match"_s << K::Match;
        QTest::newRow("flashcard") << u"card"_s << K::Card;
        QTest::newRow("teaching card") << u"teach"_s << K::Card;
    }
    void kindsByType()
    {
        QFETCH(QString, code);
        QFETCH(Answer::Kind, kind);
        ExerciseRunnerController runner;
        runner.setExercises({of(code)});
        // Must come before the lines that dereference answer(): a failed QVERIFY leaves the
        // function, so a null pointer ends in a failed test instead of a crash.
        QVERIFY(runner.answer());
        QCOMPARE(runner.answerKind(), kind);
        QCOMPARE(runner.answer()->kind(), kind);
        QCOMPARE(runner.answer()->exercise(), of(code));
    }

    // Choices are told by their comparison form, pictures by their exact address.
    void choiceStates_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QList<int>>("states");
        using C = ChoiceAnswer;
        // The options are B.png, b.png and c.png, with b.png as the solution. As texts, options 0
        // and 1 compare equal, so choosing 2 marks both as Correct and itself as Wrong.
        QTest::newRow("a wrong choice: every right one shows")
            << false << 2 << QList<int>{C::Correct, C::Correct, C::Wrong};
        QTest::newRow("another spelling of the right text is right")
            << false << 0 << QList<int>{C::Correct, C::Correct, C::Idle};
        QTest::newRow("the right picture") << true << 1 << QList<int>{C::Idle, C::Correct, C::Idle};
        // As addresses, B.png and b.png differ: choosing 0 is Wrong, and the solution at 1 is
        // shown as Correct.
        QTest::newRow("a picture at another spelling of the address is wrong")
            << true << 0 << QList<int>{C::Wrong, C::Correct, C::Idle};
    }
    void choiceStates()
    {
        QFETCH(bool, pictures);
        QFETCH(int, chosen);
        QFETCH(QList<int>, states);
        const Exercise e = Exercise::build(
            kSource, pictures ? ExerciseType::picture : ExerciseType::multipleChoice, u"Welche?"_s,
            u"file:///b.png"_s,
            {.options = {u"file:///B.png"_s, u"file:///b.png"_s, u"file:///c.png"_s}});
        std::unique_ptr<ChoiceAnswer> answer(pictures ? new PictureAnswer(e) : new ChoiceAnswer(e));
        QCOMPARE(answer->kind(), pictures ? Answer::Kind::Picture : Answer::Kind::Choice);
        QVERIFY(!answer->canSubmit());
        answer->choose(7); // no such option
        QCOMPARE(answer->selected(), -1);
        answer->choose(chosen);
        QVERIFY(answer->canSubmit());
        QCOMPARE(answer->optionStates().at(chosen), ChoiceAnswer::Selected);
        QCOMPARE(answer->given(), e.options().at(chosen));
        answer->settle(states.at(chosen) == ChoiceAnswer::Correct);
        QCOMPARE(answer->optionStateValues(), states);
        // Checked: the choice stays.
        answer->choose(chosen == 1 ? 2 : 1);
        QCOMPARE(answer->selected(), chosen);
        QCOMPARE(answer->showsSolution(), !pictures);
    }

    void nothingIsChosenWhileJudgedOrClosed()
    {
        ChoiceAnswer answer(of(u"mc"_s));
        answer.setJudging(true);
        answer.choose(1);
        QCOMPARE(answer.selected(), -1);
        answer.setJudging(false);
        answer.choose(1);
        QCOMPARE(answer.selected(), 1);
        // Without this, option 1 would still be selected, and the last check could not tell a
        // refused choice from an accepted one.
        answer.reset();
        QVERIFY(!answer.canSubmit());
        answer.close();
        answer.choose(1);
        QCOMPARE(answer.selected(), -1);
    }

    void picturesAreNamedForScreenReaders()
    {
        Texts texts(nullptr);
        texts.setLanguage(u"de"_s);
        PictureAnswer answer(of(u"picture"_s));
        answer.setTexts(&texts);
        QCOMPARE(answer.optionNames(), (QStringList{u"Bild wählen 1"_s, u"Bild wählen 2"_s,
                                                    u"Bild wählen 3"_s, u"Bild wählen 4"_s}));
    }

    void typedStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("judged");
        QTest::addColumn<bool>("verdict");
        QTest::addColumn<bool>("retried");
        QTest::addColumn<bool>("multiLine");
        // The style is carried as an int and cast back in the test. Of the three styles,
        // JudgedLine alone asks the judge, and FreeText alone has several lines, shows no verdict
        // and is not retried.
        QTest::newRow("a gap") << int(TypedAnswer::Style::Line) << false << true << true << false;
        QTest::newRow("a short answer")
            << int(TypedAnswer::Style::JudgedLine) << true << true << true << false;
        QTest::newRow("a free text")
            << int(TypedAnswer::Style::FreeText) << false << false << false << true;
    }
    void typedStyles()
    {
        QFETCH(int, style);
        QFETCH(bool, judged);
        QFETCH(bool, verdict);
        QFETCH(bool, retried);
        QFETCH(bool, multiLine);
        TypedAnswer answer(of(u"gap"_s), TypedAnswer::Style(style));
        QCOMPARE(answer.asksJudge(), judged);
        QCOMPARE(answer.showsVerdict(), verdict);
        QCOMPARE(answer.retriedWhenWrong(), retried);
        QCOMPARE(answer.multiLine(), multiLine);
    }

    // Blank is nothing to check; the text is fixed while judged and once checked.
    void typing()
    {
        TypedAnswer answer(of(u"short"_s), TypedAnswer::Style::JudgedLine);
        // The signal is expected when canSubmit() flips, not on each keystroke: blank text leaves
        // the count at 0, the first real text makes it 1, and a longer text keeps it at 1.
        QSignalSpy changed(&answer, &Answer::changed);
        answer.setTyped(u"  \t"_s);
        QVERIFY(!answer.canSubmit());
        QCOMPARE(changed.size(), 0);
        answer.setTyped(u"1989"_s);
        QVERIFY(answer.canSubmit());
        QCOMPARE(changed.size(), 1);
        answer.setTyped(u"19899"_s); // still checkable: nothing for the footer
        QCOMPARE(changed.size(), 1);
        QCOMPARE(answer.fieldTone(), TypedAnswer::Plain);
        answer.reset();
        QCOMPARE(answer.given(), QString());
        answer.setTyped(u"19899"_s);
        answer.setJudging(true);
        answer.setTyped(u"1990"_s);
        QCOMPARE(answer.given(), u"19899"_s);
        answer.setJudging(false);
        answer.settle(false);
        answer.setTyped(u"1990"_s);
        QCOMPARE(answer.given(), u"19899"_s);
        QCOMPARE(answer.fieldTone(), TypedAnswer::Wrong);
    }

    // The rating is the verdict, and only after the check.
    void openQuestions()
    {
        OpenAnswer answer(of(u"open"_s));
        QSignalSpy decided(&answer, &Answer::decided);
        QVERIFY(!answer.settledByCheck());
        // Eight characters are refused here and the thirteen below are accepted, so being
        // non-blank is not enough for an open answer.
        answer.setTyped(u"Für ATP."_s);
        QVERIFY(!answer.canSubmit());
        answer.setTyped(u"Für Bewegung."_s);
        QVERIFY(answer.canSubmit());
        answer.rate(true); // not checked yet
        QCOMPARE(decided.size(), 0);
        // Being checked and being rated are two steps here: markChecked() makes the answer
        // answered and allows rating, while the verdict is still open.
        answer.markChecked();
        QVERIFY(answer.answered());
        QVERIFY(!answer.rated());
        answer.rate(false);
        QCOMPARE(decided.size(), 1);
        QCOMPARE(decided.first(), (QVariantList{false, true}));
        answer.settle(false);
        QVERIFY(answer.rated());
        // Rated shows the field framed as done, whatever the rating.
        QCOMPARE(answer.fieldTone(), TypedAnswer::Right);
        answer.rate(true);
        QCOMPARE(decided.size(), 1);
    }

    // Three kinds of number are in play: pick() takes a chip's index, takeNumber() counts from 1
    // among the chips still unpicked, and unpick() takes a position in the sentence built so far.
    void buildingASentence()
    {
        SentenceAnswer answer(of(u"sentence"_s)); // sich, Zelle, die, teilt
        answer.takeNumber(3);                     // die
        answer.pick(0);                           // sich
        answer.pick(0);                           // already in the sentence
        QCOMPARE(answer.given(), u"die sich"_s);
        QCOMPARE(answer.chipsPicked(), (QList<bool>{true, false, true, false}));
        // Position 1 is sich. Left over are then sich, Zelle and teilt, so number 1 brings sich
        // back and the sentence ends as before.
        answer.unpick(1);
        answer.takeNumber(1); // the first chip left: sich
        answer.takeNumber(5); // no fifth chip left
        QCOMPARE(answer.given(), u"die sich"_s);
        QCOMPARE(answer.picked()->count(), 2);
        QCOMPARE(answer.picked()->get(0).value(u"option"_s).toInt(), 2);
        answer.reset();
        QVERIFY(!answer.canSubmit());
        QCOMPARE(answer.picked()->count(), 0);
    }

    void matchingSettlesWithTheLastPair_data()
    {
        QTest::addColumn<bool>("mistake");
        QTest::newRow("no pairing wrong") << false;
        QTest::newRow("one pairing wrong") << true;
    }
    // tap() takes a pair's number and a flag for the column, not the row on screen. The columns
    // are shuffled, yet the same number in both columns is a match.
    void matchingSettlesWithTheLastPair()
    {
        QFETCH(bool, mistake);
        AnswerContext context;
        MatchAnswer answer(of(u"match"_s), context);
        QSignalSpy decided(&answer, &Answer::decided);
        if (mistake) {
            answer.tap(1, true);
            answer.tap(2, false);
        }
        for (int pair = 0; pair < 4; ++pair) {
            // Checked before each pair, so neither the mistake nor the first three pairs may
            // report a verdict early.
            QCOMPARE(decided.size(), 0);
            answer.tap(pair, true);
            answer.tap(pair, false);
        }
        QCOMPARE(decided.size(), 1);
        // Right only without a wrong pairing; no sound.
        QCOMPARE(decided.first(), (QVariantList{!mistake, false}));
        QVERIFY(answer.canSubmit());
        QCOMPARE(answer.given().isEmpty(), mistake);
        QCOMPARE(answer.leftStates(), QList<MatchAnswer::CellState>(4, MatchAnswer::Matched));
        answer.reset();
        QVERIFY(!answer.canSubmit());
        QCOMPARE(answer.mistakes(), 0);
        QCOMPARE(answer.rightStates(), QList<MatchAnswer::CellState>(4, MatchAnswer::Idle));
    }

    // One identity and number of pairs keeps its columns' order for the session; another
    // number of pairs gets its own.
    void columnOrdersAreKeptInTheContext()
    {
        AnswerContext context;
        const Exercise four = of(u"match"_s, 5), three = of(u"match3"_s, 5);
        const MatchAnswer first(four, context);
        // Moves the generator to another seed, so equal columns afterwards point to the kept order
        // and not to a repeated shuffle.
        for (int i = 0; i < 5; ++i)
            ExerciseRunnerController::seedRandom(100 + i);
        const MatchAnswer again(four, context);
        const MatchAnswer fewer(three, context);
        QCOMPARE(again.leftPairs(), first.leftPairs());
        QCOMPARE(again.rightPairs(), first.rightPairs());
        QCOMPARE(fewer.leftPairs().size(), 3);
        QList<int> sorted = fewer.rightPairs();
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 2}));
        // Two pair counts times two columns make four stored orders; the second answer with four
        // pairs adds none.
        QCOMPARE(context.columnOrders.size(), 4);
    }

    void cards()
    {
        CardAnswer card(of(u"card"_s));
        QSignalSpy decided(&card, &Answer::decided);
        QSignalSpy moveOn(&card, &Answer::moveOnRequested);
        QVERIFY(!card.canSubmit());
        // takeEnter() returns true when the card uses the key itself, here to turn over, and false
        // when the key is left to the runner.
        QVERIFY(card.takeEnter(false)); // turns it
        QVERIFY(card.revealed());
        QVERIFY(card.canSubmit());
        card.understood(); // only for a teaching card
        QCOMPARE(decided.size(), 0);
        card.selfRate(false);
        QCOMPARE(decided.first(), (QVariantList{false, true}));
        card.settle(false);
        QVERIFY(!card.takeEnter(true)); // the runner goes on
        QCOMPARE(moveOn.size(), 0);

        // A teaching card has nothing to get wrong: a single Enter decides it as right, without a
        // sound, and asks to move on in the same step.
        CardAnswer teaching(of(u"teach"_s));
        QSignalSpy taught(&teaching, &Answer::decided);
        QSignalSpy on(&teaching, &Answer::moveOnRequested);
        QVERIFY(teaching.teaching());
        QVERIFY(teaching.largePrompt());
        QVERIFY(teaching.takeEnter(false));
        QCOMPARE(taught.first(), (QVariantList{true, false}));
        QCOMPARE(on.size(), 1);
    }

    void aPronouncedCardAsksToGoOnAfterAMoment()
    {
        CardAnswer card(of(u"card"_s));
        QSignalSpy decided(&card, &Answer::decided);
        QSignalSpy moveOn(&card, &Answer::moveOnRequested);
        card.pronouncedCorrectly();
        QVERIFY(card.revealed());
        QCOMPARE(decided.first(), (QVariantList{true, false}));
        card.settle(true);
        // Right after settling nothing may have been requested yet; the next check then runs the
        // event loop until the delayed request comes or its timeout ends.
        QCOMPARE(moveOn.size(), 0);
        QTRY_COMPARE(moveOn.size(), 1);
    }

    // The runner with the judge's stand-in: a refused short answer or translation is judged,
    // a gap is not, and without anyone to ask the refusal stands at once.
    void theRunnersJudge_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("verdict");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<int>("asked");
        QTest::newRow("judged right") << u"short"_s << true << true << true << 1;
        QTest::newRow("judged wrong") << u"translate"_s << true << false << false << 1;
        QTest::newRow("nobody to ask") << u"short"_s << false << true << false << 0;
        QTest::newRow("a gap is not judged") << u"gap"_s << true << true << false << 0;
    }
    void theRunnersJudge()
    {
        QFETCH(QString, code);
        QFETCH(bool, available);
        QFETCH(bool, verdict);
        QFETCH(bool, correct);
        QFETCH(int, asked);
        // Declared before the runner, which is given a pointer to it, so it is destroyed after the
        // runner.
        StandInJudge judge;
        judge.available = available;
        judge.verdict = verdict;
        ExerciseRunnerController runner;
        runner.setJudge(&judge);
        runner.setExercises({of(code)});
        runner.answerAs<TypedAnswer>()->setTyped(u"etwas ganz anderes"_s);
        runner.submit();
        // submit() returns while the judge is still waiting, so judging is visible here; without a
        // judge to ask, the refusal already stands.
        QCOMPARE(runner.judging(), asked > 0);
        QTRY_VERIFY(runner.answered());
        QVERIFY(!runner.judging());
        QCOMPARE(runner.lastCorrect(), correct);
        QCOMPARE(judge.asked.size(), asked);
        if (asked)
            QCOMPARE(judge.asked.first(), of(code).prompt() + u" → etwas ganz anderes"_s);
        QCOMPARE(runner.results().size(), 1);
    }

    // A verdict for an answer no longer shown is dropped.
    void aVerdictForAnotherExerciseIsDropped()
    {
        StandInJudge judge;
        judge.delayMs = 200;
        ExerciseRunnerController runner;
        runner.setJudge(&judge);
        runner.setExercises(list(u"short mc"_s));
        runner.answerAs<TypedAnswer>()->setTyped(u"1990"_s);
        runner.submit();
        QVERIFY(runner.judging());
        // Replacing the list ends the judging state at once, although the judge's coroutine is
        // still waiting.
        runner.setExercises(list(u"mc"_s));
        QVERIFY(!runner.judging());
        // Waits past the 200 ms delay, so the late verdict has come in before the checks; it must
        // neither answer the new exercise nor add a result.
        QTest::qWait(300);
        QVERIFY(!runner.answered());
        QVERIFY(runner.results().isEmpty());
    }
};

QTEST_MAIN(TestAnswers)
#include "tst_answers.moc"
