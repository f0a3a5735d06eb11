/*
 * Tests how an exam plan is laid out over days, and how its day labels, durations and remaining
 * time are worded. Topics go in as JSON, ExamPlanner::schedule turns them into nodes, and shape()
 * folds those into a short string for comparison; a second pass checks general rules over many
 * plan sizes instead of exact plans. The label rows depend on local time with summer-time changes,
 * so main() sets the time zone before any test runs.
 */
#include "exam/exam_planner.h"

#include <QJsonDocument>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// An Undefined entry stands for a topic without the minutes key, which is different from one whose
// value is null.
QJsonArray topicsOf(const QList<QJsonValue> &minutes)
{
    // Titles count from 1 ("Thema 1"), so none is blank and no topic built here is skipped for
    // lack of a title.
    QJsonArray topics;
    for (qsizetype i = 0; i < minutes.size(); ++i) {
        QJsonObject topic{{u"title"_s, u"Thema %1"_s.arg(i + 1)}, {u"goal"_s, u"Ziel"_s}};
        if (!minutes[i].isUndefined())
            topic.insert(u"minutes"_s, minutes[i]);
        topics.append(topic);
    }
    return topics;
}

QJsonArray repeated(int count, int minutes)
{
    // The round brackets matter: with braces this would be a list of the two values count and
    // minutes.
    return topicsOf(QList<QJsonValue>(count, minutes));
}

QJsonArray parsed(const char *text)
{
    // Text that does not parse, or is no array, gives an empty array, so a typo in a row would
    // look like a plan without topics.
    return QJsonDocument::fromJson(text).array();
}

/// One word per node: plan day, L/T/F for lesson, test and final test, minutes.
QString shape(const QList<ProjectNode> &nodes)
{
    QStringList words;
    for (const ProjectNode &n : nodes) {
        // isFinalTest() has to be asked first, because isTest() is true for the final test as
        // well. Example: "2T12" is a practice test of 12 minutes on day 2.
        const QString kind = n.isFinalTest() ? u"F"_s : n.isTest() ? u"T"_s : u"L"_s;
        words.append(QString::number(n.day) + kind + QString::number(n.minutes));
    }
    return words.join(u' ');
}

QString times(int count, const QString &word)
{
    return QStringList(count, word).join(u' ');
}

QDateTime local(const char *text)
{
    // ISO text without an offset is read as local time, so the result depends on the zone set in
    // main().
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

ProjectNode planNode(int day, int minutes, bool done)
{
    // Sets what the time summary rows need; the remaining fields keep their defaults, so these
    // nodes have no title or id.
    ProjectNode n;
    n.day = day;
    n.minutes = minutes;
    n.done = done;
    return n;
}

} // namespace

class TestExamPlanner : public QObject
{
    Q_OBJECT

