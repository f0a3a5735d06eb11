#pragma once

#include <QString>

class QSettings;

/// The model identifier each kind of AI task asks the backend for. Compiled-in defaults; the
/// app's settings file may override each slot (group "models").
struct ModelSettings
{
    QString planModel = QStringLiteral("google/gemini-2.5-flash-lite");
    QString lessonModel = QStringLiteral("z-ai/glm-5.2");
    QString blueprintModel = QStringLiteral("z-ai/glm-5.2");
    QString visionModel = QStringLiteral("google/gemini-3.1-flash-lite");
    QString chatModel = QStringLiteral("google/gemini-2.5-flash-lite");
    QString defaultModel = QStringLiteral("google/gemma-4-31b-it:free");
    QString visionFallbackModel = QStringLiteral("google/gemma-4-26b-a4b-it:free");

    /// Reads the slots; with `writeDefaults`, writes missing ones with their defaults so the
    /// file shows them.
    static ModelSettings load(QSettings &file, bool writeDefaults = true);
};
