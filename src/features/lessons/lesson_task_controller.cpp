/*
 * Takes a course block from its task to a playing lesson and then to being marked done. A start
 * needs the task, the cache and a learner's profile; it waits for the lesson, then moves to
 * playing and asks for the player, or moves to failed. The closing of the player counts only while
 * the state is playing.
 */
#include "lesson_task_controller.h"

using namespace Qt::StringLiterals;

LessonTaskController::LessonTaskController(QObject *parent) : PageController(parent) {}

void LessonTaskController::setTask(NodeTaskController *task)
{
    if (m_task == task)
        return;
    // Without this the old task's nodeChanged would still announce a change of topic here.
    if (m_task)
        disconnect(m_task, nullptr, this, nullptr);
    m_task = task;
    if (task)
        connect(task, &NodeTaskController::nodeChanged, this, &LessonTaskController::taskChanged);
    emit taskChanged();
}

void LessonTaskController::setLessons(LessonCache *lessons)
{
    setPart(this, m_lessons, lessons, &LessonTaskController::lessonsChanged);
}

void LessonTaskController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &LessonTaskController::learnerChanged);
}

QString LessonTaskController::topic() const
{
    if (!m_task)
        return {};
    const QString goal = m_task->goal();
    return goal.isEmpty() ? m_task->title() : m_task->title() + u" – "_s + goal;
}

void LessonTaskController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void LessonTaskController::start()
{
    startAsync();
}

QCoro::Task<void> LessonTaskController::startAsync()
{
    if (m_started || !m_task || !m_lessons || !m_learner || !m_learner->profile())
        co_return;
    // Set before the wait, so a second start during the build returns at the check above.
    m_started = true;
    const QPointer<LessonTaskController> self(this);
    const QPointer<LessonCache> cache = m_lessons;
    // Copied before the wait, since the learner or the task may change meanwhile; the player's
    // title stays the topic the lesson was built for.
    const UserProfile profile = *m_learner->profile();
    const QString topic = this->topic();
    const bool compact = m_task->compact();
    const QStringList covered = m_task->learned();
    setState(State::building);
    std::optional<Lesson> lesson;
    try {
        lesson = co_await cache->lessonFor(profile, topic, compact, covered);
    } catch (...) {
        // Whatever went wrong, the page says the lesson could not be built and the block stays
        // open.
    }
    // This object may be destroyed during the wait; after that no member may be touched.
    if (!self)
        co_return;
    if (!lesson) {
        setState(State::failed);
        co_return;
    }
    setState(State::playing);
    emit playerRequested(LessonValue(*lesson), topic);
}

void LessonTaskController::playerClosed()
{
    if (m_state != State::playing)
        return;
    // The state changes first, so a repeated close, even one caused by markDone, does nothing.
    setState(State::finished);
    if (m_task)
        m_task->markDone();
}
