#pragma once

#include <QString>
#include <QStringList>

/// Whether `target` may receive a recovery redirect (and with it a session): its scheme, host
/// and port equal those of an allow-list entry, and its path starts with the entry's path on a
/// segment boundary. Anything a browser could read differently from us is refused: user-info,
/// backslashes, control characters and spaces, non-ASCII, percent-escapes in the authority and
/// dot segments in the path.
bool redirectAllowedBy(const QString &target, const QStringList &allowList);
