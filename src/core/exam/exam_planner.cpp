/*
 * Lays out an exam plan and words its times. schedule makes one pass over the topics, filling a
 * day until its minutes or lesson count are used up, then closes it and moves on; testNode adds
 * practice tests on the way and the mock exam at the end. _minutesOf supplies topic lengths both
 * for the capacity estimate and for the lessons, so the two agree. dayLabel and _timeSummary later
 * read the plan day numbers given out here.
 */
#include "exam_planner.h"

#include "models/record_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace ExamPlanner {

namespace {

// Caps a day made of very short lessons: with 5-minute topics and 60 minutes of capacity, a day
// closes after 6 lessons and 30 minutes. The last learning day is exempt.
constexpr int kMaxUnitsPerDay = 6;
constexpr int kPracticeTestMinutes = 12;
constexpr int kFinalTestMinutes = 25;

QString dayHeading(const AppStrings &strings, int day)
{
    return strings.t(u"dayN"_s, {{u"n"_s, QString::number(day)}});
}

// `counter` is shared with the lessons by reference, so ids run on in list order across lessons
// and tests. The caller appends the returned node itself.
ProjectNode testNode(const AppStrings &strings, const QList<ProjectNode> &nodes, int &counter,
                     int day, bool final)
{
    ProjectNode node;
    node.id = ProjectNode::idFor(counter++);
    node.group = dayHeading(strings, day);
    node.day = day;
    if (final) {
        node.title = strings.t(u"finalMockExam"_s);
        node.goal = strings.t(u"finalMockExamGoal"_s);
        node.type = u"final_test"_s;
        node.minutes = kFinalTestMinutes;
    } else {
        // The number comes from the tests already in the list, so the node must not be appended
        // before this count. The final exam is added last and never shifts it.
        const auto earlier = std::count_if(nodes.begin(), nodes.end(),
                                           [](const ProjectNode &n) { return n.isTest(); });
        node.title = strings.t(u"practiceTestN"_s, {{u"n"_s, QString::number(earlier + 1)}});
        node.goal = strings.t(u"practiceTestGoal"_s);
        node.type = u"test"_s;
        node.minutes = kPracticeTestMinutes;
    }
    return node;
}

} // namespace

int _minutesOf(const QJsonObject &topic)
{
    const QJsonValue value = topic.value(u"minutes"_s);
    // Stays in force when the value is absent, of another type or unreadable text. Examples:
    // "12.9" gives 12, "45" gives 30, "abc" gives 15.
    double minutes = 15;
    if (value.isDouble()) {
        minutes = value.toDouble();
    } else if (value.isString()) {
        // The plan comes from the AI, which sometimes writes numbers as text.
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            minutes = parsed;
    }
    // Clamped as a real number first: truncating an out-of-range double is undefined.
    return int(std::trunc(std::clamp(minutes, 5.0, 30.0)));
}

