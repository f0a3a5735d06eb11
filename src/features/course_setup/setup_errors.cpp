#include "setup_errors.h"

#include "course_builder.h"
#include "l10n/app_strings.h"
#include "orchestra_service.h"

using namespace Qt::StringLiterals;

QString setupFailureText(std::exception_ptr failure, const AppStrings &strings)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        // Retrying cannot help until someone sets up the provider: say so and where.
        if (e.kind() == OrchestraErrorKind::notConfigured)
            return strings.t(u"aiNotSetUp"_s);
    } catch (...) {
        // Every other failure is worded as the course builder words it.
    }
    const QString message = CourseBuilder::failureMessage(failure).trimmed();
    return message.isEmpty() ? strings.t(u"errorGeneric"_s) : message;
}
