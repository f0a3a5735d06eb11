#include "redirect_check.h"

#include <QRegularExpression>
#include <optional>

namespace {

struct Origin
{
    QString scheme; // lower case
    QString host;   // lower case
    int port = -1;  // explicit or the scheme's default; -1 when it has none
    QString path;   // as written, "" when absent
};

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

// The strict reading both sides share: scheme "://" host [":" port] path [?query] [#fragment].
std::optional<Origin> parse(const QString &url)
{
    for (const QChar c : url) {
        // Browsers drop tabs and newlines, turn backslashes into slashes and map non-ASCII
        // hosts through IDNA; rather than mirror that, refuse it.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('\\'))
            return std::nullopt;
    }
    static const QRegularExpression shape(QStringLiteral(
        R"(^([A-Za-z][A-Za-z0-9+.-]*)://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?)"
        R"(([/?#].*)?$)"));
    const QRegularExpressionMatch m = shape.match(url);
    if (!m.hasMatch())
        return std::nullopt; // user-info, escapes or anything else in the authority
    Origin o;
    o.scheme = m.captured(1).toLower();
    o.host = m.captured(2).toLower();
    if (o.host.startsWith(QLatin1Char('.')) || o.host.endsWith(QLatin1Char('.')) ||
        o.host.contains(QLatin1String("..")))
        return std::nullopt;
    if (m.capturedLength(3) > 0) {
        const int port = m.captured(3).toInt();
        if (port <= 0 || port > 65535)
            return std::nullopt;
        o.port = port;
    } else {
        o.port = defaultPort(o.scheme);
    }
    QString rest = m.captured(4);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    o.path = end < 0 ? rest : rest.left(end);
    // A second slash up front is read as another authority by some parsers.
    if (o.path.startsWith(QLatin1String("//")))
        return std::nullopt;
    // Dot segments, plain or escaped, move a browser elsewhere than the prefix says.
    for (const QString &segment : o.path.split(QLatin1Char('/'))) {
        const QString s = segment.toLower().replace(QLatin1String("%2e"), QLatin1String("."));
        if (s == QLatin1String(".") || s == QLatin1String(".."))
            return std::nullopt;
    }
    if (o.path.contains(QLatin1String("%2f"), Qt::CaseInsensitive) ||
        o.path.contains(QLatin1String("%5c"), Qt::CaseInsensitive))
        return std::nullopt;
    return o;
}

bool pathWithin(const QString &path, QString allowed)
{
    while (allowed.endsWith(QLatin1Char('*')))
        allowed.chop(1);
    if (allowed.isEmpty() || allowed == QLatin1String("/"))
        return true;
    if (allowed.endsWith(QLatin1Char('/')))
        return path.startsWith(allowed);
    return path == allowed || path.startsWith(allowed + QLatin1Char('/'));
}

} // namespace

bool redirectAllowedBy(const QString &target, const QStringList &allowList)
{
    const auto candidate = parse(target);
    if (!candidate)
        return false;
    for (const QString &entry : allowList) {
        QString pattern = entry;
        while (pattern.endsWith(QLatin1Char('*')))
            pattern.chop(1);
        const auto allowed = parse(pattern);
        if (allowed && allowed->scheme == candidate->scheme && allowed->host == candidate->host &&
            allowed->port == candidate->port && pathWithin(candidate->path, allowed->path))
            return true;
    }
    return false;
}
