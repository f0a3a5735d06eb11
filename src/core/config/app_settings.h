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

    /// Reads the file, writing the defaults into it when it has none, so it can be edited.
    static AppSettings load(const QString &path);
};
