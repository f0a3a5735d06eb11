/*
 * Answers page lookups from the constant route table, less a process-wide set of pages left out at
 * run time.
 */
#include "routes.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

using RouteTable::kRoutes;
using RouteTable::Route;

const Route *find(Routes::Page page)
{
    const auto index = static_cast<std::size_t>(page);
    return index < std::size(kRoutes) ? &kRoutes[index] : nullptr;
}

QSet<Routes::Page> &leftOut()
{
    static QSet<Routes::Page> pages;
    return pages;
}

} // namespace

QString Routes::url(Page page)
{
    // A true built() already rules out a null route, so find() can be dereferenced.
    return built(page) ? u"qrc:/Morvik/"_s.append(find(page)->file) : QString();
}

bool Routes::built(Page page)
{
    const Route *route = find(page);
    return route && route->built && !leftOut().contains(page);
}

QString Routes::file(Page page)
{
    // Unlike url(), ignores the built flag and the left-out set.
    const Route *route = find(page);
    return route ? u":/Morvik/"_s.append(route->file) : QString();
}

void Routes::leaveOut(Page page)
{
    leftOut().insert(page);
}
