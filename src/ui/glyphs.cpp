/*
 * Paints vector icons from fixed coordinates, without image files. Both painting functions save
 * the painter, map their design grid onto the target rectangle, draw, and restore, so the caller's
 * painter state comes back unchanged. Shapes are laid over one another, so the order of calls
 * within a glyph is part of the picture. Tints are derived from the single colour passed in.
 */
#include "glyphs.h"

#include "motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// drawPolygon closes the outline by itself, while drawPolyline leaves it open.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Round caps reach half the pen width past each end, so a width of 8 adds 4 units there.
QPen strokePen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Takes two opposite corners, not a size: box(8, 20, 92, 82) is 84 wide and 62 high.
QRectF box(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

} // namespace

void paintGlyph(QPainter &p, RGlyph::Kind glyph, const QRectF &target, const QColor &color,
                const QColor &tile)
{
    const QColor highlight = Motion::towardWhite(color, 0.4);
    const QColor soft = Motion::withOpacity(color, 0.3);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Translation comes before scaling, so a grid point lands at the target's corner plus its
    // scaled offset. In a 24 px target a pen of 8 units is 1.92 px wide; a target that is not
    // square stretches the glyph.
    p.translate(target.topLeft());
    p.scale(target.width() / 100.0, target.height() / 100.0);
    // Filled shapes count on having no outline; cases that stroke set their own pen.
    p.setPen(Qt::NoPen);

    switch (glyph) {
    case RGlyph::Learn:
        p.setBrush(color);
        // Outer tips alternate with inner corners, (50, 3) then (61, 39), which makes a
        // four-pointed star.
        p.drawPolygon(polygon(
            {{50, 3}, {61, 39}, {97, 50}, {61, 61}, {50, 97}, {39, 61}, {3, 50}, {39, 39}}));
        p.setBrush(highlight);
        p.drawPolygon(polygon(
            {{82, 4}, {86, 18}, {100, 22}, {86, 26}, {82, 40}, {78, 26}, {64, 22}, {78, 18}}));
        break;
    case RGlyph::Programs: {
        const QPainterPath body = rounded(box(8, 20, 92, 82), 12);
        p.fillPath(body, soft);
        // The nested save and restore limit the clip to the bar.
        p.save();
        p.setClipPath(body); // the title bar follows the window's rounded top corners
        p.fillRect(box(8, 20, 92, 40), color);
        p.restore();
        // The dots are painted over the bar, so they look like holes only when `tile` matches the
        // colour behind the glyph.
        p.setBrush(tile);
        p.drawEllipse(box(17, 26, 24, 33));
        p.drawEllipse(box(29, 26, 36, 33));
        break;
    }
    case RGlyph::Coding:
        p.fillPath(rounded(box(6, 14, 94, 86), 14), soft);
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(color, 8));
        p.drawPolyline(polygon({{40, 34}, {24, 50}, {40, 66}}));
        p.drawPolyline(polygon({{60, 34}, {76, 50}, {60, 66}}));
        p.setPen(strokePen(highlight, 7));
        p.drawLine(QPointF(56, 28), QPointF(44, 72));
        break;
    case RGlyph::Languages:
        p.setBrush(soft);
        p.drawEllipse(box(12, 12, 88, 88));
        // With the brush still set, the inner ellipse would lay a second translucent coat over the
        // disc.
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(color, 6));
        p.drawEllipse(box(12, 12, 88, 88));
        p.drawLine(QPointF(14, 50), QPointF(86, 50));
        p.drawEllipse(box(34, 12, 66, 88));
        break;
    case RGlyph::Writing:
        p.fillPath(rounded(box(39, 26, 61, 74), 6), soft);
        p.fillPath(rounded(box(39, 14, 61, 30), 9), color);
        p.setPen(strokePen(highlight, 5));
        p.drawLine(QPointF(50, 30), QPointF(50, 66));
        // Otherwise the tip would be outlined with the highlight pen.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(polygon({{39, 74}, {61, 74}, {50, 94}}));
        break;
    case RGlyph::Projects:
        p.fillPath(rounded(box(12, 32, 88, 82), 11), soft);
        p.setBrush(color);
        p.drawPolygon(polygon({{12, 32}, {42, 32}, {50, 43}, {12, 43}}));
        // Covers the back panel from y = 41 down, leaving only a strip of it above.
        p.fillPath(rounded(box(12, 41, 88, 82), 11), color);
        p.fillPath(rounded(box(12, 41, 88, 53), 11), highlight);
        break;
    case RGlyph::Modules:
        p.fillPath(rounded(box(16, 16, 46, 46), 8), color);
        p.fillPath(rounded(box(54, 16, 84, 46), 8), soft);
        p.fillPath(rounded(box(16, 54, 46, 84), 8), soft);
        p.fillPath(rounded(box(54, 54, 84, 84), 8), color);
        break;
    case RGlyph::Profile: {
        p.setBrush(color);
        p.drawEllipse(box(33, 12, 67, 46));
        QPainterPath shoulders;
        // The ellipse runs below the grid to y = 108. Its centre is at y = 80, so intersecting
        // with a rectangle ending there keeps just the upper half.
        shoulders.addEllipse(box(14, 52, 86, 108));
        QPainterPath upperHalf;
        upperHalf.addRect(box(14, 52, 86, 80));
        p.fillPath(shoulders.intersected(upperHalf), soft);
        break;
    }
    case RGlyph::Arrow:
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(color, 9));
        p.drawPolyline(polygon({{40, 28}, {62, 50}, {40, 72}}));
        break;
    }
    p.restore();
}

void paintMark(QPainter &p, const QRectF &target, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(target.topLeft());
    p.scale(target.width() / 24.0, target.height() / 24.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(color, 2.2));
    // This overload takes a centre and radii: x runs from 6.5 to 15.5, the same span as the
    // crossbar below, and y from 4 to 11.
    p.drawEllipse(QPointF(11, 7.5), 4.5, 3.5);
    p.drawLine(QPointF(11, 12), QPointF(11, 21));
    p.drawLine(QPointF(6.5, 15), QPointF(15.5, 15));
    // The star is filled only; the 2.2-unit pen would thicken a shape just 4.4 units wide.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(polygon({{18.5, 3},
                           {19.2, 5.3},
                           {20.7, 6},
                           {19.2, 6.7},
                           {18.5, 9},
                           {17.8, 6.7},
                           {16.3, 6},
                           {17.8, 5.3}}));
    p.restore();
}
