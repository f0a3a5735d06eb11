#pragma once

#include <QList>
#include <QString>

/// One of the four ways a learner likes things explained. `value` is what the profile stores and
/// what the AI is told; labels and descriptions exist in German and English only.
struct LearningStyle
{
    QString value;
    QString icon; // "image", "book", "list", "gamepad"
    QString labelDe;
    QString labelEn;
    QString descDe;
    QString descEn;

    /// English for "en", German for every other language.
    QString label(const QString &lang) const;
    QString desc(const QString &lang) const;

    /// The style whose value matches, or nullptr.
    static const LearningStyle *byValue(const QString &value);
};

extern const QList<LearningStyle> kLearningStyles;
