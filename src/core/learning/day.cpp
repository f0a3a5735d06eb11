#include "day.h"

#include <QStringList>

namespace Day {

QString fromDate(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString from(const QDateTime &dateTime)
{
    return fromDate(dateTime.toLocalTime().date());
}

QString today(const QDateTime &now)
{
    return from(now);
}

QString today()
{
    return today(QDateTime::currentDateTime());
}

// Whole calendar days rather than n x 24 hours: across a change to or from summer time a fixed
// number of hours can land on the wrong day.
QString plus(int n, const QDateTime &now)
{
    return fromDate(now.toLocalTime().date().addDays(n));
}

QString plus(int n)
{
    return plus(n, QDateTime::currentDateTime());
}

std::optional<QDate> parse(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Roll over like a date constructor: month 13 is January of the next year, day 0 the last
    // day of the month before.
    const QDate base(values[0], 1, 1);
    if (!base.isValid())
        return std::nullopt;
    const QDate date = base.addMonths(values[1] - 1).addDays(qint64(values[2]) - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDue(const QString &key, const QDateTime &now)
{
    const auto date = parse(key);
    if (!date)
        return true;
    return *date <= now.toLocalTime().date();
}

bool isDue(const QString &key)
{
    return isDue(key, QDateTime::currentDateTime());
}

// Counted in calendar days: local midnights around a change to summer time are 23 hours apart,
// and dividing by 24 hours would lose a day.
std::optional<int> diff(const QString &a, const QString &b)
{
    const auto da = parse(a);
    const auto db = parse(b);
    if (!da || !db)
        return std::nullopt;
    return int(da->daysTo(*db));
}

} // namespace Day
