#pragma once

// A week of practice for the statistics block: sessions on five of the last seven days, one of
// them early in the morning and one late at night, so that figures, bars and badges show.

#include "../support/run_task.h"
#include "app_state.h"

#include <QDateTime>

inline void bookLearningWeek(AppState &state)
{
    const auto exercise = [](int n) {
        return Exercise::build(QStringLiteral("lektion:fotografie"), ExerciseType::shortAnswer,
                               QStringLiteral("Frage %1").arg(n), QStringLiteral("x"));
    };
    const QDateTime today = QDateTime::currentDateTime();
    const QList<std::tuple<int, QTime, int, int>> sessions{// days ago, time, right, wrong
                                                           {6, QTime(6, 30), 5, 0},
                                                           {5, QTime(18, 0), 2, 1},
                                                           {3, QTime(23, 15), 6, 2},
                                                           {1, QTime(12, 0), 1, 0},
                                                           {0, QTime(9, 0), 3, 1}};
    int n = 0;
    for (const auto &[daysAgo, time, right, wrong] : sessions) {
        SessionResult result;
        for (int i = 0; i < right; ++i)
            result.results.append({exercise(++n), true});
        for (int i = 0; i < wrong; ++i)
            result.results.append({exercise(++n), false});
        result.completed = true;
        run(state.learner()->finishSessionAt(result,
                                             QDateTime(today.date().addDays(-daysAgo), time)));
    }
}
