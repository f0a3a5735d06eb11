#pragma once

#include <QString>
#include <exception>

class AppStrings;

/// What a setup page shows for a failed plan, build or blueprint: an AI failure's own message
/// (the set-up text when no provider is configured), the message of a failed build or store,
/// and the generic error text for anything else, such as an answer of the wrong shape, whose
/// technical wording means nothing to the learner.
QString setupFailureText(std::exception_ptr failure, const AppStrings &strings);
