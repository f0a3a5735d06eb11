#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

class AppStrings;

/// A failure whose message is meant for the learner as it stands (a course build that cannot
/// go on, an empty blueprint).
class CourseBuildError : public std::runtime_error
{
public:
    explicit CourseBuildError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

/// The one place that words a failure for the learner. Each function is the wording of one
/// kind of page; a page shows the text itself or as a snack-bar notice (README, "What a page
/// receives").
namespace FailureText {

/// After an AI call: the message of an `unauthorized` failure, the set-up text when no
/// provider is configured, the generic error text for anything else.
QString ofAiCall(std::exception_ptr failure, const AppStrings &strings);

/// After a course plan, build or blueprint: an AI failure's own message (the set-up text when
/// no provider is configured), the message of a failed build or store, and the generic error
/// text for anything else, such as an answer of the wrong shape, whose technical wording
/// means nothing to the learner.
QString ofCourseSetup(std::exception_ptr failure, const AppStrings &strings);

/// The message a failed build carries (an AI, build or store failure's own message); empty
/// for anything else.
QString carriedMessage(std::exception_ptr failure);

/// After a support message: the AI function's own message, else the "something failed" text.
QString ofSupport(std::exception_ptr failure, const AppStrings &strings);

/// After a sign-in, sign-up, recovery or account change, in German or English: the known
/// refusals in plain words, another refusal as the server worded it, and a general text for
/// anything that is not a refusal.
QString ofAccount(const std::exception &error, const QString &lang);
QString ofAccount(std::exception_ptr error, const QString &lang);

} // namespace FailureText
