#pragma once

#include "exam.h"
#include "record_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// One word or phrase of a course's vocabulary.
struct VocabEntry
{
    QString term;
    QString translation;
    QString example;
    QString pronunciation;
    QString exampleTranslation;
    QString imageQuery; ///< English picture search term; empty when the word has no picture

    /// Also reads the older keys "meaning", "reading", "exampleTranslation" and "imageQuery".
    static VocabEntry fromJson(const QJsonObject &json);
    /// "term", "translation", "example" always; the other three only when not empty.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    bool hasImage() const;

    bool operator==(const VocabEntry &other) const = default;
};

/// One block of a course: a lesson, or a test of an exam plan.
struct ProjectNode
{
    QString id;
    QString title;
    QString goal;
    QString group; ///< the area (folder) the block belongs to
    QList<VocabEntry> words;
    bool done = false;
    int day = 0;                             ///< 1-based plan day of exam projects; 0 = no day
    QString type = QStringLiteral("lesson"); ///< "lesson", "test" or "final_test"
    int minutes = 0;                         ///< planned minutes of exam projects; 0 = not set
    QString check;                           ///< completion criterion of build projects

    /// Node ids are "n" followed by a running number.
    static QString idFor(int number);

    /// Throws DataFormatError for a non-numeric "day" or "minutes" and for "words" that are
    /// not a list of objects. A node without "id" takes its title as id.
    static ProjectNode fromJson(const QJsonObject &json);
    /// "id", "title", "goal", "group", "done"; "day", "type", "minutes", "check" only when not
    /// default; "words" always.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    bool isTest() const;
    bool isFinalTest() const;

    bool operator==(const ProjectNode &other) const = default;
};

/// An area chosen at setup whose blocks are not built yet.
struct PendingArea
{
    QString title;
    QString description;
    bool ownCourse = false;
    QString ownCourseReason;

    static PendingArea fromJson(const QJsonObject &json);
    /// "title" always; the others only when not default.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    bool operator==(const PendingArea &other) const = default;
};

/// One course of the learner. Courses are changed in place and saved after every change.
struct Project
{
    QString id; ///< id of the stored record; empty until first saved
    QString title;
    QString topic;
    QString kind = QStringLiteral("general");
    QString planCenter;
    QList<ProjectNode> nodes;
    QList<VocabEntry> vocab;
    std::optional<ExamInfo> exam;
    QString createdAt; ///< local ISO 8601 time without zone offset
    QString updatedAt;
    QList<PendingArea> pendingAreas;
    QString buildDepth = QStringLiteral("komplett"); ///< "komplett" or "basic"
    QString setupContext;

    /// What a new project is made of.
    struct Fresh
    {
        QString kind = {};
        QList<ProjectNode> nodes = {};
        QString planCenter = {};
        QString title = {};
        QString topic = {};
        QString buildDepth = QStringLiteral("komplett");
        std::optional<ExamInfo> exam = std::nullopt;
        QList<PendingArea> pendingAreas = {};
        QString setupContext = {};
    };

    /// A new, unsaved project created and updated at `now`.
    static Project fresh(const Fresh &parts, const QDateTime &now);

    /// Reads a stored record (its "id", "data" and possibly "created_at"). A record without
    /// data is an empty project; times the data lacks fall back to `now`. Throws
    /// DataFormatError when "data" is not an object or any part of it cannot be read.
    static Project fromItem(const QJsonObject &record, const QDateTime &now);

    /// The stored form, keys in their fixed order.
    OrderedJsonObject toOrderedData() const;
    QJsonObject toData() const;

    /// The time form of `createdAt` and `updatedAt`: local time, ISO 8601, no zone offset.
    static QString timeText(const QDateTime &when);

    int doneCount() const;
    double progress() const;
    bool isComplete() const;
    /// Index of the first node not done; -1 when there is none.
    int nextIndex() const;
    /// Titles of the done lessons (not tests) whose titles are not blank.
    QStringList learnedTitles() const;
    /// The distinct plan days above 0, ascending.
    QList<int> examDays() const;
    QList<ProjectNode> nodesOfDay(int day) const;
    bool isLanguage() const;
    bool isBuild() const;
    bool isExam() const;

    bool operator==(const Project &other) const = default;
};
