#pragma once

#include <QString>

/// The six-step school scale (1 best, 6 worst) that practice tests are graded on.
namespace Grading {

/// Share of right answers times 100, unrounded; 0 without questions.
double exactPercent(int correct, int total);

/// The share shown to the learner: exactPercent rounded to the nearest integer, halves away
/// from zero.
int percent(int correct, int total);

/// The grade of an unrounded percentage: 92 and above 1, 81 2, 67 3, 50 4, 30 5, else 6.
int gradeForPercent(double percent);

/// The grade of a result. It uses the unrounded share, so 91.7 % shows as 92 % and grades 2.
int grade(int correct, int total);

/// The fixed German name of a grade ("sehr gut" ... "ungenügend"); empty outside 1 to 6.
QString gradeName(int grade);

} // namespace Grading
