/*
 * Fills the model slots from the settings file, starting from the compiled-in defaults. One table
 * ties each key to its slot, so a new slot needs a member and a row here.
 */
#include "model_settings.h"

#include <QSettings>

ModelSettings ModelSettings::load(QSettings &file, bool writeDefaults)
{
    ModelSettings m;
    const std::pair<const char *, QString *> entries[] = {
        {"models/plan", &m.planModel},
        {"models/lesson", &m.lessonModel},
        {"models/blueprint", &m.blueprintModel},
        {"models/vision", &m.visionModel},
        {"models/chat", &m.chatModel},
        {"models/default", &m.defaultModel},
        {"models/vision_fallback", &m.visionFallbackModel},
    };
    for (const auto &[key, slot] : entries) {
        const QString k = QLatin1String(key);
        if (!file.contains(k)) {
            if (writeDefaults)
                file.setValue(k, *slot);
            continue;
        }
        // A blank entry stays blank in the file, since only missing keys are written.
        const QString value = file.value(k).toString().trimmed();
        // An emptied slot would send no model at all; keep the default instead.
        if (!value.isEmpty())
            *slot = value;
    }
    return m;
}
