#include "failure_text.h"

#include "ai_client.h"
#include "backend/errors.h"
#include "l10n/app_strings.h"

using namespace Qt::StringLiterals;

namespace FailureText {

QString ofAiCall(std::exception_ptr failure, const AppStrings &strings)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        if (e.kind() == OrchestraErrorKind::unauthorized)
            return e.message();
        // Retrying cannot help until someone sets up the provider: say so and where.
        if (e.kind() == OrchestraErrorKind::notConfigured)
            return strings.t(u"aiNotSetUp"_s);
    } catch (...) {
        // Any other failure gets the generic text, which invites a retry.
    }
    return strings.t(u"errorGeneric"_s);
}

QString ofCourseSetup(std::exception_ptr failure, const AppStrings &strings)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        // Retrying cannot help until someone sets up the provider: say so and where.
        if (e.kind() == OrchestraErrorKind::notConfigured)
            return strings.t(u"aiNotSetUp"_s);
    } catch (...) {
        // Every other failure is worded by the message it carries.
    }
    const QString message = carriedMessage(failure).trimmed();
    return message.isEmpty() ? strings.t(u"errorGeneric"_s) : message;
}

QString carriedMessage(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        return e.message();
    } catch (const CourseBuildError &e) {
        return e.message();
    } catch (const BackendError &e) {
        return e.message();
    } catch (...) {
        // A malformed answer and the like: nothing for the learner to read, so the page shows
        // its generic error text.
        return {};
    }
    return {};
}

QString ofSupport(std::exception_ptr failure, const AppStrings &strings)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        return e.message();
    } catch (...) {
        // Anything else says only that it failed; the message and the photo stay for another
        // try.
    }
    return strings.t(u"somethingFailed"_s);
}

QString ofAccount(const std::exception &error, const QString &lang)
{
    const bool de = lang == QLatin1String("de");
    const auto *auth = dynamic_cast<const AuthError *>(&error);
    if (!auth)
        return de ? u"Ein Fehler ist aufgetreten."_s : u"An error occurred."_s;
    const QString m = auth->message().toLower();
    if (m.contains(QLatin1String("invalid login")) || m.contains(QLatin1String("credential")))
        return de ? u"E-Mail oder Passwort ist falsch."_s : u"Wrong email or password."_s;
    if (m.contains(QLatin1String("already registered")) || m.contains(QLatin1String("exists")))
        return de ? u"Diese E-Mail wird bereits verwendet."_s : u"This email is already in use."_s;
    if (m.contains(QLatin1String("password")))
        return de ? u"Das Passwort ist zu schwach (min. 6 Zeichen)."_s
                  : u"Password too weak (min. 6 characters)."_s;
    if (m.contains(QLatin1String("email")))
        return de ? u"Ungültige E-Mail-Adresse."_s : u"Invalid email address."_s;
    return auth->message();
}

QString ofAccount(std::exception_ptr error, const QString &lang)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return ofAccount(e, lang);
    } catch (...) {
        return ofAccount(std::runtime_error("unknown"), lang);
    }
}

} // namespace FailureText
