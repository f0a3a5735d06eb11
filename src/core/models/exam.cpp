/*
 * Loads and saves exam records and derives the figures and texts shown for them. Loading an
 * ExamInfo loads its attempts in turn, and an exception from one attempt ends the whole load.
 * Saving goes through the ordered form, from which the plain object is made, so both carry the
 * same fields. The countdown and the question whether the exam is over both rest on daysLeft, and
 * the caller supplies the present.
 */
#include "exam.h"

#include "exam/grading.h"
#include "learning/day.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

ExamAttempt ExamAttempt::fromJson(const QJsonObject &json)
{
    ExamAttempt a;
    a.day = RecordJson::text(json.value(u"day"_s));
    a.label = RecordJson::text(json.value(u"label"_s));
    a.total = RecordJson::truncatedInt(json.value(u"total"_s), 0, u"ExamAttempt.total"_s);
    a.correct = RecordJson::truncatedInt(json.value(u"correct"_s), 0, u"ExamAttempt.correct"_s);
    const QJsonValue topics = json.value(u"weak_topics"_s);
    if (!RecordJson::isAbsent(topics)) {
        if (!topics.isArray())
            throw DataFormatError(u"ExamAttempt.weak_topics: stored value is not a list"_s);
        // Like every text of the records: the text form, with null entries left out.
        for (const QJsonValue &topic : topics.toArray()) {
            if (!RecordJson::isAbsent(topic))
                a.weakTopics.append(RecordJson::text(topic));
        }
    }
    return a;
}

OrderedJsonObject ExamAttempt::toOrderedJson() const
{
    OrderedJsonObject out;
    out.insert(u"day"_s, day)
        .insert(u"label"_s, label)
        .insert(u"total"_s, total)
        .insert(u"correct"_s, correct);
    // Reading accepts an absent list, so leaving out an empty one loses nothing.
    if (!weakTopics.isEmpty())
        out.insert(u"weak_topics"_s, QJsonArray::fromStringList(weakTopics));
    return out;
}

QJsonObject ExamAttempt::toJson() const
{
    return toOrderedJson().toObject();
}

int ExamAttempt::percent() const
{
    return Grading::percent(correct, total);
}

int ExamAttempt::grade() const
{
    return Grading::grade(correct, total);
}

QString ExamAttempt::gradeName() const
{
    return Grading::gradeName(grade());
}

ExamInfo ExamInfo::fromJson(const QJsonObject &json)
{
    ExamInfo e;
    e.subject = RecordJson::text(json.value(u"subject"_s));
    // The member's initial value is passed as the fallback, which keeps the default label in one
    // place; minutesPerDay works the same way.
    e.examType = RecordJson::text(json.value(u"exam_type"_s), e.examType);
    e.date = RecordJson::text(json.value(u"date"_s));
    e.scope = RecordJson::text(json.value(u"scope"_s));
    e.minutesPerDay = RecordJson::truncatedInt(json.value(u"minutes_per_day"_s), e.minutesPerDay,
                                               u"ExamInfo.minutes_per_day"_s);
    for (const QJsonObject &attempt :
         RecordJson::objectList(json.value(u"attempts"_s), u"ExamInfo.attempts"_s))
        e.attempts.append(ExamAttempt::fromJson(attempt));
    return e;
}

OrderedJsonObject ExamInfo::toOrderedJson() const
{
    OrderedJsonArray list;
    for (const ExamAttempt &attempt : attempts)
        list.append(attempt.toOrderedJson());
    OrderedJsonObject out;
    out.insert(u"subject"_s, subject)
        .insert(u"exam_type"_s, examType)
        .insert(u"date"_s, date)
        .insert(u"scope"_s, scope)
        .insert(u"minutes_per_day"_s, minutesPerDay)
        .insert(u"attempts"_s, list);
    return out;
}

QJsonObject ExamInfo::toJson() const
{
    return toOrderedJson().toObject();
}

int ExamInfo::daysLeft(const QDateTime &now) const
{
    // Today comes first so that days ahead are positive: from 2025-03-05 to 2025-03-07 is 2.
    return Day::diff(Day::today(now), date).value_or(0);
}

bool ExamInfo::isOver(const QDateTime &now) const
{
    return daysLeft(now) < 0;
}

QString ExamInfo::countdown(const QDateTime &now) const
{
    const int n = daysLeft(now);
    if (n < 0)
        return u"vorbei"_s;
    if (n == 0)
        return u"heute"_s;
    if (n == 1)
        return u"morgen"_s;
    // The tests above leave only n of 2 or more, so the plural is right.
    return u"in %1 Tagen"_s.arg(n);
}

QString ExamInfo::dateLabel() const
{
    const auto parsed = Day::parse(date);
    if (!parsed)
        return date;
    static const QStringList weekdays{u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s,
                                      u"Fr"_s, u"Sa"_s, u"So"_s};
    // dayOfWeek runs from 1 (Monday) to 7, hence the minus 1. "2025-03-07" is a Friday, takes
    // entry 4 and becomes "Fr, 07.03."; a rolled-over "2025-02-30" shows as "So, 02.03.".
    return u"%1, %2.%3."_s.arg(weekdays[parsed->dayOfWeek() - 1])
        .arg(parsed->day(), 2, 10, QLatin1Char('0'))
        .arg(parsed->month(), 2, 10, QLatin1Char('0'));
}

std::optional<ExamAttempt> ExamInfo::lastAttempt() const
{
    if (attempts.isEmpty())
        return std::nullopt;
    // Attempts are held oldest first, so the last entry is the newest.
    return attempts.last();
}

QStringList ExamInfo::weakTopics() const
{
    const auto last = lastAttempt();
    return last ? last->weakTopics : QStringList();
}
