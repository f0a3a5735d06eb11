#include "exercise_runner_controller.h"

#include "feedback_sounds.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The random source every runner shares; seeded from the system once, or by a test.
std::mt19937 &sharedRandom()
{
    static std::mt19937 engine(QRandomGenerator::system()->generate());
    return engine;
}

template<typename T> void shuffle(QList<T> &list)
{
    std::shuffle(list.begin(), list.end(), sharedRandom());
}

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

// The left item is the text before the first bar, the right one the text after the last; an
// option without a bar gives the same text on both sides.
std::pair<QString, QString> splitPair(const QString &option)
{
    const qsizetype first = option.indexOf(u'|');
    if (first < 0)
        return {option.trimmed(), option.trimmed()};
    const qsizetype last = option.lastIndexOf(u'|');
    return {option.left(first).trimmed(), option.mid(last + 1).trimmed()};
}

// The same exercise with its options in a fresh order: a copy of the stored form keeps the id.
Exercise withShuffledOptions(const Exercise &exercise)
{
    QStringList options = exercise.options();
    const QStringList before = options;
    const bool distinct = QSet<QString>(options.begin(), options.end()).size() > 1;
    // A few tries at an order that differs, so the learner does not meet the same layout.
    for (int attempt = 0; attempt < 8; ++attempt) {
        shuffle(options);
        if (!distinct || options != before)
            break;
    }
    QJsonObject json = exercise.toJson();
    json.insert(u"options"_s, QJsonArray::fromStringList(options));
    return Exercise::fromJson(json);
}

bool isChoiceType(ExerciseType type)
{
    return type == ExerciseType::multipleChoice || type == ExerciseType::listen ||
           type == ExerciseType::picture;
}

} // namespace

ExerciseRunnerController::ExerciseRunnerController(QObject *parent) : PageController(parent) {}

ExerciseRunnerController::~ExerciseRunnerController() = default;

void ExerciseRunnerController::seedRandom(quint32 seed)
{
    sharedRandom().seed(seed);
}

void ExerciseRunnerController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &ExerciseRunnerController::learnerChanged);
}

void ExerciseRunnerController::setOrchestra(OrchestraService *orchestra)
{
    setPart(this, m_orchestra, orchestra, &ExerciseRunnerController::orchestraChanged);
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

void ExerciseRunnerController::setExerciseMaps(const QVariantList &maps)
{
    setExercises(readExercises(maps));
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
    m_queue = m_exercises;
    m_index = 0;
    m_results.clear();
    m_retried = false;
    m_orders.clear();
    m_judging = false;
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
    m_answered = false;
    m_lastCorrect = false;
    m_selected = -1;
    m_revealed = false;
    m_picked.clear();
    m_pickedModel.clear();
    m_matched.clear();
    m_matchLeft = -1;
    m_matchWrong = -1;
    m_matchMistakes = 0;
    m_rated = false;
    m_typed.clear();
    buildMatchOrders();
    emit positionChanged();
    emit labelsChanged();
    emit typedChanged();
    changed();
}

void ExerciseRunnerController::changed()
{
    emit answerStateChanged();
    emit footerTextsChanged();
}

void ExerciseRunnerController::onLanguageChanged()
{
    emit labelsChanged();
    emit footerTextsChanged();
}

void ExerciseRunnerController::buildMatchOrders()
{
    m_pairLeft.clear();
    m_pairRight.clear();
    m_leftOrder.clear();
    m_rightOrder.clear();
    const Exercise *e = current();
    if (!e || e->type() != ExerciseType::match)
        return;
    for (const QString &option : e->options()) {
        const auto [left, right] = splitPair(option);
        m_pairLeft.append(left);
        m_pairRight.append(right);
    }
    const int pairs = int(m_pairLeft.size());
    m_leftOrder = matchOrder(*e, u'l', pairs);
    m_rightOrder = matchOrder(*e, u'r', pairs);
}

QList<int> ExerciseRunnerController::matchOrder(const Exercise &exercise, QChar side, int pairs)
{
    const QString key = exercise.id() + u'|' + side + u'|' + QString::number(pairs);
    auto found = m_orders.constFind(key);
    if (found != m_orders.constEnd())
        return *found;
    QList<int> order(pairs);
    std::iota(order.begin(), order.end(), 0);
    shuffle(order);
    m_orders.insert(key, order);
    return order;
}

QString ExerciseRunnerController::counter() const
{
    return QString::number(m_index + 1) + u" / "_s + QString::number(total());
}

double ExerciseRunnerController::progress() const
{
    if (total() == 0)
        return 0.0;
    const double done = m_index + (m_answered ? 1 : 0);
    return std::clamp(done / total(), 0.0, 1.0);
}

QString ExerciseRunnerController::exerciseId() const
{
    const Exercise *e = current();
    return e ? e->id() : QString();
}

QString ExerciseRunnerController::type() const
{
    const Exercise *e = current();
    return e ? exerciseTypeName(e->type()) : QString();
}

QString ExerciseRunnerController::typeLabel() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    QString key;
    switch (e->type()) {
    case ExerciseType::multipleChoice:
    case ExerciseType::fillBlank:
        key = u"exercises"_s;
        break;
    case ExerciseType::translate:
        key = u"translate"_s;
        break;
    case ExerciseType::flashcard:
        key = u"vocabulary"_s;
        break;
    case ExerciseType::freeText:
        key = u"yourText"_s;
        break;
    case ExerciseType::sentence:
        key = u"buildSentenceLabel"_s;
        break;
    case ExerciseType::listen:
        key = u"listenLabel"_s;
        break;
    case ExerciseType::match:
        key = u"matchLabel"_s;
        break;
    case ExerciseType::picture:
        key = u"pickPictureLabel"_s;
        break;
    case ExerciseType::shortAnswer:
        key = u"writeAnswerLabel"_s;
        break;
    case ExerciseType::openQuestion:
        key = u"answerInSentencesLabel"_s;
        break;
    }
    return QLocale(lang()).toUpper(t(key));
}

