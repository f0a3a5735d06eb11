#pragma once

#include <QDateTime>
#include <QString>

/// Times as the store keeps them and the protocol shows them: UTC, ISO 8601 with milliseconds
/// and "+00:00".
namespace StoredTime {

QString of(const QDateTime &when);
QString now();

} // namespace StoredTime
