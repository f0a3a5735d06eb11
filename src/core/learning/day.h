#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

/// Calendar-day keys ("YYYY-MM-DD" in the machine's local calendar) and the day arithmetic that
/// streaks, reviews and exam plans share. Every function that depends on the present takes it as
/// an argument; the overloads without one read the clock.
namespace Day {

QString from(const QDateTime &dateTime);
QString fromDate(QDate date);

QString today(const QDateTime &now);
QString today();

/// The local calendar day n days after the present one.
QString plus(int n, const QDateTime &now);
QString plus(int n);

/// The local date of a key, or nothing when the key is not three integers joined by "-".
/// Out-of-range months and days roll over ("2025-02-30" is 2 March 2025).
std::optional<QDate> parse(const QString &key);

/// A key that cannot be parsed is due; otherwise due when its day is not after today.
bool isDue(const QString &key, const QDateTime &now);
bool isDue(const QString &key);

/// Calendar days from a to b, or nothing when either key cannot be parsed.
std::optional<int> diff(const QString &a, const QString &b);

} // namespace Day
