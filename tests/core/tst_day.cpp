/*
 * Checks the Day functions, which turn moments into local day keys, step and parse keys, tell
 * whether one is due and count the days between two. The table-driven tests come in pairs: a slot
 * ending in _data fills rows, and Qt Test runs the slot of the same name once per row. The current
 * time is passed in as an argument, so the results do not hang on the day of the run. The rows
 * around the clock changes need the zone that main sets before any date is built, and initTestCase
 * confirms it first.
 */
#include "learning/day.h"

#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

// Day keys are local calendar days; the tests pin the local zone to one with summer time.
class TestDay : public QObject
{
    Q_OBJECT

    static QDateTime local(const QString &text) { return QDateTime::fromString(text, Qt::ISODate); }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so a wrong zone shows
    // up here and not as odd failures in the tables.
    void initTestCase()
    {
        // Offsets are in seconds: two hours ahead of UTC in July, one hour in January. A zone
        // without summer time fails one of the two lines.
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
        QCOMPARE(QDateTime(QDate(2025, 1, 1), QTime(12, 0)).offsetFromUtc(), 3600);
    }

    void from_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("key");
        // The year keeps its leading zero. Without four digits, keys would no longer sort as text
        // in date order.
        QTest::newRow("padded") << local(u"0987-03-04T10:00:00"_s) << u"0987-03-04"_s;
        QTest::newRow("last minute of a day") << local(u"2025-12-31T23:59:59"_s) << u"2025-12-31"_s;
        // Midnight belongs to the day it opens, one second after the row above.
        QTest::newRow("midnight") << local(u"2026-01-01T00:00:00"_s) << u"2026-01-01"_s;
        // 22:30 UTC is already the next day in Berlin summer time.
        QTest::newRow("utc input is read locally")
            << QDateTime(QDate(2025, 3, 30), QTime(22, 30), Qt::UTC) << u"2025-03-31"_s;
    }
    void from()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, key);
        // Given the same moment, from and today must agree on the key.
        QCOMPARE(Day::from(when), key);
        QCOMPARE(Day::today(when), key);
    }

    // Steps are calendar days, not blocks of 24 hours; n may be zero or negative.
    void plus_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("key");
        QTest::newRow("zero") << local(u"2025-05-10T08:00:00"_s) << 0 << u"2025-05-10"_s;
        QTest::newRow("month end") << local(u"2025-01-31T12:00:00"_s) << 1 << u"2025-02-01"_s;
        QTest::newRow("leap day") << local(u"2024-02-28T12:00:00"_s) << 1 << u"2024-02-29"_s;
        QTest::newRow("no leap day") << local(u"2025-02-28T12:00:00"_s) << 1 << u"2025-03-01"_s;
        // 31 days lead from 31 December to 31 January, and the other 4 to 4 February.
        QTest::newRow("year end") << local(u"2025-12-31T18:00:00"_s) << 35 << u"2026-02-04"_s;
        QTest::newRow("backwards") << local(u"2025-03-01T09:00:00"_s) << -1 << u"2025-02-28"_s;
        // A 23-hour day: adding 24 hours at 23:30 would skip the 30th.
        QTest::newRow("into summer time late evening")
            << local(u"2025-03-29T23:30:00"_s) << 1 << u"2025-03-30"_s;
        // A 25-hour day: adding 24 hours at 00:30 would stay on the 26th.
        QTest::newRow("into winter time just after midnight")
            << local(u"2025-10-26T00:30:00"_s) << 1 << u"2025-10-27"_s;
    }
    void plus()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, n);
        QFETCH(QString, key);
        QCOMPARE(Day::plus(n, now), key);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDate>("date"); // invalid: nothing
        QTest::newRow("plain") << u"2025-06-15"_s << QDate(2025, 6, 15);
        QTest::newRow("unpadded") << u"2025-6-5"_s << QDate(2025, 6, 5);
        // Out-of-range numbers are carried over, not rejected: month 13 of 2025 is month 1 of
        // 2026.
        QTest::newRow("month 13 rolls into next year") << u"2025-13-01"_s << QDate(2026, 1, 1);
        // February 2025 has 28 days, so day 30 lies two days past its end, on 2 March. With 29
        // days in 2024 it is 1 March.
        QTest::newRow("30 February rolls into March") << u"2025-02-30"_s << QDate(2025, 3, 2);
        QTest::newRow("30 February in a leap year") << u"2024-02-30"_s << QDate(2024, 3, 1);
        QTest::newRow("day 0 is the last of the month before")
            << u"2025-03-00"_s << QDate(2025, 2, 28);
        QTest::newRow("month 0 is December before") << u"2025-00-10"_s << QDate(2024, 12, 10);
        QTest::newRow("empty") << QString() << QDate();
        // The shape is strict where the ranges are not: exactly three parts, split by hyphens,
        // each a whole number.
        QTest::newRow("slashes") << u"2025/01/01"_s << QDate();
        QTest::newRow("two parts") << u"2025-01"_s << QDate();
        QTest::newRow("four parts") << u"2025-01-01-01"_s << QDate();
        QTest::newRow("not a number") << u"2025-Jan-01"_s << QDate();
        QTest::newRow("trailing letters") << u"2025-01-01x"_s << QDate();
    }
    void parse()
    {
        QFETCH(QString, key);
        QFETCH(QDate, date);
        const auto parsed = Day::parse(key);
        // The expected date doubles as the flag: an invalid one means parse must give nothing, and
        // then there is no value to compare.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    void isDue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // The two moments lie one minute apart, on either side of midnight.
        const QDateTime evening = local(u"2025-03-10T23:59:00"_s);
        const QDateTime morning = local(u"2025-03-11T00:00:00"_s);
        // A key that cannot be read counts as due, whatever the time.
        QTest::newRow("empty is due") << QString() << evening << true;
        QTest::newRow("garbage is due") << u"morgen"_s << evening << true;
        QTest::newRow("today") << u"2025-03-10"_s << evening << true;
        QTest::newRow("yesterday") << u"2025-03-09"_s << evening << true;
        QTest::newRow("tomorrow") << u"2025-03-11"_s << evening << false;
        QTest::newRow("tomorrow becomes today at midnight") << u"2025-03-11"_s << morning << true;
    }
    void isDue()
    {
        QFETCH(QString, key);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(Day::isDue(key, now), due);
    }

    // The result is b minus a, so it is negative when b is the earlier day.
    void diff_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("days"); // -999: nothing
        QTest::newRow("same day") << u"2025-04-02"_s << u"2025-04-02"_s << 0;
        QTest::newRow("two days") << u"2025-01-01"_s << u"2025-01-03"_s << 2;
        QTest::newRow("backwards") << u"2025-01-03"_s << u"2025-01-01"_s << -2;
        QTest::newRow("over a leap day") << u"2024-02-28"_s << u"2024-03-01"_s << 2;
        QTest::newRow("over new year") << u"2025-12-30"_s << u"2026-01-02"_s << 3;
        // Local midnights three days apart are 71 hours apart here; they are still 3 days.
        QTest::newRow("over the change to summer time") << u"2025-03-29"_s << u"2025-04-01"_s << 3;
        QTest::newRow("yesterday across summer time") << u"2025-03-30"_s << u"2025-03-31"_s << 1;
        QTest::newRow("over the change to winter time") << u"2025-10-25"_s << u"2025-10-28"_s << 3;
        QTest::newRow("first unreadable") << u""_s << u"2025-01-01"_s << -999;
        QTest::newRow("second unreadable") << u"2025-01-01"_s << u"2025.01.02"_s << -999;
    }
    void diff()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, days);
        const auto d = Day::diff(a, b);
        // The marker stands for an empty result, so no row can expect a real difference of -999
        // days.
        if (days == -999) {
            QVERIFY(!d.has_value());
        } else {
            QVERIFY(d.has_value());
            QCOMPARE(*d, days);
        }
    }

    // Plain text comparison of keys must give date order, also across month and year ends.
    void keysSortLikeDates()
    {
        const QDateTime start = local(u"2024-12-25T12:00:00"_s);
        QString previous = Day::plus(0, start);
        // Each key is counted from the start, not from the key before. The 399 steps end on
        // 2026-01-28, so they cross two year ends and both clock changes of 2025.
        for (int n = 1; n < 400; ++n) {
            const QString next = Day::plus(n, start);
            QVERIFY2(previous < next, qPrintable(previous + u" !< "_s + next));
            QCOMPARE(Day::diff(Day::plus(0, start), next), n);
            previous = next;
        }
    }
};

int main(int argc, char *argv[])
{
    // The 1 lets this replace a TZ already set in the environment. It has to come before the first
    // use of local time, and tzset makes the C library take it over.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestDay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_day.moc"