QList<ProjectNode> schedule(int planDays, int minutesPerDay, const AppStrings &strings,
                            const QJsonArray &topics)
{
    QList<QJsonObject> kept;
    for (const QJsonValue &topic : topics) {
        const QJsonObject object = topic.toObject();
        if (!RecordJson::text(object.value(u"title"_s)).trimmed().isEmpty())
            kept.append(object);
    }
    if (kept.isEmpty())
        return {};

    const int days = std::max(planDays, 1);
    // The last day is kept free for the exam. A one-day plan has no day to spare, so its lessons
    // and the exam share day 1.
    const int learningDays = days > 1 ? days - 1 : 1;
    const int dailyMinutes = std::max(minutesPerDay, 10);
    qint64 total = 0;
    for (const QJsonObject &topic : kept)
        total += _minutesOf(topic);
    // Rounded up, so that the days together can hold the total: 100 minutes over 3 days need 34
    // each, not 33. When this exceeds the learner's daily minutes it wins, and days grow longer
    // rather than topics being dropped.
    const qint64 needed = (total + learningDays - 1) / learningDays;
    const qint64 capacity = std::max<qint64>(dailyMinutes, needed);

    // Example: six 30-minute topics, 4 days, 45 minutes a day. Three learning days need 60 minutes
    // each, so lessons 1 and 2 fall on day 1, 3 and 4 on day 2 followed by a practice test, 5 and
    // 6 on day 3, and the mock exam on day 4.
    QList<ProjectNode> nodes;
    int counter = 0;
    int day = 1;
    qint64 used = 0;
    int units = 0;
    int closedDays = 0;
    int unitsSinceTest = 0;
    for (const QJsonObject &topic : kept) {
        // The day is closed before the lesson that no longer fits. Requiring at least one unit
        // keeps a lesson longer than the capacity from leaving an empty day behind; it gets a day
        // to itself.
        const int m = _minutesOf(topic);
        // The last learning day takes whatever is left, however long.
        if (day < learningDays &&
            ((used + m > capacity && units > 0) || units >= kMaxUnitsPerDay)) {
            ++closedDays;
            // Runs before `day` advances, so the test belongs to the day just closed. The last
            // learning day is never closed here, which leaves the mock exam to follow it directly.
            if (closedDays >= 2 && unitsSinceTest > 0) {
                nodes.append(testNode(strings, nodes, counter, day, false));
                closedDays = 0;
                unitsSinceTest = 0;
            }
            ++day;
            used = 0;
            units = 0;
        }
        ProjectNode lesson;
        lesson.id = ProjectNode::idFor(counter++);
        lesson.title = RecordJson::text(topic.value(u"title"_s)).trimmed();
        lesson.goal = RecordJson::text(topic.value(u"goal"_s)).trimmed();
        lesson.group = dayHeading(strings, day);
        lesson.day = day;
        lesson.minutes = m;
        nodes.append(lesson);
        used += m;
        ++units;
        ++unitsSinceTest;
    }
    // Uses `days`, not `day`: topics may run out early, yet the exam stays on the plan's last day.
    nodes.append(testNode(strings, nodes, counter, days, true));
    return nodes;
}

QString dayLabel(const AppStrings &strings, int planDay, std::optional<QDate> examDate,
                 int highestPlanDay, const QDateTime &now)
{
    if (!examDate)
        return dayHeading(strings, planDay);
    // Whole calendar days, not multiples of 24 hours, which land on the wrong date when the
    // span crosses a change to or from summer time.
    const QDate date = examDate->addDays(-(qint64(highestPlanDay) - planDay));
    const qint64 diff = now.toLocalTime().date().daysTo(date);
    if (diff == 0)
        return strings.t(u"today"_s);
    if (diff == 1)
        return strings.t(u"tomorrow"_s);
    if (diff < 0)
        return strings.t(u"missed"_s);
    const QString dayMonth = u"%1.%2."_s.arg(date.day(), 2, 10, QLatin1Char('0'))
                                 .arg(date.month(), 2, 10, QLatin1Char('0'));
    const QStringList weekdays = strings.t(u"weekdaysShort"_s).split(u',');
    // A table without seven names would otherwise index out of range.
    if (weekdays.size() < 7)
        return dayMonth;
    // QDate counts weekdays from Monday as 1, so the translated list must start with Monday.
    return weekdays[date.dayOfWeek() - 1].trimmed() + u", "_s + dayMonth;
}

QString _hm(const AppStrings &strings, int minutes)
{
    if (minutes < 60)
        return strings.t(u"minutesShort"_s, {{u"n"_s, QString::number(minutes)}});
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return strings.t(u"hoursShort"_s, {{u"h"_s, QString::number(hours)}});
    return strings.t(u"hoursMinutesShort"_s,
                     {{u"h"_s, QString::number(hours)}, {u"m"_s, QString::number(rest)}});
}

QString _timeSummary(const AppStrings &strings, const Project &project)
{
    qint64 rest = 0;
    std::optional<int> currentDay;
    qint64 today = 0;
    for (const ProjectNode &node : project.nodes) {
        if (node.done)
            continue;
        rest += node.minutes;
        // The current day is that of the first unfinished node in list order, not today's calendar
        // date, so a learner who is behind sees the minutes of the day still open.
        if (!currentDay)
            currentDay = node.day;
        if (node.day == *currentDay)
            today += node.minutes;
    }
    if (rest == 0)
        return strings.t(u"allWorkedThrough"_s);
    const auto clampInt = [](qint64 v) {
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    };
    return strings.t(u"timeLeftTotal"_s, {{u"rest"_s, _hm(strings, clampInt(rest))},
                                          {u"today"_s, _hm(strings, clampInt(today))}});
}

} // namespace ExamPlanner
