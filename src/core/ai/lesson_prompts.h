#pragma once

#include <QString>
#include <QStringList>

/// The instruction and task texts of lesson building, German as the model reads them, and the
/// sizes a lesson asks for.
namespace LessonPrompts {

/// Teaching screens asked for: 6, or 3 for a compact lesson.
int screenCount(bool compact);
/// Quiz questions asked for: 12, or 6 for a compact lesson.
int questionCount(bool compact);
/// The token budget: 6000, or 3200 for a compact lesson.
int maxTokens(bool compact);

/// The covered titles the task names: those not blank after trimming, at most the last 40.
QStringList coveredTitles(const QStringList &covered);
/// What the learner finished earlier in the course, or an empty text when nothing is named.
QString coveredNote(const QStringList &covered);

/// The lesson's instructions (go through buildSystemPrompt).
QString lessonInstructions(bool compact);
/// "Thema: " and the topic as given, then the covered note after a blank line when there is one.
QString lessonTask(const QString &topic, const QStringList &covered);

} // namespace LessonPrompts
