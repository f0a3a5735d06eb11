/*
 * Fetches a lesson for the typed topic, shows it, then records the topic. generateAsync() runs the
 * whole course: it checks its parts, marks the page busy, waits for the lesson cache, publishes
 * the lesson through setLesson() and waits for keepTopic(). Failures of both waits end in one
 * notice. startLesson() hands the shown lesson on by signal.
 */
#include "learn_anything_controller.h"

#include "models/record_json.h"
#include "page_call.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The topic goes first in the recent topics and into the learner's subjects.
QCoro::Task<void> keepTopic(QPointer<LearnerState> learner, QPointer<FirestoreService> db,
                            UserProfile profile, QString topic, QString title)
{
    // The parameters are taken by value so that they outlast the waits. `db` is tested after the
    // first one, since the service may be deleted meanwhile and the pointer is then null.
    if (learner)
        co_await learner->addRecentTopic(topic);
    if (db) {
        const QString uid = profile.id();
        const QString collection = u"subjects"_s;
        const QJsonObject record{{u"topic"_s, topic}, {u"title"_s, title}};
        co_await db->saveItem(uid, collection, record);
    }
}

} // namespace

LearnAnythingController::LearnAnythingController(QObject *parent) : PageController(parent) {}

void LearnAnythingController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &LearnAnythingController::learnerChanged);
}

void LearnAnythingController::setLessons(LessonCache *lessons)
{
    setPart(this, m_lessons, lessons, &LearnAnythingController::lessonsChanged);
}

void LearnAnythingController::setDb(FirestoreService *db)
{
    setPart(this, m_db, db, &LearnAnythingController::dbChanged);
}

void LearnAnythingController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &LearnAnythingController::noticesChanged);
}

void LearnAnythingController::setTopic(const QString &topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
}

QString LearnAnythingController::screensLabel() const
{
    return m_lesson
               ? t(u"screensPlanLabel"_s, {{u"n"_s, QString::number(m_lesson->screens.size())}})
               : QString();
}

QVariantList LearnAnythingController::branches() const
{
    return m_lesson ? planBranches(*m_lesson) : QVariantList();
}

void LearnAnythingController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LearnAnythingController::setLesson(std::optional<Lesson> lesson)
{
    m_lesson = std::move(lesson);
    // The label has its own signal because a change of language alters it too, without a new
    // lesson.
    emit lessonChanged();
    emit screensLabelChanged();
}

void LearnAnythingController::generate()
{
    generateAsync();
}

QCoro::Task<void> LearnAnythingController::generateAsync()
{
    // Kept as a copy, so typing during the wait does not change which topic is recorded.
    const QString topic = m_topic.trimmed();
    if (topic.isEmpty() || m_busy || !m_lessons || !m_learner || !m_learner->profile())
        co_return;
    const QPointer<LearnerState> learner = m_learner;
    const QPointer<FirestoreService> db = m_db;
    const UserProfile profile = *m_learner->profile();
    // Set before the first wait, so a second call meanwhile returns at the check above.
    setBusy(true);
    // The old lesson goes first; if the request fails, the page stays without one.
    setLesson(std::nullopt);
    const auto lesson = co_await awaitForPage(this, m_lessons->lessonFor(profile, topic));
    // Once the page is gone no member may be touched, not even to clear the busy flag.
    if (lesson.pageGone())
        co_return;
    std::exception_ptr failure = lesson.failure();
    if (!lesson.failed()) {
        // Shown before the topic is recorded, so a failure there raises a notice but leaves the
        // lesson usable.
        setLesson(*lesson);
        const QString title = lesson->title;
        const auto kept =
            co_await awaitForPage(this, keepTopic(learner, db, profile, topic, title));
        if (kept.pageGone())
            co_return;
        failure = kept.failure();
    }
    if (failure && m_notices)
        m_notices->showAiError(failure);
    // Reached after success and failure alike, which lets the learner try again.
    setBusy(false);
}

void LearnAnythingController::startLesson()
{
    if (!m_lesson)
        return;
    emit playerRequested(LessonValue(*m_lesson), m_topic.trimmed());
}
