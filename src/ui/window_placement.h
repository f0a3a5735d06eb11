#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace WindowPlacement {

/// Where the first window goes: the place it had last time when its title bar would still be on
/// one of the screens' available areas (shrunk to that area), else `preferred` shrunk to the
/// first area and centred in it. Never smaller than `minimum`.
QRect initial(const QRect &saved, const QList<QRect> &areas, QSize preferred, QSize minimum);

} // namespace WindowPlacement
