#pragma once

#include "ai/model_settings.h"

#include <QString>
#include <QUrl>

/// The app's settings: compiled-in defaults, overridden by the settings file. There are no
/// command-line options and no environment variables.
struct AppSettings
{
    /// "local" starts the bundled backend; otherwise the base address of a hosted one.
    QString backendUrl = QStringLiteral("local");
    /// The hosted backend's publishable key (the local one tells its own).
    QString publishableKey;
    QString imageSearchUrl = QStringLiteral("https://commons.wikimedia.org");
    ModelSettings models;

    bool usesLocalBackend() const { return backendUrl == QLatin1String("local"); }

    /// Reads the file. With `writeDefaults` it also writes the defaults it lacks, so that it
    /// can be edited (the app does that after its first frame, not before).
    static AppSettings load(const QString &path, bool writeDefaults = true);
};
