#pragma once

#include <QString>
#include <QStringList>

/// The instruction and task texts of the coding module and the writing coach, German as the
/// model reads them. Each instruction goes through buildSystemPrompt.
namespace ModulePrompts {

/// Which programming language suits the learner's project.
QString recommendInstruction();
QString recommendTask(const QString &description);

/// The outline of the project's steps in `language`, without code.
QString outlineInstruction(const QString &language);
QString outlineTask(const QString &description, const QString &language);

/// The code of one step; `doneTitles` are the steps before it, `goal` may be empty.
QString stepInstruction(const QString &language, const QStringList &doneTitles,
                        const QString &description, const QString &goal, const QString &title);
QString stepTask(const QString &title);

/// The most characters of a pasted error that are sent.
inline constexpr qsizetype kPastedErrorLimit = 12000;

/// A pasted error as it is sent: control characters other than line breaks and tabs, and
/// characters that are not text (noncharacters, lone surrogates), removed; trimmed; beyond
/// `kPastedErrorLimit` its beginning and its end (where compilers and tracebacks name the
/// cause) around a line saying how much was left out.
QString pastedError(const QString &raw);

/// Help with an error the learner pasted.
QString fixInstruction(const QString &language);
QString fixMessage(const QString &description, const QString &error);

/// The writing coach's evaluation of a text.
QString writingInstruction();
QString writingTask(const QString &text);

} // namespace ModulePrompts
