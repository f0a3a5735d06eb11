#pragma once

#include "learner_state.h"
#include "lesson_cache.h"
#include "lesson_value.h"
#include "node_task_controller.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The lesson of a course block: builds it (or takes it from the cache), opens the player, and
/// marks the block done once the player is left, however it is left. A lesson that cannot be
/// built leaves the block as it was.
class LessonTaskController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    /// The block: its title, goal, the titles learned before it, the compact flag, and the
    /// marking of it as done.
    Q_PROPERTY(NodeTaskController *task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(LessonCache *lessons READ lessons WRITE setLessons NOTIFY lessonsChanged)
    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)

    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    /// The lesson could not be built.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    /// What the lesson is about: the block's title, and " – " and its goal when it has one.
    Q_PROPERTY(QString topic READ topic NOTIFY taskChanged)

public:
    enum class State
    {
        /// Building the lesson, or waiting for a learner to build it for.
        building,
        failed,
        /// The player is open.
        playing,
        /// The player was left and the block handed over to be marked done.
        finished
    };
    Q_ENUM(State)

    explicit LessonTaskController(QObject *parent = nullptr);

    NodeTaskController *task() const { return m_task; }
    void setTask(NodeTaskController *task);
    LessonCache *lessons() const { return m_lessons; }
    void setLessons(LessonCache *lessons);
    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);

    State state() const { return m_state; }
    bool failed() const { return m_state == State::failed; }
    QString topic() const;

    /// Builds the lesson and asks for the player; nothing without a signed-in learner.
    Q_INVOKABLE void start();
    QCoro::Task<void> startAsync();
    /// The player was left: the block is done.
    Q_INVOKABLE void playerClosed();

signals:
    void taskChanged();
    void lessonsChanged();
    void learnerChanged();
    void stateChanged();
    /// The player opens with the lesson and the topic as its title.
    void playerRequested(const LessonValue &lesson, const QString &title);

private:
    void setState(State state);

    QPointer<NodeTaskController> m_task;
    QPointer<LessonCache> m_lessons;
    QPointer<LearnerState> m_learner;
    State m_state = State::building;
    bool m_started = false;
};
