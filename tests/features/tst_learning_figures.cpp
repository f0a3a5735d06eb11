/*
 * Checks the figures LearningFigureRules::compute derives from a UserProfile and two counts.
 * withWeek puts a week of points, the answer counts and the badge ids into the profile's progress
 * JSON, and the tests compare the returned LearningFigures with fixed values. kNow is passed in as
 * the present moment, so the results don't depend on the day of the run. A function ending in
 * _data fills the rows that Qt Test feeds one by one to its namesake.
 */
#include "learning/achievements.h"
#include "learning_figures.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tuesday.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

/// A profile with the given points for the seven days up to kNow, oldest first.
UserProfile withWeek(int dailyGoal, const QList<int> &week, int answered = 10, int right = 7,
                     const QStringList &badges = {})
{
    QJsonObject history;
    // The start is written out, not derived from kNow: 2026-12-09 plus six days is the day of
    // kNow. Moving one means moving the other, and the expected weekdays too.
    for (int i = 0; i < week.size(); ++i)
        history.insert(QDate(2026, 12, 9).addDays(i).toString(u"yyyy-MM-dd"_s), week.at(i));
    // If these points did scale the bars, the 120 in the first row would stand at 120 / 500 * 72 =
    // 17.28 instead of 72.
    history.insert(u"2026-12-01"_s, 500); // outside the week: neither shown nor scaling
    const QJsonObject progress{{u"xp_history"_s, history},
                               {u"answered_total"_s, answered},
                               {u"answered_correct"_s, right},
                               {u"badges"_s, QJsonArray::fromStringList(badges)}};
    return UserProfile(u"u1"_s, u"kim@example.org"_s)
        .copyWith({.progress = progress, .xp = 260, .dailyGoal = dailyGoal});
}

} // namespace

