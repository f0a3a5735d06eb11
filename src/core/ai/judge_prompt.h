#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

/// The answer judge: the AI's second opinion on a typed answer that the local check refused.
/// German, as the model reads it; the instruction is used as it is, without the learner's
/// profile around it.
namespace JudgePrompt {

/// The examiner's fixed instruction, asking for {"correct": boolean}.
QString instruction();

/// The question, the model answer, the further accepted answers (left out when there are none)
/// and the learner's answer, one per line.
QString task(const QString &question, const QString &modelAnswer, const QStringList &accept,
             const QString &given);

/// True only for an object whose "correct" is the boolean true; a text "true" is no verdict.
bool verdict(const QJsonValue &answer);

} // namespace JudgePrompt
