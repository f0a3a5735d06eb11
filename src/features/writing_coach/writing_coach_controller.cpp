/*
 * Takes the learner's text through one AI request and publishes the answer to QML. evaluate()
 * starts evaluateAsync(), which marks the page busy, waits for the reply and stores it in m_result
 * and, as rows, in m_errors. The busy flag keeps a second request from starting while one runs.
 */
#include "writing_coach_controller.h"

#include "l10n/app_strings.h"
#include "page_call.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

WritingCoachController::WritingCoachController(QObject *parent) : PageController(parent) {}

void WritingCoachController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &WritingCoachController::learnerChanged);
}

void WritingCoachController::setWritingAi(WritingAi *writingAi)
{
    setPart(this, m_writingAi, writingAi, &WritingCoachController::writingAiChanged);
}

void WritingCoachController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &WritingCoachController::noticesChanged);
}

void WritingCoachController::setText(const QString &text)
{
    if (m_text == text)
        return;
    // canEvaluate depends on the text, so it is compared before and after: "" to "a" emits the
    // signal, "a" to "ab" does not.
    const bool could = canEvaluate();
    m_text = text;
    emit textChanged();
    if (could != canEvaluate())
        emit canEvaluateChanged();
}

double WritingCoachController::ringValue() const
{
    // Dividing by 10.0 keeps the fraction: 7 gives 0.7, and 12 is limited to 1.
    return std::clamp(m_result.rating / 10.0, 0.0, 1.0);
}

QString WritingCoachController::ratingTone() const
{
    if (m_result.rating >= 8)
        return u"good"_s;
    if (m_result.rating >= 5)
        return u"fair"_s;
    return u"poor"_s;
}

QString WritingCoachController::errorsTitle() const
{
    return t(u"errorsTab"_s) + u" ("_s + QString::number(m_result.errors.size()) + u')';
}

void WritingCoachController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canEvaluateChanged();
}

void WritingCoachController::evaluate()
{
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    evaluateAsync();
}

QCoro::Task<void> WritingCoachController::evaluateAsync()
{
    if (!canEvaluate() || !m_writingAi || !m_learner || !m_learner->profile())
        co_return;
    // Profile and text are copied before the wait, so typing meanwhile does not alter this
    // request.
    const UserProfile profile = *m_learner->profile();
    const QString text = m_text.trimmed();
    setBusy(true);
    const auto answer = co_await awaitForPage(this, m_writingAi->evaluateWriting(profile, text));
    // Once the page is gone no member may be touched, not even the busy flag.
    if (answer.pageGone())
        co_return;
    if (!answer.failed()) {
        m_result = *answer;
        // These keys must match the role names m_errors is constructed with.
        QList<QVariantMap> rows;
        for (const ModuleAnswers::WritingError &e : std::as_const(m_result.errors))
            rows.append({{u"original"_s, e.original},
                         {u"correction"_s, e.correction},
                         {u"explanation"_s, e.explanation}});
        m_errors.setRows(rows);
        // Counted after result and rows are stored, so handlers of resultChanged read the new
        // data. A failed request leaves the previous result and number in place.
        ++m_resultNumber;
        emit resultChanged();
        emit errorsTitleChanged();
    } else if (m_notices) {
        m_notices->showAiError(answer.failure());
    }
    // Success and failure both come through here; otherwise canEvaluate would stay false.
    setBusy(false);
}

void WritingCoachController::copyImproved()
{
    if (m_result.improvedVersion.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_result.improvedVersion);
}
