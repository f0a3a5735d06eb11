/*
 * Holds the fixed table of learning styles and the lookups over it. byValue finds an entry by its
 * stored text; label and desc then pick the German or English wording of that entry.
 */
#include "learning_style.h"

// The first text of each entry is the `value` that byValue compares, so changing even one letter
// makes profiles stored with the old text resolve to nullptr.
const QList<LearningStyle> kLearningStyles = {
    {QStringLiteral("anschauliche Beispiele und Bilder"), QStringLiteral("image"),
     QStringLiteral("Mit Bildern und Beispielen"), QStringLiteral("With images and examples"),
     QStringLiteral("Ich verstehe es, wenn ich es vor mir sehe."),
     QStringLiteral("I get it when I can see it.")},
    {QStringLiteral("Geschichten und Vergleiche"), QStringLiteral("book"),
     QStringLiteral("Als Geschichte erzählt"), QStringLiteral("Told as a story"),
     QStringLiteral("Erklär es mir mit Vergleichen aus dem Alltag."),
     QStringLiteral("Explain it with everyday comparisons.")},
    {QStringLiteral("Schritt für Schritt in kleinen Häppchen"), QStringLiteral("list"),
     QStringLiteral("Schritt für Schritt"), QStringLiteral("Step by step"),
     QStringLiteral("Eins nach dem anderen, ohne Sprünge."),
     QStringLiteral("One thing after another, no jumps.")},
    {QStringLiteral("selbst ausprobieren und üben"), QStringLiteral("gamepad"),
     QStringLiteral("Durch Ausprobieren"), QStringLiteral("By trying it out"),
     QStringLiteral("Lass mich machen, ich lerne beim Tun."),
     QStringLiteral("Let me do it – I learn by doing.")},
};

QString LearningStyle::label(const QString &lang) const
{
    // The match is exact: "en" gives English, while "EN" or "en_US" gives German.
    return lang == QLatin1String("en") ? labelEn : labelDe;
}

QString LearningStyle::desc(const QString &lang) const
{
    return lang == QLatin1String("en") ? descEn : descDe;
}

const LearningStyle *LearningStyle::byValue(const QString &value)
{
    // Binding by reference matters: the returned pointer must refer to the global list, not to a
    // loop copy.
    for (const auto &style : kLearningStyles) {
        if (style.value == value)
            return &style;
    }
    return nullptr;
}