    const AppStrings de{u"de"_s};
    const AppStrings en{u"en"_s};

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. 7200 seconds are the
    // two hours Berlin is ahead of UTC in July; without usable zone data the offset would differ.
    void initTestCase()
    {
        // The day-label rows that cross a change to summer time rely on it.
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void schedule_data()
    {
        // In the notes below D is planDays, M minutesPerDay, L the learning days (D - 1, at least
        // 1) and T the sum of the topic minutes. N is T / L rounded up and C, the capacity of a
        // day, the larger of M and N. In the first row 75 / 10 gives N = 8, so C = 30 and two
        // topics fill a day. The fifth topic closes day 2, and as 2 is even a test goes in before
        // day 3 begins.
        QTest::addColumn<int>("planDays");
        QTest::addColumn<int>("minutesPerDay");
        QTest::addColumn<QJsonArray>("topics");
        QTest::addColumn<QString>("expected");

        // D = 11, M = 30, five topics of 15: L = 10, T = 75, N = 8, C = 30.
        QTest::newRow("worked example")
            << 11 << 30 << repeated(5, 15) << u"1L15 1L15 2L15 2L15 2T12 3L15 11F25"_s;
        QTest::newRow("no topics") << 11 << 30 << QJsonArray() << QString();
        // Blank, missing and null titles and non-objects leave nothing to learn, and then even the
        // final test is left out.
        QTest::newRow("no topic with a title")
            << 11 << 30 << parsed(R"([{"title":"  "},{"goal":"x"},{"title":null},"Thema",7])")
            << QString();
        QTest::newRow("untitled topics are skipped")
            << 11 << 30 << parsed(R"([{"title":" "},{"title":"A","minutes":15}])")
            << u"1L15 11F25"_s;
        // With one learning day N equals T, here 75, so the capacity takes in all five topics and
        // the final test shares their day.
        QTest::newRow("exam today: everything on day 1")
            << 1 << 30 << repeated(5, 15) << times(5, u"1L15"_s) + u" 1F25"_s;
        // The last day is kept for the final test, which leaves a single learning day, so the
        // lessons fall together as in the row before.
        QTest::newRow("exam tomorrow: lessons on day 1, final on day 2")
            << 2 << 30 << repeated(5, 15) << times(5, u"1L15"_s) + u" 2F25"_s;
        QTest::newRow("zero days count as one")
            << 0 << 30 << repeated(2, 15) << u"1L15 1L15 1F25"_s;
        QTest::newRow("negative days count as one")
            << -4 << 30 << repeated(2, 15) << u"1L15 1L15 1F25"_s;
        // L = 3, T = 15, N = 5: with 10 minutes a day the third topic moves on; with 5 it
        // would be the second.
        QTest::newRow("minutes per day below 10 count as 10")
            << 4 << 5 << repeated(3, 5) << u"1L5 1L5 2L5 4F25"_s;
        QTest::newRow("10 minutes per day") << 4 << 10 << repeated(3, 5) << u"1L5 1L5 2L5 4F25"_s;
        // Missing minutes become 15, 3 is raised to 5, 45 is cut to 30 and 12.9 loses its
        // fraction. One plan day keeps the spreading out of the picture.
        QTest::newRow("topic minutes: absent, 3, 45, 12.9")
            << 1 << 30 << topicsOf({QJsonValue::Undefined, 3, 45, 12.9})
            << u"1L15 1L5 1L30 1L12 1F25"_s;
        // Seven times 5 minutes would easily fit into 120, so it is the limit of six units that
        // moves the seventh topic to day 2.
        QTest::newRow("six units a day at most")
            << 30 << 120 << repeated(7, 5) << times(6, u"1L5"_s) + u" 2L5 30F25"_s;
        // Day 1 is the last learning day here. The limit of six cannot hold on it, as there is no
        // later day to move a lesson to.
        QTest::newRow("more than six on the last learning day")
            << 2 << 30 << repeated(8, 5) << times(8, u"1L5"_s) + u" 2F25"_s;
        // L = 9, T = 40, N = 5, C = 20.
        QTest::newRow("long topic still goes onto an empty day")
            << 10 << 20 << topicsOf({10, 30}) << u"1L10 2L30 10F25"_s;
        // T = 35 gives N = 4, so C = 20. The first topic is longer than that but is accepted
        // because the day is still empty; the second would make 35 and moves on.
        QTest::newRow("long topic opens the first day")
            << 10 << 20 << topicsOf({30, 5}) << u"1L30 2L5 10F25"_s;
        // L = 2, T = 60, N = 30: the material sets the capacity, not the 10 minutes asked.
        QTest::newRow("capacity grows when the material does not fit")
            << 3 << 10 << repeated(4, 15) << u"1L15 1L15 2L15 2L15 3F25"_s;
        // L = 2, T = 90, C = 45: day 2 is the last learning day and takes 60.
        QTest::newRow("last learning day takes the rest")
            << 3 << 10 << repeated(3, 30) << u"1L30 2L30 2L30 3F25"_s;
        // T = 210 over seven days gives C = 30, one topic a day. The tests come when days 2, 4 and
        // 6 are closed by the next lesson.
        QTest::newRow("tests after every second learning day")
            << 8 << 10 << repeated(7, 30)
            << u"1L30 2L30 2T12 3L30 4L30 4T12 5L30 6L30 6T12 7L30 8F25"_s;
        QTest::newRow("no test on the last learning day")
            << 4 << 10 << repeated(3, 30) << u"1L30 2L30 2T12 3L30 4F25"_s;
        // C = 20, so both topics go onto empty days of their own. Day 2 is even, but no lesson
        // follows to close it, and the test is tied to that closing.
        QTest::newRow("no test on a day that is never closed")
            << 4 << 10 << repeated(2, 30) << u"1L30 2L30 4F25"_s;
        // The four topics add up to exactly 60, so a day may be filled to its capacity and not
        // just to below it.
        QTest::newRow("everything fits on day 1")
            << 11 << 60 << repeated(4, 15) << times(4, u"1L15"_s) + u" 11F25"_s;
    }
    void schedule()
    {
        QFETCH(int, planDays);
        QFETCH(int, minutesPerDay);
        QFETCH(QJsonArray, topics);
        QFETCH(QString, expected);
        const QList<ProjectNode> nodes = ExamPlanner::schedule(planDays, minutesPerDay, de, topics);
        QCOMPARE(shape(nodes), expected);
        // Ids run through lessons and tests alike without gaps, and the group repeats the node's
        // day in words. A new plan starts with nothing done and no learning content yet.
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            QCOMPARE(nodes[i].id, u"n%1"_s.arg(i));
            QCOMPARE(nodes[i].group, u"Tag %1"_s.arg(nodes[i].day));
            QVERIFY(!nodes[i].done);
            QVERIFY(nodes[i].words.isEmpty());
            QVERIFY(nodes[i].check.isEmpty());
        }
    }

