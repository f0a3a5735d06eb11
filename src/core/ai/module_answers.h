#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

/// How the answers of the coding module and the writing coach are read. Every reader is
/// lenient: a missing or wrongly typed field reads as empty, never as a failure.
namespace ModuleAnswers {

/// The recommended programming language with its alternatives.
struct Recommendation
{
    QString recommended;
    QString reason;
    QStringList alternatives;

    static Recommendation read(const QJsonValue &answer);
    /// The languages to choose from: the recommendation first, then the alternatives, each
    /// trimmed, without blanks and without repeats (compared ignoring case).
    QStringList choices() const;
};

/// One entry of a coding outline.
struct OutlineStep
{
    QString title;
    QString goal;
};

/// The entries of {"steps": [...]} (or of a bare list); entries that are not objects are
/// skipped, a missing list is empty.
QList<OutlineStep> outline(const QJsonValue &answer);

/// The answer to one coding step.
struct StepCode
{
    QString code;
    QString explanation;

    static StepCode read(const QJsonValue &answer);
};

/// The rating of a text: an integer as it is, anything else read as the integer its text
/// form spells, 0 when it spells none ("7" gives 7, 7.5 gives 0).
int rating(const QJsonValue &value);

/// One mistake the writing coach found.
struct WritingError
{
    QString original;
    QString correction;
    QString explanation;
};

/// The writing coach's evaluation.
struct WritingEvaluation
{
    int rating = 0; ///< 0 to 10
    QString comment;
    QList<WritingError> errors;
    QStringList improvements;
    QString improvedVersion;

    static WritingEvaluation read(const QJsonValue &answer);
};

} // namespace ModuleAnswers
