#pragma once

#include <QString>

class UserProfile;

/// The paragraph that makes the model answer in the learner's own language. Prompts that do
/// not go through buildSystemPrompt use it on its own.
QString languageRule();

/// One sentence naming the learner's set language, as a fallback for the language rule.
QString fallbackLanguageRule(const UserProfile &profile);

/// Persona and language rule, the task's instructions, then who the learner is.
QString buildSystemPrompt(const UserProfile &profile, const QString &instructions);
