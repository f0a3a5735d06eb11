/*
 * Runs a practice session: a queue of exercises, one Answer object for the exercise shown, and a
 * list of results. A verdict comes either from submitAsync(), which may ask a judge, or from the
 * answer's own decided signal; both end in settle(), which books it. next() walks the queue,
 * appends at most one retry round of missed exercises, and then closes the session. Once m_closed
 * is set, late verdicts and key presses are ignored until restart() clears it.
 */
#include "exercise_runner_controller.h"

#include "answer_kinds.h"
#include "feedback_sounds.h"
#include "runner_random.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The same exercise with its options in a fresh order: a copy of the stored form keeps the id.
Exercise withShuffledOptions(const Exercise &exercise)
{
    QStringList options = exercise.options();
    const QStringList before = options;
    // When all options read the same, no order can differ, so one shuffle is enough.
    const bool distinct = QSet<QString>(options.begin(), options.end()).size() > 1;
    // A few tries at an order that differs, so the learner does not meet the same layout.
    for (int attempt = 0; attempt < 8; ++attempt) {
        RunnerRandom::shuffle(options);
        if (!distinct || options != before)
            break;
    }
    QJsonObject json = exercise.toJson();
    json.insert(u"options"_s, QJsonArray::fromStringList(options));
    return Exercise::fromJson(json);
}

} // namespace

ExerciseRunnerController::ExerciseRunnerController(QObject *parent) : PageController(parent) {}

ExerciseRunnerController::~ExerciseRunnerController() = default;

void ExerciseRunnerController::seedRandom(quint32 seed)
{
    RunnerRandom::seed(seed);
}

void ExerciseRunnerController::setLearner(LearnerState *learner)
{
    // The default judge keeps its own pointer and can judge only with both a learner and an AI, so
    // it is updated along with the controller's.
    m_defaultJudge.setLearner(learner);
    setPart(this, m_learner, learner, &ExerciseRunnerController::learnerChanged);
}

void ExerciseRunnerController::setJudgeAi(JudgeAi *judgeAi)
{
    m_defaultJudge.setJudgeAi(judgeAi);
    setPart(this, m_judgeAi, judgeAi, &ExerciseRunnerController::judgeAiChanged);
}

void ExerciseRunnerController::setJudge(AnswerJudge *judge)
{
    // Null puts the default judge back.
    m_judge = judge ? judge : &m_defaultJudge;
}

void ExerciseRunnerController::setExercises(const QList<Exercise> &exercises)
{
    m_exercises = exercises;
    emit exercisesChanged();
    restart();
}

QVariantList ExerciseRunnerController::exerciseMaps() const
{
    QVariantList maps;
    for (const Exercise &e : m_exercises)
        maps.append(e.toJson().toVariantMap());
    return maps;
}

QList<Exercise> ExerciseRunnerController::readExercises(const QVariantList &maps)
{
    QList<Exercise> exercises;
    for (QVariant map : maps) {
        // Values coming from QML may arrive wrapped in a QJSValue; they are unwrapped first, or
        // the type check below would drop them.
        if (map.metaType() == QMetaType::fromType<QJSValue>())
            map = map.value<QJSValue>().toVariant();
        if (map.typeId() != QMetaType::QVariantMap)
            continue;
        try {
            exercises.append(Exercise::fromJson(QJsonObject::fromVariantMap(map.toMap())));
        } catch (const DataFormatError &) {
            // A map that is no exercise (a list of numbers for options) is left out, as the
            // deck leaves out an unreadable card; the others are practised.
        }
    }
    return exercises;
}

void ExerciseRunnerController::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void ExerciseRunnerController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void ExerciseRunnerController::restart()
{
    // The queue is a copy because next() appends the retry round to it, while m_exercises keeps
    // the original list for another restart.
    m_queue = m_exercises;
    m_index = 0;
    m_results.clear();
    m_toRetry.clear();
    m_retried = false;
    // Column orders are remembered within one session only, so a restarted match may be laid out
    // anew.
    m_context = {};
    m_closed = false;
    m_sessionResult.reset();
    if (m_leaving) {
        m_leaving = false;
        emit leavingChanged();
    }
    showPosition();
}

const Exercise *ExerciseRunnerController::current() const
{
    return m_index >= 0 && m_index < m_queue.size() ? &m_queue.at(m_index) : nullptr;
}

void ExerciseRunnerController::showPosition()
{
    ++m_shown;
    // The area of the last exercise may read its answer until the page has let it go, which
    // it does once it shows the next one: an answer is kept one exercise longer.
    if (m_retired)
        m_retired->deleteLater();
    m_retired = m_answer;
    // Cuts every connection from the old answer to the runner, so a signal it still sends, such as
    // from a card's delayed timer, cannot act on the next exercise. The old answer may be the one
    // whose signal led here, which is another reason it is not deleted yet.
    if (m_answer)
        m_answer->disconnect(this);
    m_answer = nullptr;
    // With an empty queue there is no current exercise and m_answer stays null, which is why the
    // getters below test for it.
    if (const Exercise *e = current()) {
        Answer *answer = AnswerKinds::make(*e, m_context, this);
        answer->setTexts(texts());
        connect(answer, &Answer::changed, this, &ExerciseRunnerController::changed);
        // An answer speaks only while it is the one shown.
        connect(answer, &Answer::decided, this, [this, answer](bool correct, bool withSound) {
            if (answer == m_answer)
                settle(correct, withSound);
        });
        connect(answer, &Answer::moveOnRequested, this, [this, answer] {
            if (answer == m_answer)
                next();
        });
        m_answer = answer;
    }
    // Signalled only after the new answer is in place, so that views reading back get the new
    // exercise.
    emit positionChanged();
    emit labelsChanged();
    changed();
}

