/*
 * Table-driven checks of how a count of right answers becomes a percentage, a grade from 1 (best)
 * to 6 and the grade's German name. QTest calls a slot once for each row that its _data twin adds,
 * so column names and types must match the QFETCH calls. Percentage and grade are tested from the
 * same counts because the grade must not be taken from the rounded figure.
 */
#include "exam/grading.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGrading : public QObject
{
    Q_OBJECT

private slots:
    void fromResult_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("grade");
        QTest::newRow("no questions") << 0 << 0 << 0 << 6;
        // Plain division would give -75 percent here; a total below zero must end like a total of
        // zero, with 0 percent and grade 6.
        QTest::newRow("negative total counts as none") << 3 << -4 << 0 << 6;
        QTest::newRow("all right") << 10 << 10 << 100 << 1;
        QTest::newRow("none right") << 0 << 10 << 0 << 6;
        QTest::newRow("exactly 92") << 23 << 25 << 92 << 1;
        // The shown percentage is rounded, the grade is not.
        QTest::newRow("91.7 shows 92, grades 2") << 11 << 12 << 92 << 2;
        QTest::newRow("91.99 shows 92, grades 2") << 9199 << 10000 << 92 << 2;
        QTest::newRow("exactly 81") << 81 << 100 << 81 << 2;
        // 80.99 is shown as 81 but stays below the border of 81, so it earns a 3.
        QTest::newRow("80.99") << 8099 << 10000 << 81 << 3;
        QTest::newRow("retry round: 10 of 12") << 10 << 12 << 83 << 2;
        QTest::newRow("exactly 67") << 67 << 100 << 67 << 3;
        QTest::newRow("two thirds shows 67, grades 4") << 2 << 3 << 67 << 4;
        QTest::newRow("exactly 50") << 1 << 2 << 50 << 4;
        QTest::newRow("49.9 shows 50, grades 5") << 499 << 1000 << 50 << 5;
        QTest::newRow("one third") << 1 << 3 << 33 << 5;
        QTest::newRow("exactly 30") << 3 << 10 << 30 << 5;
        QTest::newRow("29.9 shows 30, grades 6") << 299 << 1000 << 30 << 6;
        QTest::newRow("half rounds up: 12.5") << 1 << 8 << 13 << 6;
        // 29 / 200 * 100 in floating point is 14.499999999999998.
        QTest::newRow("half rounds up: 14.5") << 29 << 200 << 15 << 6;
        QTest::newRow("below half rounds down") << 1 << 7 << 14 << 6;
    }
    void fromResult()
    {
        QFETCH(int, correct);
        QFETCH(int, total);
        QFETCH(int, percent);
        QFETCH(int, grade);
        QCOMPARE(Grading::percent(correct, total), percent);
        QCOMPARE(Grading::grade(correct, total), grade);
    }

    void borders_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("grade");
        // Each border belongs to the better grade: 92, 81, 67, 50 and 30 are the lowest values for
        // 1 to 5. Values outside 0 to 100 take the nearest grade.
        const QList<std::pair<double, int>> rows{
            {100, 1}, {92, 1},     {91.99, 2}, {81, 2},   {80.999, 3}, {67, 3}, {66.99, 4},
            {50, 4},  {49.999, 5}, {30, 5},    {29.9, 6}, {0, 6},      {-5, 6}, {120, 1}};
        for (const auto &[p, g] : rows)
            QTest::addRow("%g", p) << p << g;
    }
    void borders()
    {
        QFETCH(double, percent);
        QFETCH(int, grade);
        QCOMPARE(Grading::gradeForPercent(percent), grade);
    }

    void names_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << u"sehr gut"_s;
        QTest::newRow("2") << 2 << u"gut"_s;
        QTest::newRow("3") << 3 << u"befriedigend"_s;
        QTest::newRow("4") << 4 << u"ausreichend"_s;
        QTest::newRow("5") << 5 << u"mangelhaft"_s;
        QTest::newRow("6") << 6 << u"ungenügend"_s;
        QTest::newRow("0 has no name") << 0 << QString();
        QTest::newRow("7 has no name") << 7 << QString();
    }
    void names()
    {
        QFETCH(int, grade);
        QFETCH(QString, name);
        QCOMPARE(Grading::gradeName(grade), name);
    }

    void exactPercentIsUnrounded()
    {
        // QCOMPARE allows doubles a tiny relative error, so the last bits of the quotient don't
        // matter; an expected 0.0 is matched only by zero itself.
        QCOMPARE(Grading::exactPercent(11, 12), 1100.0 / 12);
        QCOMPARE(Grading::exactPercent(29, 200), 14.5);
        QCOMPARE(Grading::exactPercent(5, 0), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestGrading)

#include "tst_grading.moc"
