#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QPainter;

/// The brand glyphs of the entry points and navigation.
namespace RGlyph {
Q_NAMESPACE
QML_ELEMENT

enum Kind
{
    Learn,
    Programs,
    Coding,
    Languages,
    Writing,
    Projects,
    Modules,
    Profile,
    Arrow
};
Q_ENUM_NS(Kind)

constexpr int kCount = 9;

} // namespace RGlyph

/// Draws a glyph, laid out on a 100 x 100 grid, into `box`. `tile` is the colour of cut-outs.
void paintGlyph(QPainter &painter, RGlyph::Kind glyph, const QRectF &box, const QColor &color,
                const QColor &tile);

/// Draws the brand mark, laid out on a 24 x 24 grid, into `box`.
void paintMark(QPainter &painter, const QRectF &box, const QColor &color);
