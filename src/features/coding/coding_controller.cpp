/*
 * Drives a coding project through its three phases and holds the list model of its steps.
 * `recommendAsync` moves from the description to a recommended language, and `buildStepsAsync`
 * fetches an outline, shows it at once and lets `fillCode` add the code batch by batch. `m_busy`
 * keeps these requests and the error fix from overlapping. Any wait may outlast the page, so each
 * method checks that the page still exists before it touches a member again.
 */
#include "coding_controller.h"

#include "ai/module_prompts.h"
#include "l10n/app_strings.h"
#include "page_call.h"

#include <QClipboard>
#include <QGuiApplication>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One step's code, or nothing when its request fails: the other steps still get theirs.
QCoro::Task<std::optional<ModuleAnswers::StepCode>>
stepOrNothing(QPointer<CodingAi> ai, UserProfile profile, QString language, QStringList done,
              QString description, QString goal, QString title)
{
    // The parameters are taken by value so that they live in the coroutine itself: the caller's
    // loop variables are gone before the answer arrives.
    if (!ai)
        co_return std::nullopt;
    try {
        co_return co_await ai->buildCodingStep(profile, language, done, description, goal, title);
    } catch (...) {
        // The step keeps its spinner; a later visit can try again.
        co_return std::nullopt;
    }
}

// Recent topics are a convenience: a failed write must not disturb the page.
QCoro::Task<void> rememberTopic(QPointer<LearnerState> learner, QString topic)
{
    if (!learner)
        co_return;
    try {
        co_await learner->addRecentTopic(topic);
    } catch (...) {
        // The topic is already in the profile in memory; the write is retried with the next.
    }
}

} // namespace

int CodeStepsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index, and a step has no children.
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant CodeStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_steps.size())
        return {};
    const Step &step = m_steps.at(index.row());
    switch (role) {
    case NumberRole:
        return index.row() + 1;
    case TitleRole:
        return step.title;
    case CodeRole:
        return step.code;
    case ExplanationRole:
        return step.explanation;
    case WrittenRole:
        return !step.code.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> CodeStepsModel::roleNames() const
{
    return {{NumberRole, "number"},
            {TitleRole, "title"},
            {CodeRole, "code"},
            {ExplanationRole, "explanation"},
            {WrittenRole, "written"}};
}

// Replaces the whole list. `countChanged` follows the end of the reset, so its listeners already
// read the new size.
void CodeStepsModel::setSteps(QList<Step> steps)
{
    beginResetModel();
    m_steps = std::move(steps);
    endResetModel();
    emit countChanged();
}

void CodeStepsModel::fill(int row, const QString &code, const QString &explanation)
{
    if (row < 0 || row >= m_steps.size())
        return;
    m_steps[row].code = code;
    if (!explanation.isEmpty())
        m_steps[row].explanation = explanation;
    const QModelIndex at = index(row);
    // Naming no roles tells views to reread all of them, which is needed because `written` changes
    // along with the code.
    emit dataChanged(at, at);
}

CodingController::CodingController(QObject *parent) : PageController(parent) {}

void CodingController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &CodingController::learnerChanged);
}

void CodingController::setCodingAi(CodingAi *codingAi)
{
    setPart(this, m_codingAi, codingAi, &CodingController::codingAiChanged);
}

void CodingController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &CodingController::noticesChanged);
}

void CodingController::setDescription(const QString &text)
{
    // Fixed once a language is recommended: the steps are built for what was described.
    if (m_description == text || m_phase != Phase::Describe)
        return;
    m_description = text;
    emit descriptionChanged();
    emit canChanged();
}

void CodingController::setLanguageField(const QString &text)
{
    if (m_languageField == text)
        return;
    m_languageField = text;
    emit languageFieldChanged();
    emit canChanged();
}

void CodingController::setErrorField(const QString &text)
{
    if (m_errorField == text)
        return;
    m_errorField = text;
    emit errorFieldChanged();
    emit canChanged();
}

