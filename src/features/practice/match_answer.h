#pragma once

#include "answer.h"

#include <QList>
#include <QStringList>

/// Matching pairs: a left and a right column in shuffled orders. The last pair found settles
/// it, right only when no pairing went wrong on the way.
class MatchAnswer : public Answer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// The columns' texts in their shown order, and the pair each row belongs to.
    Q_PROPERTY(QStringList left READ left CONSTANT)
    Q_PROPERTY(QStringList right READ right CONSTANT)
    Q_PROPERTY(QList<int> leftPairs READ leftPairs CONSTANT)
    Q_PROPERTY(QList<int> rightPairs READ rightPairs CONSTANT)
    /// A `CellState` per row of each column.
    Q_PROPERTY(QList<int> leftStates READ leftStateValues NOTIFY changed)
    Q_PROPERTY(QList<int> rightStates READ rightStateValues NOTIFY changed)

public:
    enum CellState
    {
        Idle,
        Chosen,
        Matched,
        Wrong
    };
    Q_ENUM(CellState)

    /// The column orders come from `context`, and are kept there for this exercise's identity
    /// and number of pairs.
    MatchAnswer(const Exercise &exercise, AnswerContext &context, QObject *parent = nullptr);

    Kind kind() const override { return Kind::Match; }
    bool canSubmit() const override { return m_matched.size() == m_pairLeft.size(); }
    QString given() const override;
    void reset() override;
    bool hasCheck() const override { return false; }
    // Its answer is a fixed "ok": the grid shows the right pairs.
    bool showsSolution() const override { return false; }

    QStringList left() const;
    QStringList right() const;
    QList<int> leftPairs() const { return m_leftOrder; }
    QList<int> rightPairs() const { return m_rightOrder; }
    QList<CellState> leftStates() const;
    QList<CellState> rightStates() const;
    QList<int> leftStateValues() const;
    QList<int> rightStateValues() const;
    int mistakes() const { return m_mistakes; }

    /// A tap on a cell of this pair, in the left or the right column.
    Q_INVOKABLE void tap(int pair, bool left);

private:
    QStringList m_pairLeft;
    QStringList m_pairRight;
    QList<int> m_leftOrder;
    QList<int> m_rightOrder;
    QList<int> m_matched;
    int m_chosen = -1;
    int m_wrong = -1;
    int m_mistakes = 0;
};
