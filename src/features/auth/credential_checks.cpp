/*
 * Checks typed credentials without any request and answers with a localized text for the field, or
 * an empty one on a pass.
 */
#include "credential_checks.h"

using namespace Qt::StringLiterals;

namespace CredentialChecks {

QString emailError(const QString &email, const AppStrings &strings)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty() || !trimmed.contains(u'@'))
        return strings.t(u"email"_s);
    return {};
}

QString passwordError(const QString &password, const AppStrings &strings)
{
    // Six characters pass and five fail; blanks count.
    if (password.size() < kMinPasswordLength)
        return strings.t(u"password"_s);
    return {};
}

QString confirmationError(const QString &password, const QString &confirmation,
                          const AppStrings &strings)
{
    if (confirmation != password)
        return strings.t(u"confirmPassword"_s);
    return {};
}

bool mayRequestReset(const QString &email)
{
    // Accepts the same texts as emailError, since one containing "@" cannot be blank.
    return email.contains(u'@');
}

} // namespace CredentialChecks
