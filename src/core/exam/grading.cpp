/*
 * Turns a count of right answers into a percentage and a school grade. Both percent and grade
 * start from exactPercent, but only percent rounds, so rounding for display never lifts a grade.
 */
#include "grading.h"

#include <cmath>

namespace Grading {

double exactPercent(int correct, int total)
{
    if (total <= 0)
        return 0.0;
    // Multiplying before dividing keeps exact halves exact: 29 of 200 is 14.5, where
    // (29.0 / 200) * 100 gives 14.499999999999998 and would round down.
    return 100.0 * correct / total;
}

int percent(int correct, int total)
{
    return int(std::round(exactPercent(correct, total)));
}

// Thresholds are tested from the top and the first one reached decides, so their order matters.
// Each bound is inclusive: 81 gives 2, while 80.9 falls through to 3. An empty test counts as 0
// percent and so grades 6.
int gradeForPercent(double percent)
{
    if (percent >= 92)
        return 1;
    if (percent >= 81)
        return 2;
    if (percent >= 67)
        return 3;
    if (percent >= 50)
        return 4;
    if (percent >= 30)
        return 5;
    return 6;
}

int grade(int correct, int total)
{
    return gradeForPercent(exactPercent(correct, total));
}

QString gradeName(int grade)
{
    switch (grade) {
    case 1:
        return QStringLiteral("sehr gut");
    case 2:
        return QStringLiteral("gut");
    case 3:
        return QStringLiteral("befriedigend");
    case 4:
        return QStringLiteral("ausreichend");
    case 5:
        return QStringLiteral("mangelhaft");
    case 6:
        return QStringLiteral("ungenügend");
    default:
        return {};
    }
}

} // namespace Grading