// The statistics block's figures: the seven bars and their scale, the weekday names, the
// rounded accuracy and the badges.
class TestLearningFigures : public QObject
{
    Q_OBJECT

private slots:
    // The expected heights follow 72 * points / max(goal, best day), with 3 as the least height. A
    // day has reached the goal when its points are at least the goal.
    void barsScaleToTheGoalOrTheBestDay_data()
    {
        QTest::addColumn<int>("goal");
        QTest::addColumn<QList<int>>("week");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<bool>>("reached");
        QTest::newRow("best day above the goal")
            << 30 << QList<int>{0, 15, 30, 60, 0, 0, 120} << QList<double>{3, 9, 18, 36, 3, 3, 72}
            << QList<bool>{false, false, true, true, false, false, true};
        // The goal sets the scale here: 99 gives 71.28, while 1 and 4 would give 0.72 and 2.88 and
        // are lifted to 3.
        QTest::newRow("goal above every day")
            << 100 << QList<int>{1, 50, 99, 0, 4, 0, 25} << QList<double>{3, 36, 71.28, 3, 3, 3, 18}
            << QList<bool>{false, false, false, false, false, false, false};
        QTest::newRow("goal reached exactly")
            << 50 << QList<int>{50, 25, 0, 0, 0, 0, 49} << QList<double>{72, 36, 3, 3, 3, 3, 70.56}
            << QList<bool>{true, false, false, false, false, false, false};
        // With goal and best day both 0 there is nothing to divide by, so the bars keep the least
        // height; 0 points still reach a goal of 0.
        QTest::newRow("nothing learnt, no goal")
            << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0} << QList<double>{3, 3, 3, 3, 3, 3, 3}
            << QList<bool>{true, true, true, true, true, true, true};
    }
    void barsScaleToTheGoalOrTheBestDay()
    {
        QFETCH(int, goal);
        QFETCH(QList<int>, week);
        QFETCH(QList<double>, heights);
        QFETCH(QList<bool>, reached);
        const LearningFigures f =
            LearningFigureRules::compute(withWeek(goal, week), 0, 0, kNow, u"de"_s);
        // A failed QCOMPARE leaves the function, so the loop can't index past the end of a shorter
        // list.
        QCOMPARE(f.days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(f.days.at(i).xp, week.at(i));
            QVERIFY2(qAbs(f.days.at(i).height - heights.at(i)) < 1e-9,
                     qPrintable(u"day %1: %2"_s.arg(i).arg(f.days.at(i).height)));
            QCOMPARE(f.days.at(i).reachedGoal, reached.at(i));
        }
        QCOMPARE(f.days.first().day, u"2026-12-09"_s);
        QCOMPARE(f.days.last().day, u"2026-12-15"_s);
    }

    void weekdayNames_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("names");
        // Begins with Wednesday, the weekday of 2026-12-09, because the bars run oldest first.
        const QStringList english{u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s,
                                  u"Sun"_s, u"Mon"_s, u"Tue"_s};
        QTest::newRow("de") << u"de"_s << QStringList{u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s,
                                                      u"So"_s, u"Mo"_s, u"Di"_s};
        QTest::newRow("en") << u"en"_s << english;
        QTest::newRow("ar") << u"ar"_s << english;
        QTest::newRow("fr") << u"fr"_s << english;
    }
    void weekdayNames()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, names);
        const LearningFigures f =
            LearningFigureRules::compute(withWeek(30, {0, 0, 0, 0, 0, 0, 0}), 0, 0, kNow, lang);
        QStringList shown;
        for (const DayBar &bar : f.days)
            shown.append(bar.weekday);
        QCOMPARE(shown, names);
    }

    void accuracyIsRounded_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("two of three") << 2 << 3 << 67;
        QTest::newRow("one of three") << 1 << 3 << 33;
        // 12.5 goes up to 13; rounding halves to the even number would give 12.
        QTest::newRow("half a percent up") << 1 << 8 << 13;
        QTest::newRow("199 of 200") << 199 << 200 << 100;
        QTest::newRow("1 of 200") << 1 << 200 << 1;
        QTest::newRow("all right") << 5 << 5 << 100;
        QTest::newRow("none right") << 0 << 5 << 0;
    }
    void accuracyIsRounded()
    {
        QFETCH(int, right);
        QFETCH(int, total);
        QFETCH(int, percent);
        // withWeek takes the total before the right answers, the reverse of the table's columns.
        // 12 and 34 differ so that swapped counts would show.
        const LearningFigures f = LearningFigureRules::compute(
            withWeek(30, {0, 0, 0, 0, 0, 0, 0}, total, right), 12, 34, kNow, u"en"_s);
        QCOMPARE(f.accuracyPercent, percent);
        QVERIFY(f.hasAnswers);
        QCOMPARE(f.answered, total);
        QCOMPARE(f.vocabulary, 12);
        QCOMPARE(f.cards, 34);
    }

    void noAnswersMeansNoStatistics()
    {
        const LearningFigures f = LearningFigureRules::compute(
            withWeek(30, {0, 0, 0, 0, 0, 0, 0}, 0, 0), 0, 0, kNow, u"de"_s);
        // The percentage is 0 here just as in the row "none right", so hasAnswers is what tells
        // the two cases apart.
        QVERIFY(!f.hasAnswers);
        QCOMPARE(f.accuracyPercent, 0);
    }

    void badgesInListOrderWithPadlocks_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("firstTitle");
        QTest::newRow("de") << u"de"_s << u"Der Anfang"_s;
        QTest::newRow("en") << u"en"_s << u"First steps"_s;
        QTest::newRow("ar falls back to English") << u"ar"_s << u"First steps"_s;
    }
    void badgesInListOrderWithPadlocks()
    {
        QFETCH(QString, lang);
        QFETCH(QString, firstTitle);
        // The profile names night_owl before first_session, yet the result has to follow the order
        // of kAchievements.
        const LearningFigures f = LearningFigureRules::compute(
            withWeek(30, {0, 0, 0, 0, 0, 0, 0}, 10, 7, {u"night_owl"_s, u"first_session"_s}), 0, 0,
            kNow, lang);
        QCOMPARE(f.badges.size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(f.badges.at(i).id, kAchievements.at(i).id);
        QCOMPARE(f.badges.first().title, firstTitle);
        QVERIFY(f.badges.first().earned);
        QCOMPARE(f.badges.first().icon, u"flag"_s);
        QVERIFY(f.badges.last().earned);
        QCOMPARE(f.badges.last().icon, u"moon"_s);
        for (int i = 1; i < 11; ++i) {
            QVERIFY(!f.badges.at(i).earned);
            QCOMPARE(f.badges.at(i).icon, u"lock"_s);
            QVERIFY(!f.badges.at(i).description.isEmpty()); // the tooltip
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLearningFigures)
#include "tst_learning_figures.moc"
