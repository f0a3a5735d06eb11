#pragma once

// Sessions and outcomes made up for the session-complete page's tests and screenshots.

#include "learning/achievements.h"
#include "learning/session_booking.h"
#include "models/exercise.h"

#include <QVariantMap>

/// A session of practice answers, the right ones first.
inline SessionResult practiceResult(int right, int wrong)
{
    SessionResult result;
    result.completed = true;
    for (int i = 0; i < right + wrong; ++i) {
        const Exercise exercise = Exercise::build(
            QStringLiteral("practice"), ExerciseType::flashcard,
            QStringLiteral("Frage %1").arg(i + 1), QStringLiteral("Antwort %1").arg(i + 1));
        result.results.append({exercise, i < right});
    }
    return result;
}

/// An outcome given field by field, without booking anything: right, wrong, xpGained, level,
/// levelUp, streak, goalReached, freezeUsed and badges (ids; unknown ones are left out).
inline SessionOutcome sessionSample(const QVariantMap &sample)
{
    SessionOutcome outcome;
    outcome.result = practiceResult(sample.value(QStringLiteral("right")).toInt(),
                                    sample.value(QStringLiteral("wrong")).toInt());
    outcome.xpGained = sample.value(QStringLiteral("xpGained")).toInt();
    outcome.level = sample.value(QStringLiteral("level"), 1).toInt();
    outcome.levelUp = sample.value(QStringLiteral("levelUp")).toBool();
    outcome.streak = sample.value(QStringLiteral("streak")).toInt();
    outcome.goalReached = sample.value(QStringLiteral("goalReached")).toBool();
    outcome.freezeUsed = sample.value(QStringLiteral("freezeUsed")).toBool();
    for (const QString &id : sample.value(QStringLiteral("badges")).toStringList()) {
        if (const Achievement *a = achievementById(id))
            outcome.newAchievements.append(*a);
    }
    return outcome;
}