bool ExerciseRunnerController::casedLabels() const
{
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
    return e && e->type() != ExerciseType::flashcard ? e->hint() : QString();
}

QString ExerciseRunnerController::imageQuery() const
{
    const Exercise *e = current();
    return e ? e->imageQuery() : QString();
}

bool ExerciseRunnerController::teachingCard() const
{
    const Exercise *e = current();
    return e && e->type() == ExerciseType::flashcard && codePoints(e->prompt().trimmed()) == 1;
}

QString ExerciseRunnerController::cardAnswer() const
{
    const Exercise *e = current();
    return e ? e->answer() : QString();
}

QString ExerciseRunnerController::cardHint() const
{
    const Exercise *e = current();
    return e ? e->hint() : QString();
}

QString ExerciseRunnerController::modelAnswer() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    return e->explanation().isEmpty() ? e->answer() : e->explanation();
}

QStringList ExerciseRunnerController::options() const
{
    const Exercise *e = current();
    return e ? e->options() : QStringList();
}

QStringList ExerciseRunnerController::optionNames() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    if (e->type() != ExerciseType::picture)
        return e->options();
    QStringList names;
    for (qsizetype i = 0; i < e->options().size(); ++i)
        names.append(t(u"pickPictureLabel"_s) + u' ' + QString::number(i + 1));
    return names;
}

QStringList ExerciseRunnerController::matchLeft() const
{
    QStringList out;
    for (const int pair : m_leftOrder)
        out.append(m_pairLeft.value(pair));
    return out;
}

QStringList ExerciseRunnerController::matchRight() const
{
    QStringList out;
    for (const int pair : m_rightOrder)
        out.append(m_pairRight.value(pair));
    return out;
}

QStringList ExerciseRunnerController::optionStates() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    QStringList states;
    const QString right = Exercise::normalize(e->answer());
    for (qsizetype i = 0; i < e->options().size(); ++i) {
        const QString &option = e->options().at(i);
        const bool chosen = i == m_selected;
        if (!m_answered) {
            states.append(chosen ? u"selected"_s : u"idle"_s);
            continue;
        }
        // Pictures are told by their exact address, texts by their comparison form.
        const bool isRight = e->type() == ExerciseType::picture
                                 ? option == e->answer()
                                 : Exercise::normalize(option) == right;
        states.append(isRight ? u"correct"_s : chosen ? u"wrong"_s : u"idle"_s);
    }
    return states;
}