bool CodingController::canRecommend() const
{
    // A description of blanks alone does not count, matching the trimmed text that is sent.
    return !m_busy && m_phase == Phase::Describe && !m_description.trimmed().isEmpty();
}

bool CodingController::canContinue() const
{
    return !m_busy && m_phase == Phase::Recommend && !m_languageField.trimmed().isEmpty();
}

bool CodingController::canFix() const
{
    return !m_busy && !ModulePrompts::pastedError(m_errorField).isEmpty();
}

QString CodingController::projectLine() const
{
    return m_description.trimmed() + u"  ·  "_s + m_language;
}

void CodingController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    // The three `can...` properties read `m_busy`, so they have to be read again whenever it
    // changes.
    emit canChanged();
}

void CodingController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
    emit canChanged();
}

void CodingController::showFailure(std::exception_ptr failure)
{
    if (m_notices)
        m_notices->showAiError(failure);
}

void CodingController::recommend()
{
    recommendAsync();
}

QCoro::Task<void> CodingController::recommendAsync()
{
    if (!canRecommend() || !m_codingAi || !m_learner || !m_learner->profile())
        co_return;
    // Copied before the wait, so the request does not depend on the learner's profile staying as
    // it is.
    const UserProfile profile = *m_learner->profile();
    const QString description = m_description.trimmed();
    setBusy(true);
    const auto answer =
        co_await awaitForPage(this, m_codingAi->recommendLanguage(profile, description));
    // Once the page is gone no member may be touched, so even `setBusy` is skipped.
    if (answer.pageGone())
        co_return;
    if (!answer.failed()) {
        m_recommendation = *answer;
        emit recommendationChanged();
        // Prefills the field, so `buildSteps` without an argument takes the recommendation unless
        // the learner types another language.
        setLanguageField(m_recommendation.recommended);
        setPhase(Phase::Recommend);
    } else {
        showFailure(answer.failure());
    }
    setBusy(false);
}

void CodingController::buildSteps(const QString &language)
{
    buildStepsAsync(language.trimmed().isEmpty() ? m_languageField.trimmed() : language.trimmed());
}

QCoro::Task<void> CodingController::buildStepsAsync(QString language)
{
    // Does not ask `canContinue`, because a chip's language is valid even while the language field
    // is blank.
    if (m_busy || m_phase != Phase::Recommend || language.isEmpty() || !m_codingAi || !m_learner ||
        !m_learner->profile())
        co_return;
    const QPointer<CodingController> self(this);
    const QPointer<LearnerState> learner = m_learner;
    const QPointer<Notices> notices = m_notices;
    const AppStrings texts = strings();
    const UserProfile profile = *m_learner->profile();
    const QString description = m_description.trimmed();

    setBusy(true);
    m_language = language;
    emit languageChanged();

    const auto outline =
        co_await awaitForPage(this, m_codingAi->buildCodingOutline(profile, description, language));
    if (outline.pageGone())
        co_return;
    // `failed` is tested first, so only a request that succeeded has its outline looked into.
    if (outline.failed() || outline->isEmpty()) {
        // An empty outline is a failure of its own, and it says so rather than the generic
        // text, so the learner knows that trying again is the way on.
        if (!outline.failed() && notices)
            notices->show(texts.t(u"noOutlineReceivedExceptionMsg"_s));
        else
            showFailure(outline.failure());
        setBusy(false);
        co_return;
    }

    // Each goal is put in the explanation while the code is still empty; `fillCode` reads it back
    // from there for its requests.
    QList<CodeStepsModel::Step> steps;
    for (const ModuleAnswers::OutlineStep &entry : std::as_const(*outline))
        steps.append({entry.title, QString(), entry.goal});
    m_steps.setSteps(steps);
    // Back to the first step. The signal is sent even if the number was 1 already, because
    // `moreSteps` also depends on the new count and has no other signal.
    m_shownSteps = 1;
    emit shownStepsChanged();
    setPhase(Phase::Steps);
    // The project counts as started now, even when the learner leaves while the code is
    // written.
    rememberTopic(learner, description);

    // The page stays busy until the last batch is in, which holds back `fixError` in the meantime
    // although the steps are already visible.
    co_await fillCode(description);
    if (self)
        setBusy(false);
}