    void nodeTexts()
    {
        // The plain string is skipped and the title 42 becomes text, so five topics remain and the
        // shape equals the worked example of schedule_data.
        const QJsonArray topics = parsed(R"([
            {"title": "  Zellatmung ", "goal": " Die Schritte kennen ", "minutes": 15},
            "kein Objekt",
            {"title": 42, "minutes": 15},
            {"title": "Glykolyse", "goal": null, "minutes": 15},
            {"title": "Citratzyklus", "goal": "Bilanz", "minutes": 15},
            {"title": "Atmungskette", "minutes": 15}])");
        const QList<ProjectNode> nodes = ExamPlanner::schedule(11, 30, de, topics);
        // Fixes the positions used below: lessons at 0 to 3 and 5, the practice test at 4 and the
        // final test at 6.
        QCOMPARE(shape(nodes), u"1L15 1L15 2L15 2L15 2T12 3L15 11F25"_s);
        QCOMPARE(nodes[0].title, u"Zellatmung"_s);
        QCOMPARE(nodes[0].goal, u"Die Schritte kennen"_s);
        QCOMPARE(nodes[0].type, u"lesson"_s);
        QCOMPARE(nodes[1].title, u"42"_s);
        QCOMPARE(nodes[1].goal, QString());
        QCOMPARE(nodes[2].goal, QString());
        QCOMPARE(nodes[4].title, u"Übungsarbeit 1"_s);
        QCOMPARE(
            nodes[4].goal,
            u"Zeigt dir mit einer Note, was schon sitzt und was du noch einmal ansehen musst."_s);
        QCOMPARE(nodes[4].type, u"test"_s);
        QCOMPARE(nodes[4].group, u"Tag 2"_s);
        QCOMPARE(nodes[6].title, u"Generalprobe"_s);
        QCOMPARE(nodes[6].goal,
                 u"Die komplette Arbeit einmal unter echten Bedingungen – alles, was drankommt."_s);
        QCOMPARE(nodes[6].type, u"final_test"_s);
        QCOMPARE(nodes[6].group, u"Tag 11"_s);

