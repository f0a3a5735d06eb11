#pragma once

#include "column_map.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

/// The kind of an exercise, stored by its name. The declaration order is the search order of
/// `exerciseTypeFromName`.
enum class ExerciseType
{
    multipleChoice,
    fillBlank,
    translate,
    flashcard,
    freeText,
    sentence,
    listen,
    match,
    picture,
    shortAnswer,
    openQuestion,
};

QString exerciseTypeName(ExerciseType type);
/// The value whose name equals `name` exactly; `flashcard` when none does.
ExerciseType exerciseTypeFromName(const QString &name);

/// The optional parts of `Exercise::build`. Outside the class, because a nested aggregate with
/// member initialisers cannot be a default argument of its own class's functions.
struct ExerciseExtras
{
    QStringList options = {};
    QStringList accept = {};
    QString explanation = {};
    QString hint = {};
    QString audioText = {};
    QString reading = {};
    QString imageQuery = {};
};

/// One practice item. Immutable: every field is set once, by `build` or `fromJson`.
class Exercise
{
public:
    /// The optional parts of `build`, given by name: `{.accept = {...}, .hint = ...}`.
    using Extras = ExerciseExtras;

    /// An exercise without identity (what an empty stored map reads as).
    Exercise() = default;

    /// The usual way to make an exercise; the identity follows from source, prompt and answer.
    static Exercise build(const QString &source, ExerciseType type, const QString &prompt,
                          const QString &answer, const Extras &extras = {});

    /// Stable identity: a 31-bit djb2-style hash of source, normalised prompt and answer in
    /// base 36, the same on every machine, because review cards are keyed by it.
    static QString makeId(const QString &source, const QString &prompt, const QString &answer);

    /// The comparison form of an answer: trimmed, lower-case, common accents folded, punctuation
    /// turned into spaces, white space collapsed.
    static QString normalize(const QString &text);

    /// Whether a given answer counts as right. Free text and open questions accept anything.
    bool check(const QString &given) const;

    /// Reads the stored form. Text fields are lenient; an "options" or "accept" that is not a
    /// list of texts is broken stored data and throws DataFormatError. The stored id is kept.
    static Exercise fromJson(const QJsonObject &map);
    /// The stored form in key order; empty lists and texts are left out.
    ColumnMap toColumns() const;
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    ExerciseType type() const { return m_type; }
    const QString &prompt() const { return m_prompt; }
    const QStringList &options() const { return m_options; }
    const QString &answer() const { return m_answer; }
    const QStringList &accept() const { return m_accept; }
    const QString &explanation() const { return m_explanation; }
    const QString &hint() const { return m_hint; }
    const QString &audioText() const { return m_audioText; }
    const QString &reading() const { return m_reading; }
    const QString &source() const { return m_source; }
    const QString &imageQuery() const { return m_imageQuery; }

    bool operator==(const Exercise &other) const = default;

private:
    template<typename Sink> void writeFields(Sink &&sink) const;

    QString m_id;
    ExerciseType m_type = ExerciseType::flashcard;
    QString m_prompt;
    QStringList m_options;
    QString m_answer;
    QStringList m_accept;
    QString m_explanation;
    QString m_hint;
    QString m_audioText;
    QString m_reading;
    QString m_source;
    QString m_imageQuery;
};

/// One AI-written quiz question as parsed, before it becomes an exercise.
struct QuizQuestion
{
    QString question = {};
    QStringList options = {};
    int correctIndex = 0;
    QString explanation = {};
    QString kind = QStringLiteral("choice");
    QString answerText = {};
    QStringList accept = {};
    QString imageQuery = {};

    /// Never fails: AI answers are read as far as they make sense. List elements that are
    /// numbers or booleans become text; other non-text elements are skipped.
    static QuizQuestion fromMap(const QJsonObject &map);
    /// Whether the runner can ask the question in `map` and the learner answer it: it has a
    /// text, and when it becomes a multiple choice, at least two options and an answer that
    /// names one of them (a number must be an index of the options).
    static bool askable(const QJsonObject &map);
    /// The exercise for this question, by kind; a question that does not fit its kind becomes a
    /// multiple-choice exercise.
    Exercise toExercise(const QString &source) const;

    bool operator==(const QuizQuestion &other) const = default;
};

/// One answer of a practice session.
struct ExerciseResult
{
    Exercise exercise = {};
    bool correct = false;

    bool operator==(const ExerciseResult &other) const = default;
};

/// What a practice session returns: the answers in the order given (an exercise retried after a
/// wrong answer appears twice) and whether the learner went through to the end.
struct SessionResult
{
    QList<ExerciseResult> results = {};
    bool completed = false;

    int correctCount() const;
    /// The exercises answered right, in order.
    QList<Exercise> solved() const;
    /// At least one answer and all of them right.
    bool isPerfect() const;
    /// Right answers over all answers; 0 without answers.
    double accuracy() const;

    bool operator==(const SessionResult &other) const = default;
};
