#pragma once

#include "typed_answer.h"

/// An open question: a few sentences, then the model answer and the learner's own rating,
/// which is the verdict.
class OpenAnswer : public TypedAnswer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// The explanation, or the answer without one.
    Q_PROPERTY(QString modelAnswer READ modelAnswer CONSTANT)
    Q_PROPERTY(bool rated READ rated NOTIFY changed)

public:
    /// The fewest characters an answer in sentences has.
    static constexpr int kShortest = 10;

    explicit OpenAnswer(const Exercise &exercise, QObject *parent = nullptr);

    Kind kind() const override { return Kind::OpenQuestion; }
    bool canSubmit() const override;
    bool settledByCheck() const override { return false; }
    FieldTone fieldTone() const override { return rated() ? Right : Plain; }

    QString modelAnswer() const;
    bool rated() const { return settled(); }

    /// The learner's verdict, after the model answer.
    Q_INVOKABLE void rate(bool correct);
};
