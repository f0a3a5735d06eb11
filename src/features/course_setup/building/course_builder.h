#pragma once

#include "course_ai.h"
#include "course_store.h"
#include "failure_text.h"
#include "learner_state.h"
#include "models/project.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

/// What the setup page hands over once the learner has chosen.
struct CourseRequest
{
    QString subject; ///< the plan's clean subject name
    QString title;   ///< the plan's title; empty gives "{subject} lernen"
    QString center;  ///< the plan's centre text; empty gives the subject
    QString kind;
    QString depth = QStringLiteral("komplett"); ///< "komplett" or "basic"
    QString learnerContext;
    QList<PendingArea> areas; ///< the chosen areas, in plan order
    bool allNow = true;       ///< false: the first area now, the others wait in the project
};

/// A stored course and what the setup page says about it.
struct CourseBuildResult
{
    std::shared_ptr<Project> project;
    int blocks = 0;
    int groups = 0; ///< areas built now
    int rest = 0;   ///< areas left pending
};

/// One running course build. It belongs to the builder, not to a page: a page may follow it
/// and drop it, and the build still runs to its end and stores the course.
class CourseBuild : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit CourseBuild(QObject *parent = nullptr) : QObject(parent) {}

    QString status() const { return m_status; }
    bool running() const { return m_running; }
    /// Set once the course is stored.
    const std::optional<CourseBuildResult> &result() const { return m_result; }
    /// The snack bar text of a finished build.
    QString notice() const { return m_notice; }

signals:
    void statusChanged();
    void runningChanged();
    /// The course is stored; a page still showing may say `notice` and open the project.
    void finished();
    /// Nothing was stored; `message` is for the learner.
    void failed(QString message);

private:
    friend class CourseBuilder;
    void setStatus(const QString &status);
    void end();

    QString m_status;
    bool m_running = true;
    std::optional<CourseBuildResult> m_result;
    QString m_notice;
};

/// Builds courses from a topic plan: the chosen areas three at a time, each by its block list
/// and verification or as a sub-course, assembled in plan order and stored; and, later, the
/// areas a course keeps pending, one at a time. Lives as long as the learner's courses do.
class CourseBuilder : public QObject
{
    Q_OBJECT

public:
    CourseBuilder(CourseAi &ai, CourseStore &courses, LearnerState &learner,
                  QObject *parent = nullptr);

    /// Starts a build and hands it out for following. It deletes itself soon after it ends.
    CourseBuild *start(CourseRequest request);

    /// The build itself; `onStatus` gets each progress text. Failing areas contribute nothing;
    /// throws CourseBuildError when no block at all came back, or what storing threw.
    QCoro::Task<CourseBuildResult> buildCourse(CourseRequest request,
                                               CourseAi::ProgressFn onStatus);

    /// Stores a new course for the signed-in learner, first in the list, and puts its title
    /// first in the recent topics. Throws CourseBuildError without a learner.
    QCoro::Task<std::shared_ptr<Project>> createProjectFromPlan(Project::Fresh parts);

    /// Builds the first pending area of a course and appends its blocks; the number of blocks
    /// added. 0 with the area still pending after a failure, and 0 with the area gone when the
    /// model gave no usable block. A second call for a course whose area is being built gets 0.
    QCoro::Task<int> buildNextPendingArea(std::shared_ptr<Project> project);
    bool isBuildingPending(const Project *project) const { return m_pending.contains(project); }

signals:
    /// A pending-area build started or ended.
    void pendingBuildChanged();

private:
    struct AreaJob
    {
        QString subject;
        QString kind;
        QString depth;
        QString context;
        PendingArea area;
    };

    /// One area's blocks: a sub-course for own-course areas and language levels, otherwise a
    /// list and its verification; "basic" builds one short list.
    QCoro::Task<QList<QJsonObject>> areaChain(UserProfile profile, AreaJob job,
                                              CourseAi::ProgressFn onProgress);
    /// The same, with a failure leaving the area empty.
    QCoro::Task<QList<QJsonObject>> areaOrNothing(UserProfile profile, AreaJob job,
                                                  CourseAi::ProgressFn onProgress);
    QCoro::Task<void> run(CourseBuild *build, CourseRequest request);

    CourseAi &m_ai;
    CourseStore &m_courses;
    LearnerState &m_learner;
    QSet<const Project *> m_pending;
};
