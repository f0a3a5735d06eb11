#pragma once

#include "answer.h"

/// A flashcard: turned, then rated by the learner. A card whose prompt is one character is a
/// teaching card: its back shows at once, and its one button counts it as known and goes on.
class CardAnswer : public Answer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    Q_PROPERTY(bool teaching READ teaching CONSTANT)
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    /// The back of the card: its answer and hint.
    Q_PROPERTY(QString back READ back CONSTANT)
    Q_PROPERTY(QString backHint READ backHint CONSTANT)

public:
    /// The milliseconds between a passed pronunciation and moving on.
    static constexpr int kPronouncedDelayMs = 850;

    explicit CardAnswer(const Exercise &exercise, QObject *parent = nullptr);

    Kind kind() const override { return Kind::Card; }
    bool canSubmit() const override { return m_revealed; }
    QString given() const override { return {}; }
    void reset() override;
    bool hasCheck() const override { return false; }
    bool showsVerdict() const override { return false; }
    bool retriedWhenWrong() const override { return false; }
    bool carriesHint() const override { return true; }
    bool largePrompt() const override { return m_teaching; }
    /// A teaching card goes on; a card not yet rated turns.
    bool takeEnter(bool canContinue) override;

    bool teaching() const { return m_teaching; }
    bool revealed() const { return m_revealed; }
    QString back() const { return exercise().answer(); }
    QString backHint() const { return exercise().hint(); }

    /// Shows the back.
    Q_INVOKABLE void reveal();
    /// The learner's own verdict.
    Q_INVOKABLE void selfRate(bool correct);
    /// The teaching card's button: known, and on at once.
    Q_INVOKABLE void understood();
    /// Pronounced right: answered right, then on after a moment.
    Q_INVOKABLE void pronouncedCorrectly();

private:
    bool m_teaching;
    bool m_revealed = false;
};
