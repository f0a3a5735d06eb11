#pragma once

#include "models/lesson.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// What one lesson screen shows, read from its "data" by the screen's type. The AI writes the
/// data, so nothing in it may keep a screen from showing: a list that is not a list of texts,
/// or a value of the wrong kind, is left out and the rest of the screen still shows.
struct ScreenDisplay
{
    /// "steps", "bullets", "compare", "text", or "concept" for every other type.
    QString kind = QStringLiteral("concept");
    QStringList items; ///< steps: the steps; bullets: the points
    QString leftTitle;
    QStringList left;
    QString rightTitle;
    QStringList right;
    QString text;       ///< text: the reading text
    QStringList quotes; ///< text: the quotes that are not blank
    QString emoji;      ///< concept: the emoji, "💡" when there is none
    QString term;       ///< concept: the term, else the screen's title
    QString definition;
    QString imageQuery; ///< trimmed; empty: no picture
    int imageHeight = 0;
    bool diagram = false;
    QString caption;

    static ScreenDisplay of(const LessonScreen &screen);
    /// The same as a map for the view, under the field names.
    QVariantMap toMap() const;

    bool operator==(const ScreenDisplay &other) const = default;
};

/// The branches of a lesson's plan for the plan map: each {"title", "points"} with texts only,
/// blank points left out.
QVariantList planBranches(const Lesson &lesson);