void ExerciseRunnerController::changed()
{
    emit answerStateChanged();
    emit footerTextsChanged();
}

void ExerciseRunnerController::onLanguageChanged()
{
    if (m_answer)
        m_answer->setTexts(texts());
    emit labelsChanged();
    emit footerTextsChanged();
}

QString ExerciseRunnerController::counter() const
{
    return QString::number(m_index + 1) + u" / "_s + QString::number(total());
}

double ExerciseRunnerController::progress() const
{
    if (total() == 0)
        return 0.0;
    // An answered exercise counts as done before the learner moves on: at index 2 of 10 the
    // progress is 0.2, and 0.3 once answered.
    const double done = m_index + (answered() ? 1 : 0);
    return std::clamp(done / total(), 0.0, 1.0);
}

QString ExerciseRunnerController::exerciseId() const
{
    const Exercise *e = current();
    return e ? e->id() : QString();
}

Answer::Kind ExerciseRunnerController::answerKind() const
{
    return m_answer ? m_answer->kind() : Answer::Kind::Choice;
}

QString ExerciseRunnerController::typeLabel() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    // Upper-casing depends on the language (a Turkish i becomes İ), hence the locale rather than a
    // plain toUpper().
    return QLocale(lang()).toUpper(t(AnswerKinds::labelKey(e->type())));
}

bool ExerciseRunnerController::casedLabels() const
{
    // A script without letter case, such as Arabic, gives the same text both ways, and the result
    // is false.
    const QString sample = t(u"exercises"_s);
    return sample.toUpper() != sample.toLower();
}

QString ExerciseRunnerController::prompt() const
{
    const Exercise *e = current();
    return e ? e->prompt() : QString();
}

QString ExerciseRunnerController::reading() const
{
    const Exercise *e = current();
    return e ? e->reading() : QString();
}

QString ExerciseRunnerController::hint() const
{
    const Exercise *e = current();
    // A flashcard shows the hint on its back, so it is withheld here, where it would appear before
    // the card is turned.
    return e && m_answer && !m_answer->carriesHint() ? e->hint() : QString();
}

QString ExerciseRunnerController::imageQuery() const
{
    const Exercise *e = current();
    return e ? e->imageQuery() : QString();
}

bool ExerciseRunnerController::canSubmit() const
{
    return m_answer && !m_closed && m_answer->canSubmit();
}

bool ExerciseRunnerController::canContinue() const
{
    // An open question is answered before it is settled, so both are needed: continuing waits for
    // the rating.
    return m_answer && m_answer->answered() && m_answer->settled();
}

bool ExerciseRunnerController::showCheck() const
{
    // A check that could never act (a match answers by its last pair) is not shown.
    return m_answer && m_answer->hasCheck() && !m_answer->answered();
}

bool ExerciseRunnerController::showFeedback() const
{
    return canContinue() && m_answer->showsVerdict();
}

QString ExerciseRunnerController::feedbackText() const
{
    return t(lastCorrect() ? u"correct"_s : u"wrong"_s);
}

QString ExerciseRunnerController::solutionText() const
{
    const Exercise *e = current();
    if (!e || !m_answer || lastCorrect() || e->answer().isEmpty() || !m_answer->showsSolution())
        return {};
    // The answer keeps its own writing direction inside the sentence of the interface: an
    // answer in German under an Arabic label would otherwise lose its full stop to the far end.
    return t(u"solutionIs"_s) + u": "_s + QChar(0x2068) + e->answer() + QChar(0x2069);
}

QString ExerciseRunnerController::explanation() const
{
    const Exercise *e = current();
    return e ? e->explanation() : QString();
}

QString ExerciseRunnerController::continueText() const
{
    return t(m_index + 1 >= total() ? u"finish"_s : u"next"_s);
}

void ExerciseRunnerController::submit()
{
    // The task starts at once and runs on by itself, so its return value can be dropped.
    submitAsync();
}

