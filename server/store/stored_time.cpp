/*
 * Renders a time as UTC text of fixed layout, whatever zone it carries.
 */
#include "stored_time.h"

namespace StoredTime {

QString of(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("+00:00");
}

QString now()
{
    return of(QDateTime::currentDateTimeUtc());
}

} // namespace StoredTime
