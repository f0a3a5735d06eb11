/*
 * Chooses the first window's rectangle from the saved one and the screen areas, then limits its
 * size and position to the chosen area.
 */
#include "window_placement.h"

#include <algorithm>

namespace {

// How much of the top edge must be reachable for the learner to grab and move the window.
constexpr int kGrabbable = 80;

QRect fitInto(QRect rect, const QRect &area, QSize minimum)
{
    // The minimum is applied last and wins: 1200 wide in an area of 1000 becomes 1000, but 1100 if
    // that is the minimum.
    rect.setWidth(std::max(minimum.width(), std::min(rect.width(), area.width())));
    rect.setHeight(std::max(minimum.height(), std::min(rect.height(), area.height())));
    // The inner max keeps the clamp's bounds in order when the window is wider than the area; it
    // then sits at the left edge.
    rect.moveLeft(std::clamp(rect.left(), area.left(),
                             std::max(area.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::clamp(rect.top(), area.top(),
                            std::max(area.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

} // namespace

namespace WindowPlacement {

QRect initial(const QRect &saved, const QList<QRect> &areas, QSize preferred, QSize minimum)
{
    if (areas.isEmpty())
        return QRect(QPoint(0, 0), preferred.expandedTo(minimum));
    if (saved.isValid()) {
        const QRect titleBar(saved.left(), saved.top(), saved.width(), 1);
        for (const QRect &area : areas) {
            // A window narrower than kGrabbable only has to show its whole width.
            if (area.intersected(titleBar).width() >= std::min(kGrabbable, saved.width()))
                return fitInto(saved, area, minimum);
        }
    }
    const QRect &area = areas.first();
    QRect rect(QPoint(0, 0), preferred);
    rect.moveCenter(area.center());
    return fitInto(rect, area, minimum);
}

} // namespace WindowPlacement