QList<bool> ExerciseRunnerController::chipsPicked() const
{
    const Exercise *e = current();
    QList<bool> out(e ? e->options().size() : 0, false);
    for (const int option : m_picked)
        out[option] = true;
    return out;
}

bool ExerciseRunnerController::sentenceRightToLeft() const
{
    const Exercise *e = current();
    return e && e->type() == ExerciseType::sentence &&
           (e->answer().isEmpty() ? e->options().join(u' ') : e->answer()).isRightToLeft();
}

QStringList ExerciseRunnerController::matchLeftStates() const
{
    QStringList out;
    for (const int pair : m_leftOrder)
        out.append(m_matched.contains(pair) ? u"matched"_s
                   : pair == m_matchLeft    ? u"chosen"_s
                                            : u"idle"_s);
    return out;
}

QStringList ExerciseRunnerController::matchRightStates() const
{
    QStringList out;
    for (const int pair : m_rightOrder)
        out.append(m_matched.contains(pair) ? u"matched"_s
                   : pair == m_matchWrong   ? u"wrong"_s
                                            : u"idle"_s);
    return out;
}

void ExerciseRunnerController::setTyped(const QString &typed)
{
    if (m_typed == typed || m_answered || m_judging)
        return;
    const bool could = canSubmit();
    m_typed = typed;
    emit typedChanged();
    if (could != canSubmit())
        changed();
}

QString ExerciseRunnerController::fieldTone() const
{
    const Exercise *e = current();
    if (!e)
        return {};
    if (e->type() == ExerciseType::openQuestion)
        return m_rated ? u"right"_s : QString();
    if (!m_answered)
        return {};
    return m_lastCorrect ? u"right"_s : u"wrong"_s;
}

bool ExerciseRunnerController::canSubmit() const
{
    const Exercise *e = current();
    if (!e || m_closed)
        return false;
    switch (e->type()) {
    case ExerciseType::multipleChoice:
    case ExerciseType::listen:
    case ExerciseType::picture:
        return m_selected >= 0;
    case ExerciseType::match:
        return m_matched.size() == m_pairLeft.size();
    case ExerciseType::flashcard:
        return m_revealed;
    case ExerciseType::sentence:
        return !m_picked.isEmpty();
    case ExerciseType::openQuestion:
        return codePoints(m_typed.trimmed()) >= 10;
    case ExerciseType::fillBlank:
    case ExerciseType::translate:
    case ExerciseType::freeText:
    case ExerciseType::shortAnswer:
        return !m_typed.trimmed().isEmpty();
    }
    return false;
}

bool ExerciseRunnerController::canContinue() const
{
    const Exercise *e = current();
    if (!e || !m_answered)
        return false;
    return e->type() != ExerciseType::openQuestion || m_rated;
}

bool ExerciseRunnerController::showCheck() const
{
    // An open question waiting for its rating has its own buttons.
    const Exercise *e = current();
    // A match is answered by its last pair; a check that could never act is not shown.
    return e && e->type() != ExerciseType::flashcard && e->type() != ExerciseType::match &&
           !m_answered;
}

bool ExerciseRunnerController::showFeedback() const
{
    const Exercise *e = current();
    return canContinue() && e->type() != ExerciseType::freeText &&
           e->type() != ExerciseType::flashcard;
}

QString ExerciseRunnerController::feedbackText() const
{
    return t(m_lastCorrect ? u"correct"_s : u"wrong"_s);
}