        // Titles of test nodes and the day groups come from the AppStrings passed in; the
        // positions are the same as in the German plan.
        const QList<ProjectNode> english = ExamPlanner::schedule(11, 30, en, topics);
        QCOMPARE(english[4].title, u"Practice test 1"_s);
        QCOMPARE(english[6].title, u"Final mock exam"_s);
        QCOMPARE(english[0].group, u"Day 1"_s);
    }

    // The number counts earlier test nodes only, not the lessons between them.
    void practiceTestNumbering()
    {
        // This plan has practice tests on days 2, 4 and 6, with two lessons between them. If
        // lessons counted, the second test would not be number 2.
        const QList<ProjectNode> nodes = ExamPlanner::schedule(8, 10, de, repeated(7, 30));
        QStringList tests;
        for (const ProjectNode &n : nodes) {
            // The final test passes isTest() too, so it ends the list under its own title and
            // without a number.
            if (n.isTest())
                tests.append(n.title);
        }
        QCOMPARE(tests, QStringList({u"Übungsarbeit 1"_s, u"Übungsarbeit 2"_s, u"Übungsarbeit 3"_s,
                                     u"Generalprobe"_s}));
    }

    // What the plan page relies on, over many plan sizes.
    void invariants()
    {
        // The minutes lie within 5 to 30, so the bounds of single topics play no part here. 18 day
        // counts, 4 daily times, 4 patterns and 8 topic counts make 2304 plans.
        const QList<int> minuteSets[] = {{15}, {5, 30}, {30, 30, 5}, {12, 20, 8, 25}};
        for (int days = -1; days <= 16; ++days) {
            for (int perDay : {5, 10, 30, 90}) {
                for (const QList<int> &pattern : minuteSets) {
                    for (int count = 1; count <= 22; count += 3) {
                        QList<QJsonValue> minutes;
                        // A pattern is repeated until count is reached: {30, 30, 5} with four
                        // topics gives 30, 30, 5, 30.
                        for (int i = 0; i < count; ++i)
                            minutes.append(pattern[i % pattern.size()]);
                        const auto nodes =
                            ExamPlanner::schedule(days, perDay, de, topicsOf(minutes));
                        // The three arg() calls fill %1 to %3, and %4 stays open until the plan
                        // itself is put in on the next statement.
                        const QString where =
                            u"D=%1 M=%2 n=%3: %4"_s.arg(days).arg(perDay).arg(count);
                        // schedule() counts zero and negative days as one, so the expectation has
                        // to be raised in the same way.
                        checkInvariants(nodes, std::max(days, 1), count, where.arg(shape(nodes)));
                    }
                }
            }
        }
    }

    void minutesOf_data()
    {
        QTest::addColumn<QJsonValue>("minutes");
        QTest::addColumn<int>("expected");
        // Whatever cannot be read as a number falls back to 15; numbers are held to 5 to 30
        // instead of being replaced.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 15;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 15;
        QTest::newRow("3 becomes 5") << QJsonValue(3) << 5;
        QTest::newRow("45 becomes 30") << QJsonValue(45) << 30;
        QTest::newRow("12.9 becomes 12") << QJsonValue(12.9) << 12;
        // The fraction is cut off, not rounded, otherwise this would be 30.
        QTest::newRow("29.999 becomes 29") << QJsonValue(29.999) << 29;
        QTest::newRow("lower bound") << QJsonValue(5) << 5;
        QTest::newRow("upper bound") << QJsonValue(30) << 30;
        // Just below the lower bound, so it is raised to 5 like the plain 3.
        QTest::newRow("4.99 becomes 5") << QJsonValue(4.99) << 5;
        QTest::newRow("negative") << QJsonValue(-7) << 5;
        // 1e300 is far outside the range of int, yet it still counts as too long and gives 30, not
        // the fallback of 15.
        QTest::newRow("huge") << QJsonValue(1e300) << 30;
        // Digits in a string are accepted, with blanks around them ignored, as models sometimes
        // quote their numbers.
        QTest::newRow("number as text") << QJsonValue(u" 20 "_s) << 20;
        QTest::newRow("other text") << QJsonValue(u"zwanzig"_s) << 15;
        QTest::newRow("boolean") << QJsonValue(true) << 15;
    }
    void minutesOf()
    {
        QFETCH(QJsonValue, minutes);
        QFETCH(int, expected);
        QJsonObject topic{{u"title"_s, u"T"_s}};
        // An Undefined column value leaves the key out altogether, so the "absent" row differs
        // from the null one.
        if (!minutes.isUndefined())
            topic.insert(u"minutes"_s, minutes);
        QCOMPARE(ExamPlanner::_minutesOf(topic), expected);
    }

    void dayLabel_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("planDay");
        QTest::addColumn<QDate>("examDate");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("expected");

        // A plan day's date is counted back from the exam, which lies on the highest day: with
        // Friday the 14th as day 5, day 3 is two days earlier, Wednesday the 12th, and day 1 is
        // this Monday.
        const QDateTime monday = local("2025-03-10T09:00:00");
        const QDate friday(2025, 3, 14);
        // The invalid QDate means that no date is set; without one there is nothing to count from
        // and the plain day number is shown.
        QTest::newRow("no exam date") << u"de"_s << monday << 3 << QDate() << 5 << u"Tag 3"_s;
        QTest::newRow("today") << u"de"_s << monday << 1 << friday << 5 << u"Heute"_s;
        QTest::newRow("tomorrow") << u"de"_s << monday << 2 << friday << 5 << u"Morgen"_s;
        QTest::newRow("weekday form") << u"de"_s << monday << 3 << friday << 5 << u"Mi, 12.03."_s;
        QTest::newRow("exam day") << u"de"_s << monday << 5 << friday << 5 << u"Fr, 14.03."_s;
        // Day 0 falls on Sunday the 9th, the day before now.
        QTest::newRow("missed") << u"de"_s << monday << 0 << friday << 5 << u"Verpasst"_s;
        // The language changes the weekday's name, while the date keeps its day-first form.
        QTest::newRow("english") << u"en"_s << monday << 3 << friday << 5 << u"Wed, 12.03."_s;
        QTest::newRow("english today") << u"en"_s << monday << 1 << friday << 5 << u"Today"_s;

        // With 2 February as day 5, day 1 is 29 January and day 2 the 30th. The late hour must not
        // push today into tomorrow: dates are compared, not spans of time.
        const QDateTime lateJan30 = local("2025-01-30T22:30:00");
        const QDate feb2(2025, 2, 2);
        QTest::newRow("month end: missed")
            << u"de"_s << lateJan30 << 1 << feb2 << 5 << u"Verpasst"_s;
        QTest::newRow("month end: today") << u"de"_s << lateJan30 << 2 << feb2 << 5 << u"Heute"_s;
        QTest::newRow("month end: tomorrow is the 31st")
            << u"de"_s << lateJan30 << 3 << feb2 << 5 << u"Morgen"_s;
        QTest::newRow("month end: 1 February")
            << u"de"_s << lateJan30 << 4 << feb2 << 5 << u"Sa, 01.02."_s;
        QTest::newRow("month end: exam day")
            << u"de"_s << lateJan30 << 5 << feb2 << 5 << u"So, 02.02."_s;
        // Day 3 is the exam day, 2 January, two dates ahead although just over 24 hours away, so
        // it gets the weekday form.
        QTest::newRow("year end") << u"de"_s << local("2025-12-31T23:59:00") << 3
                                  << QDate(2026, 1, 2) << 3 << u"Fr, 02.01."_s;
        // 1 January begins one minute after now and is still tomorrow.
        QTest::newRow("year end: tomorrow") << u"de"_s << local("2025-12-31T23:59:00") << 2
                                            << QDate(2026, 1, 2) << 3 << u"Morgen"_s;
        // Plan dates counted in 24-hour steps back from the exam land a day early here.
        QTest::newRow("summer time starts between plan days")
            << u"de"_s << local("2025-03-29T23:30:00") << 2 << QDate(2025, 3, 31) << 3
            << u"Morgen"_s;
        // Only 23 hours lie between these two midnights.
        QTest::newRow("summer time starts between today and the day")
            << u"de"_s << local("2025-03-30T10:00:00") << 2 << QDate(2025, 3, 31) << 2
            << u"Morgen"_s;
        // 26 October has 25 hours here. The exam is two dates ahead and must not slip to "Morgen"
        // or to a neighbouring weekday.
        QTest::newRow("winter time starts between plan days")
            << u"de"_s << local("2025-10-26T12:00:00") << 3 << QDate(2025, 10, 28) << 3
            << u"Di, 28.10."_s;
        // 23:30 UTC on the 9th is 00:30 on the 10th in Berlin, which is day 1 of this plan. Read
        // as a UTC date, the label would be "Morgen".
        QTest::newRow("now given in UTC is read locally")
            << u"de"_s << QDateTime(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC) << 1 << friday << 5
            << u"Heute"_s;
    }
    void dayLabel()
    {
        QFETCH(QString, lang);
        QFETCH(QDateTime, now);
        QFETCH(int, planDay);
        QFETCH(QDate, examDate);
        QFETCH(int, highest);
        QFETCH(QString, expected);
        // The table marks a missing date by an invalid QDate, and this turns it into the empty
        // optional that dayLabel() takes.
        const std::optional<QDate> date =
            examDate.isValid() ? std::optional<QDate>(examDate) : std::nullopt;
        QCOMPARE(ExamPlanner::dayLabel(AppStrings(lang), planDay, date, highest, now), expected);
    }

    void hm_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("expected");
        // A part that is zero is left out, as in "1 Std" for 60, but 0 itself still needs a text.
        QTest::newRow("0") << u"de"_s << 0 << u"0 Min"_s;
        QTest::newRow("59") << u"de"_s << 59 << u"59 Min"_s;
        QTest::newRow("60") << u"de"_s << 60 << u"1 Std"_s;
        QTest::newRow("75") << u"de"_s << 75 << u"1 Std 15 Min"_s;
        QTest::newRow("120") << u"de"_s << 120 << u"2 Std"_s;
        QTest::newRow("121") << u"de"_s << 121 << u"2 Std 1 Min"_s;
        QTest::newRow("english 75") << u"en"_s << 75 << u"1 h 15 min"_s;
        QTest::newRow("english 45") << u"en"_s << 45 << u"45 min"_s;
    }
    void hm()
    {
        QFETCH(QString, lang);
        QFETCH(int, minutes);
        QFETCH(QString, expected);
        QCOMPARE(ExamPlanner::_hm(AppStrings(lang), minutes), expected);
    }

    void timeSummary_data()
    {
        QTest::addColumn<QList<ProjectNode>>("nodes");
        QTest::addColumn<QString>("expected");
        // The same sentence covers an empty plan, a finished one and one whose open nodes have no
        // minutes: what counts is that no time is left.
        const QString done = u"Alles abgearbeitet – du bist bereit."_s;
        QTest::newRow("no nodes") << QList<ProjectNode>() << done;
        QTest::newRow("all done") << QList<ProjectNode>{planNode(1, 15, true),
                                                        planNode(2, 25, true)}
                                  << done;
        QTest::newRow("open nodes without minutes")
            << QList<ProjectNode>{planNode(1, 15, true), planNode(0, 0, false)} << done;
        // Open nodes add up to 15 + 15 + 12 + 15 + 25 = 82 minutes, that is 1 hour 22. The first
        // open node is on day 2, and that day's open nodes make 15 + 15 + 12 = 42.
        QTest::newRow("plan under way")
            << QList<ProjectNode>{planNode(1, 15, true),  planNode(1, 15, true),
                                  planNode(2, 15, false), planNode(2, 15, false),
                                  planNode(2, 12, false), planNode(3, 15, false),
                                  planNode(11, 25, false)}
            << u"Noch ca. 1 Std 22 Min insgesamt · heute 42 Min"_s;
        // The total is 10 + 20 + 5 = 35. Today is day 1 with 10 + 5 = 15: the later node of day 1
        // counts although day 2 lies between, and the finished 30 minutes do not.
        QTest::newRow("the current day is that of the first open node")
            << QList<ProjectNode>{planNode(1, 10, false), planNode(2, 20, false),
                                  planNode(1, 5, false), planNode(1, 30, true)}
            << u"Noch ca. 35 Min insgesamt · heute 15 Min"_s;
        QTest::newRow("whole hours")
            << QList<ProjectNode>{planNode(4, 30, false), planNode(4, 30, false)}
            << u"Noch ca. 1 Std insgesamt · heute 1 Std"_s;
    }
    void timeSummary()
    {
        QFETCH(QList<ProjectNode>, nodes);
        QFETCH(QString, expected);
        Project project;
        project.kind = u"exam"_s;
        project.nodes = nodes;
        QCOMPARE(ExamPlanner::_timeSummary(de, project), expected);
    }

    void timeSummaryOfAFreshPlan()
    {
        // The plan of the worked example: five lessons of 15, a test of 12 and the final of 25
        // make 112 minutes, 1 hour 52, and day 1 holds 30 of them. "Today" is thus taken from the
        // plan, not from a clock.
        Project project;
        project.nodes = ExamPlanner::schedule(11, 30, en, repeated(5, 15));
        QCOMPARE(ExamPlanner::_timeSummary(en, project),
                 u"Approx. 1 h 52 min left in total · 30 min today"_s);
    }

