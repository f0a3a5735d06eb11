#pragma once

#include "answer.h"

/// A typed answer: one line (gaps, translations, short answers) or a free text of a few lines.
class TypedAnswer : public Answer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the exercise runner for each exercise.")

    /// Fixed once checked or while judged.
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    /// A free text: several lines, Ctrl+Enter checks.
    Q_PROPERTY(bool multiLine READ multiLine CONSTANT)
    Q_PROPERTY(FieldTone fieldTone READ fieldTone NOTIFY changed)

public:
    enum class Style
    {
        /// Checked against the answer and its accepted spellings.
        Line,
        /// As a line; a refused answer is worth a second opinion.
        JudgedLine,
        /// Anything written counts; no verdict, never retried.
        FreeText
    };

    /// The field's frame: plain while open, then right or wrong.
    enum FieldTone
    {
        Plain,
        Right,
        Wrong
    };
    Q_ENUM(FieldTone)

    explicit TypedAnswer(const Exercise &exercise, Style style = Style::Line,
                         QObject *parent = nullptr);

    Kind kind() const override { return Kind::Typed; }
    bool canSubmit() const override { return !m_typed.trimmed().isEmpty(); }
    QString given() const override { return m_typed; }
    void reset() override { setTyped({}); }
    bool showsVerdict() const override { return m_style != Style::FreeText; }
    bool retriedWhenWrong() const override { return m_style != Style::FreeText; }
    bool asksJudge() const override { return m_style == Style::JudgedLine; }

    QString typed() const { return m_typed; }
    void setTyped(const QString &typed);
    bool multiLine() const { return m_style == Style::FreeText; }
    virtual FieldTone fieldTone() const;

signals:
    void typedChanged();

private:
    Style m_style;
    QString m_typed;
};
