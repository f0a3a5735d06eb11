#pragma once

#include "l10n/app_strings.h"
#include "models/project.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// Turns the topics of an exam plan into dated plan nodes: short lessons, a practice test after
/// every second learning day, and one final mock exam on the exam day. Also the day headings
/// and time texts of the plan page. Stateless.
namespace ExamPlanner {

/// The plan nodes for `planDays` days (day 1 is today, the last day the exam day) with at least
/// `minutesPerDay` minutes a day. Topics are objects with "title", "goal" and "minutes"; those
/// without a title are left out, and without any the plan is empty.
QList<ProjectNode> schedule(int planDays, int minutesPerDay, const AppStrings &strings,
                            const QJsonArray &topics);

/// The heading of a plan day: "Tag n" without an exam date, otherwise today, tomorrow, missed
/// or the weekday and date. `highestPlanDay` is the exam date's plan day.
QString dayLabel(const AppStrings &strings, int planDay, std::optional<QDate> examDate,
                 int highestPlanDay, const QDateTime &now);

/// A topic's minutes: its "minutes" truncated toward zero, 15 when absent, held to 5..30.
int _minutesOf(const QJsonObject &topic);

/// The one-line time summary of an exam plan: what is left in total and for the current day.
QString _timeSummary(const AppStrings &strings, const Project &project);

/// A duration in minutes as "n Min", "h Std" or "h Std m Min" (in the table's language).
QString _hm(const AppStrings &strings, int minutes);

} // namespace ExamPlanner
