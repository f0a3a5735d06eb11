#pragma once

#include "models/project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

/// How the answers of the course-planning calls are read. Models do not always keep to the
/// schema; each reader says what a wrongly shaped answer turns into.
namespace CourseAnswers {

/// The blocks of an answer {"blocks": [...]}: absent is none; an answer that is not an object,
/// a "blocks" that is not a list or an element that is not an object throws DataFormatError.
QList<QJsonObject> blocks(const QJsonValue &answer);

/// The missing blocks of an examiner's answer: none when "complete" is true (whatever
/// "missing" holds), when "missing" is absent, or when the answer is not shaped as asked.
QList<QJsonObject> missing(const QJsonValue &answer);

/// The non-empty titles of blocks, in order.
QStringList titles(const QList<QJsonObject> &blocks);

/// Each block with "group" set to `group`.
QList<QJsonObject> withGroup(QList<QJsonObject> blocks, const QString &group);

/// Appends a node per block whose title is not empty. Ids continue from the number of nodes
/// already in the list ("n" and that number); the block's own "group" wins over
/// `fallbackGroup`. Returns how many nodes were added.
int appendBlockNodes(QList<ProjectNode> &nodes, const QList<QJsonObject> &blocks,
                     const QString &fallbackGroup);

/// A topic plan as the setup page uses it.
struct TopicPlan
{
    QString kind = QStringLiteral("program");
    QString title;
    QString center;
    QString subject;
    QList<PendingArea> areas; ///< in plan order, none with an empty title

    /// Reads the planner's answer; `topic` is what the learner typed. Anything that is not a
    /// list of area objects gives no areas rather than a failure.
    static TopicPlan read(const QJsonObject &plan, const QString &topic);
};

/// The learner's intention behind a free request.
struct Intent
{
    QString mode = QStringLiteral("learn"); ///< "learn", "practice" or "build"
    QString subject;
    QString reason;

    /// Anything but an object gives "learn" with empty texts; an unknown mode is "learn".
    static Intent read(const QJsonValue &answer);
};

/// What a learner's photo is about.
struct ImageReading
{
    QString topic;
    QString context;

    /// An answer that holds no JSON object is taken as the context itself.
    static ImageReading read(const QString &answer);
};

/// A build project as made from the blueprint answer.
struct BuildBlueprint
{
    QString title;
    QString center;
    QString topic; ///< the program the course is about, or the idea when none is named
    QList<ProjectNode> nodes;

    /// `idea` is the learner's trimmed idea (without a photo note), `programName` the chosen
    /// program (may be empty). Reads "milestones", or the older "blocks"; each milestone's
    /// "check", or the older "done_when". Throws DataFormatError for milestones that are not
    /// objects.
    static BuildBlueprint read(const QJsonObject &answer, const QString &idea,
                               const QString &programName);
};

} // namespace CourseAnswers