QString ExerciseRunnerController::solutionText() const
{
    const Exercise *e = current();
    if (!e || m_lastCorrect || e->answer().isEmpty())
        return {};
    // A match's answer is the fixed "ok" and a picture's an address: neither says anything to
    // the learner, whose grid shows the right pairs or the right picture framed.
    if (e->type() == ExerciseType::match || e->type() == ExerciseType::picture)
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

void ExerciseRunnerController::choose(int option)
{
    const Exercise *e = current();
    if (!e || m_answered || m_judging || m_closed || !isChoiceType(e->type()) || option < 0 ||
        option >= e->options().size() || option == m_selected)
        return;
    m_selected = option;
    changed();
}

void ExerciseRunnerController::pickChip(int option)
{
    const Exercise *e = current();
    if (!e || m_answered || m_closed || e->type() != ExerciseType::sentence || option < 0 ||
        option >= e->options().size() || m_picked.contains(option))
        return;
    m_picked.append(option);
    m_pickedModel.append({{u"option"_s, option}, {u"text"_s, e->options().at(option)}});
    changed();
}

void ExerciseRunnerController::unpickChip(int position)
{
    if (m_answered || m_closed || position < 0 || position >= m_picked.size())
        return;
    m_picked.removeAt(position);
    m_pickedModel.removeAt(position);
    changed();
}

void ExerciseRunnerController::tapMatch(int pair, bool left)
{
    const Exercise *e = current();
    const int pairs = int(m_pairLeft.size());
    if (!e || e->type() != ExerciseType::match || m_answered || m_closed || pair < 0 ||
        pair >= pairs || m_matched.contains(pair))
        return;
    m_matchWrong = -1;
    if (left) {
        m_matchLeft = pair;
    } else if (m_matchLeft >= 0 && m_matchLeft != pair) {
        ++m_matchMistakes;
        m_matchWrong = pair;
        m_matchLeft = -1;
    } else if (m_matchLeft == pair) {
        m_matched.append(pair);
        m_matchLeft = -1;
        if (m_matched.size() == pairs) {
            // Right only when no pairing went wrong on the way; no sound for a match.
            markAnswered(m_matchMistakes == 0);
            record(m_lastCorrect);
        }
    }
    changed();
}

void ExerciseRunnerController::reveal()
{
    const Exercise *e = current();
    if (!e || e->type() != ExerciseType::flashcard || m_revealed || m_closed)
        return;
    m_revealed = true;
    changed();
}

void ExerciseRunnerController::selfRate(bool correct)
{
    selfRateCard(correct, !teachingCard());
}

void ExerciseRunnerController::selfRateCard(bool correct, bool withSound)
{
    const Exercise *e = current();
    if (!e || m_answered || m_closed)
        return;
    markAnswered(correct);
    record(correct);
    if (withSound)
        ding(correct);
    changed();
}

void ExerciseRunnerController::rateOpen(bool correct)
{
    const Exercise *e = current();
    if (!e || e->type() != ExerciseType::openQuestion || !m_answered || m_rated || m_closed)
        return;
    m_rated = true;
    m_lastCorrect = correct;
    record(correct);
    ding(correct);
    changed();
}

void ExerciseRunnerController::understood()
{
    if (!teachingCard() || m_closed)
        return;
    selfRateCard(true, false);
    next();
}

void ExerciseRunnerController::pronouncedCorrectly()
{
    const Exercise *e = current();
    if (!e || m_closed)
        return;
    if (!m_answered) {
        markAnswered(true);
        m_revealed = true;
        record(true);
        changed();
    }
    const QPointer<ExerciseRunnerController> self(this);
    const quint64 shown = m_shown;
    QTimer::singleShot(kPronouncedDelayMs, this, [self, shown] {
        if (self && !self->m_closed && self->m_shown == shown && self->m_answered)
            self->next();
    });
}

void ExerciseRunnerController::submit()
{
    submitAsync();
}

QCoro::Task<void> ExerciseRunnerController::submitAsync()
{
    const Exercise *shownExercise = current();
    if (!shownExercise || !canSubmit() || m_answered || m_judging || m_closed)
        co_return;
    const Exercise exercise = *shownExercise;
    if (exercise.type() == ExerciseType::openQuestion) {
        // The model answer and the rating come now; the answer is booked with the rating.
        m_answered = true;
        changed();
        co_return;
    }

    QString given;
    switch (exercise.type()) {
    case ExerciseType::multipleChoice:
    case ExerciseType::listen:
    case ExerciseType::picture:
        given = exercise.options().value(m_selected);
        break;
    case ExerciseType::sentence: {
        QStringList words;
        for (const int option : std::as_const(m_picked))
            words.append(exercise.options().at(option));
        given = words.join(u' ');
        break;
    }
    case ExerciseType::match:
        given = m_matchMistakes > 0 ? QString() : exercise.answer();
        break;
    default:
        given = m_typed;
        break;
    }

    bool correct = exercise.check(given);
    const bool typedForJudge =
        exercise.type() == ExerciseType::shortAnswer || exercise.type() == ExerciseType::translate;
    if (!correct && typedForJudge && !given.trimmed().isEmpty() && m_orchestra && m_learner &&
        m_learner->profile()) {
        const QPointer<ExerciseRunnerController> self(this);
        const QPointer<OrchestraService> ai = m_orchestra;
        const UserProfile profile = *m_learner->profile();
        const quint64 shown = m_shown;
        m_judging = true;
        changed();
        const QStringList accept = exercise.accept();
        const QString answer = exercise.answer();
        const QString prompt = exercise.prompt();
        correct = co_await ai->judgeAnswer(profile, accept, answer, given, prompt);
        if (!self)
            co_return;
        m_judging = false;
        changed();
        // The learner left, or the runner shows something else by now: the verdict is late.
        if (m_closed || m_shown != shown)
            co_return;
    }
    markAnswered(correct);
    record(correct);
    ding(correct);
    changed();
}

void ExerciseRunnerController::markAnswered(bool correct)
{
    m_answered = true;
    m_lastCorrect = correct;
}

void ExerciseRunnerController::record(bool correct)
{
    if (const Exercise *e = current())
        m_results.append({*e, correct});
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
    for (const ExerciseResult &r : m_results) {
        const ExerciseType type = r.exercise.type();
        if (r.correct || type == ExerciseType::freeText || type == ExerciseType::flashcard)
            continue;
        if (seen.contains(r.exercise.id()))
            continue;
        seen.insert(r.exercise.id());
        round.append(r.exercise.options().size() >= 2 ? withShuffledOptions(r.exercise)
                                                      : r.exercise);
    }
    shuffle(round);
    return round;
}

void ExerciseRunnerController::next()
{
    if (m_closed || m_judging)
        return;
    if (m_index + 1 < m_queue.size()) {
        ++m_index;
        showPosition();
        return;
    }
    if (!m_retried) {
        const QList<Exercise> round = retryRoundOf();
        if (!round.isEmpty()) {
            m_queue += round;
            m_retried = true;
            ++m_index;
            showPosition();
            return;
        }
    }
    closeWith(true);
}

void ExerciseRunnerController::pressEnter()
{
    const Exercise *e = current();
    if (!e || m_closed || m_leaving)
        return;
    if (teachingCard()) {
        understood();
    } else if (canContinue()) {
        next();
    } else if (e->type() == ExerciseType::flashcard) {
        reveal();
    } else if (!m_answered) {
        submit();
    }
}

void ExerciseRunnerController::pressNumber(int n)
{
    const Exercise *e = current();
    if (!e || m_answered || m_closed || m_leaving || n < 1 || n > 9)
        return;
    if (isChoiceType(e->type())) {
        choose(n - 1);
    } else if (e->type() == ExerciseType::sentence) {
        // The n-th chip still in the word bank, in option order.
        int seen = 0;
        for (int option = 0; option < e->options().size(); ++option) {
            if (m_picked.contains(option))
                continue;
            if (++seen == n) {
                pickChip(option);
                return;
            }
        }
    }
}

void ExerciseRunnerController::requestLeave()
{
    if (m_closed)
        return;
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
    m_closed = true;
    ++m_shown;
    if (m_leaving) {
        m_leaving = false;
        emit leavingChanged();
    }
    if (m_results.isEmpty() && !completed)
        m_sessionResult.reset();
    else
        m_sessionResult = SessionResult{m_results, completed};
    changed();
    emit closed();
}