// Requests the code in batches of `kBatch` and fills the model after each one. Seven steps run as
// rows 0 to 2, 3 to 5 and then 6 alone, where `std::min` stops the last batch at the end of the
// list.
QCoro::Task<void> CodingController::fillCode(QString description)
{
    const QPointer<CodingController> self(this);
    if (!m_codingAi || !m_learner || !m_learner->profile())
        co_return;
    const QPointer<CodingAi> ai = m_codingAi;
    const UserProfile profile = *m_learner->profile();
    const QString language = m_language;
    // A copy, so the goals stay as the outline gave them while `fill` replaces explanations in the
    // model.
    const QList<CodeStepsModel::Step> outline = m_steps.steps();
    QStringList titles;
    for (const CodeStepsModel::Step &step : outline)
        titles.append(step.title);

    const int total = int(outline.size());
    for (int start = 0; start < total; start += kBatch) {
        const int end = std::min(start + kBatch, total);
        // The batch's requests are all on their way before the first is awaited.
        std::vector<QCoro::Task<std::optional<ModuleAnswers::StepCode>>> batch;
        for (int i = start; i < end; ++i) {
            // The titles of all earlier steps, not only of those already written: row 4 gets the
            // titles of rows 0 to 3, although row 3 is in its own batch.
            const QStringList done = titles.mid(0, i);
            const QString goal = outline.at(i).explanation;
            const QString title = outline.at(i).title;
            batch.push_back(stepOrNothing(ai, profile, language, done, description, goal, title));
        }
        // Collected in the order of the requests, so the answer for row `i` is at `i - start`. The
        // rows are filled only when the slowest request of the batch has ended.
        QList<std::optional<ModuleAnswers::StepCode>> answers;
        for (auto &task : batch)
            answers.append(co_await task);
        // The page may have gone during any of these waits; up to here the loop has used only
        // local copies.
        if (!self)
            co_return;
        for (int i = start; i < end; ++i) {
            const std::optional<ModuleAnswers::StepCode> &answer = answers.at(i - start);
            // A failed request leaves its row unwritten, with the goal still as its explanation,
            // and the next batch goes ahead.
            if (answer)
                m_steps.fill(i, answer->code, answer->explanation);
        }
    }
}

void CodingController::confirmStep()
{
    // Keeps `m_shownSteps` from passing the number of steps.
    if (!moreSteps())
        return;
    ++m_shownSteps;
    emit shownStepsChanged();
}

void CodingController::fixError()
{
    fixErrorAsync();
}

QCoro::Task<void> CodingController::fixErrorAsync()
{
    if (!canFix() || !m_codingAi || !m_learner || !m_learner->profile())
        co_return;
    const UserProfile profile = *m_learner->profile();
    const QString language = m_language;
    const QString description = m_description.trimmed();
    // The same function as in `canFix`, so the text that is sent is the one found not to be empty.
    const QString error = ModulePrompts::pastedError(m_errorField);
    setBusy(true);
    const auto answer = co_await awaitForPage(
        this, m_codingAi->fixCodingError(profile, language, description, error));
    if (answer.pageGone())
        co_return;
    // After a failure the previous answer stays on the page, and only a notice tells of it.
    if (answer.failed()) {
        showFailure(answer.failure());
    } else {
        m_fixAnswer = *answer;
        emit fixAnswerChanged();
    }
    setBusy(false);
}

void CodingController::copyCode(int row)
{
    // Checked before the clipboard is touched, so a step without code does not wipe what the
    // learner copied earlier.
    if (row < 0 || row >= m_steps.count() || m_steps.steps().at(row).code.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_steps.steps().at(row).code);
    if (m_notices)
        m_notices->show(t(u"codeCopied"_s));
}