QCoro::Task<void> ExerciseRunnerController::submitAsync()
{
    const QPointer<Answer> answer = m_answer;
    if (!answer || !canSubmit() || answer->answered() || answer->judging() || m_closed)
        co_return;
    if (!answer->settledByCheck()) {
        // The open question: the model answer and the rating come now; the answer is booked
        // with the rating.
        answer->markChecked();
        co_return;
    }
    // Taken as copies before any waiting, since the answer object may be gone when the judge
    // replies.
    const Exercise exercise = answer->exercise();
    const QString given = answer->given();
    bool correct = exercise.check(given);
    // The exercise's own check comes first; a judge is asked only about a refused answer that is
    // not blank.
    if (!correct && answer->asksJudge() && !given.trimmed().isEmpty() && m_judge->canJudge()) {
        const QPointer<ExerciseRunnerController> self(this);
        // While this is set, a second submit and next() return early, so the exercise stays put
        // until the verdict arrives, unless the learner leaves or the session restarts.
        answer->setJudging(true);
        correct = co_await m_judge->judge(exercise, given);
        // Either object may have been destroyed during the wait, so both are tested before any
        // member is used.
        if (!self || !answer)
            co_return;
        answer->setJudging(false);
        // The learner left, or the runner shows something else by now: the verdict is late.
        if (m_closed || answer != m_answer)
            co_return;
    }
    settle(correct, true);
}

void ExerciseRunnerController::settle(bool correct, bool withSound)
{
    if (!m_answer || m_closed)
        return;
    // An earlier verdict is not checked for here; callers must do so, as submitAsync() does with
    // answered(), or the exercise would be booked twice.
    m_answer->settle(correct);
    record(correct);
    if (withSound)
        ding(correct);
    // The answer's own signal already fired before the result was recorded; this one lets views
    // read the state with the result in place.
    changed();
}

void ExerciseRunnerController::record(bool correct)
{
    const Exercise *e = current();
    if (!e)
        return;
    // Retries are booked as further results: five exercises with two missed and asked again give
    // seven entries.
    m_results.append({*e, correct});
    // Misses in the retry round land here too, but m_retried keeps next() from building a second
    // round out of them.
    if (!correct && m_answer->retriedWhenWrong())
        m_toRetry.append(*e);
}

void ExerciseRunnerController::ding(bool correct)
{
    if (!m_sounds)
        m_sounds = std::make_unique<FeedbackSounds>();
    m_sounds->play(correct);
    emit soundPlayed(correct);
}

QList<Exercise> ExerciseRunnerController::retryRoundOf() const
{
    QList<Exercise> round;
    QSet<QString> seen;
    for (const Exercise &e : m_toRetry) {
        // An exercise missed more than once under the same id is asked again once: misses x, y, x
        // make a round of x and y.
        if (seen.contains(e.id()))
            continue;
        seen.insert(e.id());
        round.append(e.options().size() >= 2 ? withShuffledOptions(e) : e);
    }
    RunnerRandom::shuffle(round);
    return round;
}

void ExerciseRunnerController::next()
{
    // Moving on while a judge is being asked would lose its verdict.
    if (m_closed || judging())
        return;
    if (m_index + 1 < m_queue.size()) {
        ++m_index;
        showPosition();
        return;
    }
    if (!m_retried) {
        const QList<Exercise> round = retryRoundOf();
        if (!round.isEmpty()) {
            // The round extends the same queue, so index and total carry on: after five exercises
            // with two missed, the queue grows to seven and the index goes from 4 to 5.
            m_queue += round;
            m_retried = true;
            ++m_index;
            showPosition();
            return;
        }
    }
    // Reached when the retry round is over or nothing was missed; only this path marks the session
    // as completed.
    closeWith(true);
}

void ExerciseRunnerController::pressEnter()
{
    if (!m_answer || m_closed || m_leaving)
        return;
    // The answer gets the key first, and is told whether the runner could continue, so a card can
    // turn itself instead.
    if (m_answer->takeEnter(canContinue()))
        return;
    // An answer that is checked but not yet settled matches neither branch, so Enter does nothing
    // until the rating is given.
    if (canContinue())
        next();
    else if (!answered())
        submit();
}

void ExerciseRunnerController::pressNumber(int n)
{
    // While the question about leaving is open, keys must not change the answer behind it.
    if (!m_answer || answered() || m_closed || m_leaving || n < 1 || n > 9)
        return;
    m_answer->takeNumber(n);
}

void ExerciseRunnerController::requestLeave()
{
    if (m_closed)
        return;
    // With nothing answered there is nothing to lose, so the session closes without asking.
    if (m_results.isEmpty()) {
        closeWith(false);
        return;
    }
    if (!m_leaving) {
        m_leaving = true;
        emit leavingChanged();
    }
}

void ExerciseRunnerController::stay()
{
    if (!m_leaving)
        return;
    m_leaving = false;
    emit leavingChanged();
}

void ExerciseRunnerController::leave()
{
    if (m_closed)
        return;
    closeWith(false);
}

void ExerciseRunnerController::closeWith(bool completed)
{
    // Set before any signal goes out, so that handlers and a judge still at work find the session
    // closed.
    m_closed = true;
    ++m_shown;
    // The answer keeps its own closed flag, which stops a card's pending timer from asking to move
    // on.
    if (m_answer)
        m_answer->close();
    if (m_leaving) {
        m_leaving = false;
        emit leavingChanged();
    }
    // Leaving before any answer yields no session result at all, while a completed session yields
    // one even if its list is empty.
    if (m_results.isEmpty() && !completed)
        m_sessionResult.reset();
    else
        m_sessionResult = SessionResult{m_results, completed};
    changed();
    // Comes last, so that a handler finds the session result already stored.
    emit closed();
}
