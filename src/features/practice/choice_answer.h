#pragma once

#include "answer.h"

#include <QList>
#include <QStringList>

/// Choosing one of the options (choices, listening); checked by its text.
class ChoiceAnswer : public Answer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    /// An `OptionState` per option, in the order shown.
    Q_PROPERTY(QList<int> optionStates READ optionStateValues NOTIFY changed)

public:
    enum OptionState
    {
        Idle,
        Selected,
        Correct,
        Wrong
    };
    Q_ENUM(OptionState)

    explicit ChoiceAnswer(const Exercise &exercise, QObject *parent = nullptr);

    Kind kind() const override { return Kind::Choice; }
    bool canSubmit() const override { return m_selected >= 0; }
    QString given() const override;
    void reset() override;
    void takeNumber(int n) override { choose(n - 1); }

    QStringList options() const { return exercise().options(); }
    int selected() const { return m_selected; }
    QList<OptionState> optionStates() const;
    QList<int> optionStateValues() const;

    /// Chooses an option; nothing once checked or while judged.
    Q_INVOKABLE void choose(int option);

protected:
    /// The option is the exercise's answer.
    virtual bool isRight(const QString &option) const;

private:
    int m_selected = -1;
};

/// Choosing one of the pictures: told by their exact address, which is no solution to show.
class PictureAnswer : public ChoiceAnswer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// What a screen reader calls each picture, which has no text of its own.
    Q_PROPERTY(QStringList optionNames READ optionNames NOTIFY namesChanged)

public:
    using ChoiceAnswer::ChoiceAnswer;

    Kind kind() const override { return Kind::Picture; }
    bool showsSolution() const override { return false; }
    QStringList optionNames() const;

signals:
    void namesChanged();

protected:
    bool isRight(const QString &option) const override { return option == exercise().answer(); }
    void onLanguageChanged() override { emit namesChanged(); }
};
