#pragma once

#include "l10n/app_strings.h"

#include <QString>

/// The checks the sign-in forms run when the learner submits. Each returns the text to show on
/// the field, or an empty text when the value may be sent.
namespace CredentialChecks {

constexpr int kMinPasswordLength = 6;

/// Empty (after trimming) or without "@": the field's own label, `email`.
QString emailError(const QString &email, const AppStrings &strings);
/// Empty or shorter than six characters, counted untrimmed: `password`.
QString passwordError(const QString &password, const AppStrings &strings);
/// Differs from the password: `confirmPassword`.
QString confirmationError(const QString &password, const QString &confirmation,
                          const AppStrings &strings);
/// Whether a reset link may be asked for: the text contains an "@".
bool mayRequestReset(const QString &email);

} // namespace CredentialChecks
