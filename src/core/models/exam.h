#pragma once

#include "record_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// One graded practice test of an exam project.
struct ExamAttempt
{
    QString day;   ///< day key of the attempt
    QString label; ///< title of the test node that was written
    int total = 0;
    int correct = 0;
    QStringList weakTopics;

    /// Throws DataFormatError when "total" or "correct" hold something other than a number or
    /// "weak_topics" is not a list.
    static ExamAttempt fromJson(const QJsonObject &json);
    /// "day", "label", "total", "correct", and "weak_topics" only when there are any.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    int percent() const;
    int grade() const;
    QString gradeName() const;

    bool operator==(const ExamAttempt &other) const = default;
};

/// The dated exam an exam project prepares for, with the history of its practice tests.
struct ExamInfo
{
    QString subject;
    /// The exam type's display label in the learner's language when the project was made.
    QString examType = QStringLiteral("Klassenarbeit");
    QString date; ///< day key of the exam
    QString scope;
    int minutesPerDay = 30;
    QList<ExamAttempt> attempts; ///< oldest first

    /// Throws DataFormatError for a non-numeric "minutes_per_day", an "attempts" value that is
    /// not a list of objects, or an unreadable attempt.
    static ExamInfo fromJson(const QJsonObject &json);
    /// All six keys, always.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const;

    /// Calendar days from today to the exam; 0 when the date cannot be read, negative after it.
    int daysLeft(const QDateTime &now) const;
    bool isOver(const QDateTime &now) const;
    /// Fixed German text: "vorbei", "heute", "morgen" or "in n Tagen".
    QString countdown(const QDateTime &now) const;
    /// Fixed German form "Fr, 07.03."; the stored text unchanged when it is not a day key.
    QString dateLabel() const;
    std::optional<ExamAttempt> lastAttempt() const;
    /// The weak topics of the last attempt.
    QStringList weakTopics() const;

    bool operator==(const ExamInfo &other) const = default;
};
