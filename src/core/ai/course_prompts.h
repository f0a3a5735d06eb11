#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class UserProfile;

/// The instruction and task texts of course planning, intent detection, the build blueprint and
/// photo reading, German as the model reads them. Values the learner typed appear between
/// straight double quotes.
namespace CoursePrompts {

/// Planning a topic into areas (goes through buildSystemPrompt).
QString planTopicInstructions(const QString &topic);
QString planTopicTask(const QString &topic);

/// The block list of one area (goes through buildSystemPrompt). `level` "basic" asks for the
/// core blocks only; `kind` "language" treats the area as a level of the reference framework.
QString areaBlocksInstructions(const QString &topic, const QString &area, const QString &context,
                               const QString &description, const QString &kind,
                               const QString &level);
QString areaBlocksTask(const QString &topic, const QString &area);

/// The examiner's complete system prompt (not through buildSystemPrompt).
QString verifySystem(const UserProfile &profile, const QString &topic, const QString &area,
                     const QString &description);
QString verifyTask(const QString &topic, const QString &area, const QStringList &titles);

/// What a sub-course build reports while it plans, and before each batch of sub-areas.
QString subCoursePlanningStatus(const QString &area);
QString subCourseBatchStatus(const QString &area, int from, int to, int total);

/// The complete system prompt of intent detection (not through buildSystemPrompt).
QString intentSystem(const UserProfile &profile);

/// The build blueprint (goes through buildSystemPrompt). An empty program leaves the choice to
/// the model and names no program.
QString blueprintInstructions(const QString &experience, const QString &idea,
                              const QString &program, const QString &size);
QString blueprintTask(const QString &experience, const QString &idea, const QString &program,
                      const QString &size);

/// Reading a learner's photo (goes through buildSystemPrompt).
QString learningImageInstructions();
QString learningImageTask(const QString &words);

/// What the setup page tells every area build about the learner. `installed` is asked only for
/// programs and coding; nothing while unanswered.
QString learnerContext(const QString &kind, const QString &subject, std::optional<bool> installed,
                       const QString &experience, const QString &experienceDetail,
                       const QString &photoContext);

} // namespace CoursePrompts
