#pragma once

#include "record_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

/// One teaching screen of a lesson.
struct LessonScreen
{
    QString title;
    QString type = QStringLiteral("concept"); ///< "text", "concept", "steps", "bullets", "compare"
    QString narration;                        ///< what the teacher says
    QString speak;      ///< language topics: the screen's foreign words in transcription
    QJsonObject data;   ///< content by type
    QString imageQuery; ///< English picture search term; empty = no picture
    QString imageKind = QStringLiteral("photo"); ///< "photo" or "diagram"
    QString imageCaption;

    /// Also reads the older keys "imageQuery", "imageKind" and "imageCaption". A "data" that is
    /// not an object reads as an empty one.
    static LessonScreen fromJson(const QJsonObject &json);
    /// "title", "type", "narration", "data", "image_query" always; "image_kind" only when not
    /// "photo"; "image_caption" and "speak" only when not empty.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    bool wantsDiagram() const;

    bool operator==(const LessonScreen &other) const = default;
};

/// A lesson as the AI writes it and the lesson cache stores it.
struct Lesson
{
    QString title;
    QString center;              ///< centre of the plan's mind map
    QList<QJsonObject> branches; ///< each {"title": text, "points": list of texts}
    QList<LessonScreen> screens;
    QList<QJsonObject> quiz; ///< raw question objects, read by the quiz question reader

    /// A missing "plan" counts as empty; the centre falls back to the title. Quiz questions the
    /// runner cannot ask (`QuizQuestion::askable`) are left out. Throws
    /// DataFormatError when "plan" is not an object, or "screens", "quiz" or "branches" are not
    /// lists of objects.
    static Lesson fromJson(const QJsonObject &json);
    /// Exactly "title", "plan" ("center", "branches"), "screens", "quiz", in this order.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    bool operator==(const Lesson &other) const = default;
};
