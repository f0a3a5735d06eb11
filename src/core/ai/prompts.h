#pragma once

#include <QString>

/// The fixed instruction texts of the AI calls, German as the model reads them.
namespace Prompts {

/// Appended to the system prompt of every call that wants a JSON answer.
QString jsonOnly();

/// The ask panel: a short side question while learning.
QString askInstruction();

/// The assistant's step-by-step guide; `context` names what the learner is working with
/// (left out when blank).
QString guideInstruction(const QString &context);

} // namespace Prompts
