/*
 * Builds the settings in three steps: compiled-in defaults, then the values of the INI file, then
 * repairs for addresses left blank.
 */
#include "app_settings.h"

#include <QSettings>

AppSettings AppSettings::load(const QString &path, bool writeDefaults)
{
    AppSettings s;
    QSettings file(path, QSettings::IniFormat);
    // A missing key yields the fallback, but a key that is present and blank yields an empty
    // string, which the checks further down deal with.
    auto value = [&file, writeDefaults](const char *key, const QString &fallback) {
        const QString k = QLatin1String(key);
        if (!file.contains(k)) {
            if (!writeDefaults)
                return fallback;
            file.setValue(k, fallback);
        }
        return file.value(k).toString().trimmed();
    };
    s.backendUrl = value("backend/url", s.backendUrl);
    s.publishableKey = value("backend/publishable_key", s.publishableKey);
    s.imageSearchUrl = value("images/base_url", s.imageSearchUrl);
    s.models = ModelSettings::load(file, writeDefaults);
    if (s.backendUrl.isEmpty())
        s.backendUrl = QStringLiteral("local");
    // An emptied address would find no pictures at all; the public service is the default.
    if (s.imageSearchUrl.isEmpty())
        s.imageSearchUrl = AppSettings().imageSearchUrl;
    // Comes last so that the defaults ModelSettings::load may have added through the same
    // QSettings object are written too.
    if (writeDefaults)
        file.sync();
    return s;
}