private:
    // Checks the rules that hold for any plan with at least one topic, whatever its exact layout.
    // days must already be raised to at least 1, and topics counts those with a title. where goes
    // into the message of a failed check, so the plan can be rebuilt from it.
    static void checkInvariants(const QList<ProjectNode> &nodes, int days, int topics,
                                const QString &where)
    {
        const QByteArray w = where.toUtf8();
        // The last day belongs to the final test, unless the plan has one day and lessons and
        // final share it.
        const int learningDays = days > 1 ? days - 1 : 1;
        QVERIFY2(!nodes.isEmpty(), w);
        int lessons = 0;
        int finals = 0;
        QHash<int, int> lessonsPerDay;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const ProjectNode &n = nodes[i];
            QVERIFY2(n.id == u"n%1"_s.arg(i), w);
            // Days may repeat or leave gaps but never go back; the plan is read from top to
            // bottom.
            if (i > 0)
                QVERIFY2(nodes[i - 1].day <= n.day, w);
            if (n.isFinalTest()) {
                ++finals;
                QVERIFY2(i == nodes.size() - 1 && n.day == days, w);
            } else if (n.isTest()) {
                // The day's last node, on an even learning day that is followed by another.
                QVERIFY2(i + 1 < nodes.size() && nodes[i + 1].day > n.day, w);
                // On the last learning day the final test is next, so a practice test there is
                // ruled out even when the day is even.
                QVERIFY2(n.day % 2 == 0 && n.day < learningDays, w);
                QVERIFY2(!nodes[i - 1].isTest(), w);
            } else {
                ++lessons;
                QVERIFY2(n.day >= 1 && n.day <= learningDays, w);
                QVERIFY2(n.minutes >= 5 && n.minutes <= 30, w);
                // Tests are not counted, so the limit of six below applies to lessons alone.
                ++lessonsPerDay[n.day];
            }
        }
        QVERIFY2(finals == 1, w);
        // No topic may be lost or split, however tight the plan is.
        QVERIFY2(lessons == topics, w);
        // The last learning day may hold more than six, since what is left over has no later
        // learning day to go to.
        for (auto it = lessonsPerDay.begin(); it != lessonsPerDay.end(); ++it)
            QVERIFY2(it.value() <= 6 || it.key() == learningDays, w);
    }
};

// Written out instead of using a QTEST macro so that the zone is fixed before the first date is
// worked out. The 1 replaces a TZ already set in the environment, and tzset() makes the C library
// read it again.
int main(int argc, char *argv[])
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestExamPlanner test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exam_planner.moc"
