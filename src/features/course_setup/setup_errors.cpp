#include "setup_errors.h"

#include "backend/errors.h"
#include "course_builder.h"
#include "l10n/app_strings.h"
#include "orchestra_service.h"

using namespace Qt::StringLiterals;

QString setupFailureText(std::exception_ptr failure, const AppStrings &strings)
{
    QString message;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OrchestraException &e) {
        if (e.kind() == OrchestraErrorKind::notConfigured)
            return strings.t(u"aiNotSetUp"_s);
        message = e.message();
    } catch (const CourseBuildError &e) {
        message = e.message();
    } catch (const BackendError &e) {
        message = e.message();
    } catch (...) {
        // Malformed answers and the like: the generic text below.
    }
    return message.trimmed().isEmpty() ? strings.t(u"errorGeneric"_s) : message;
}
