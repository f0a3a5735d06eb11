#pragma once

#include "answer.h"
#include "row_list_model.h"

#include <QList>
#include <QStringList>

/// Building a sentence from word chips: the chips picked so far, in order.
class SentenceAnswer : public Answer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// The word bank, in its given order.
    Q_PROPERTY(QStringList chips READ chips CONSTANT)
    /// Per chip: whether it is in the sentence.
    Q_PROPERTY(QList<bool> chipsPicked READ chipsPicked NOTIFY changed)
    /// The sentence so far: rows `option` (the chip's index) and `text`.
    Q_PROPERTY(RowListModel *picked READ picked CONSTANT)
    /// The sentence is written right to left (its words run that way, whatever the language of
    /// the interface).
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)

public:
    explicit SentenceAnswer(const Exercise &exercise, QObject *parent = nullptr);

    Kind kind() const override { return Kind::Sentence; }
    bool canSubmit() const override { return !m_picked.isEmpty(); }
    QString given() const override;
    void reset() override;
    /// The n-th chip still in the word bank.
    void takeNumber(int n) override;

    QStringList chips() const { return exercise().options(); }
    QList<bool> chipsPicked() const;
    RowListModel *picked() { return &m_pickedModel; }
    bool rightToLeft() const;

    /// Puts a chip at the end of the sentence.
    Q_INVOKABLE void pick(int chip);
    /// Takes the chip at this position of the sentence out again.
    Q_INVOKABLE void unpick(int position);

private:
    QList<int> m_picked;
    RowListModel m_pickedModel{{QStringLiteral("option"), QStringLiteral("text")}};
};
