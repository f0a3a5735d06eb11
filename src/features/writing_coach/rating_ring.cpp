/*
 * Draws a progress ring and keeps the inputs it is drawn from. Each setter drops a value equal to
 * the stored one, otherwise stores it, emits a signal and schedules a repaint with update(), so
 * paint() only has to read the fields.
 */
#include "rating_ring.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

RatingRing::RatingRing(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RatingRing::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // qFuzzyCompare is relative and does not work against 0, so both sides are shifted by 1.
    if (qFuzzyCompare(m_value + 1, value + 1))
        return;
    m_value = value;
    emit valueChanged();
    update();
}

void RatingRing::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RatingRing::setTrackColor(const QColor &color)
{
    if (m_track == color)
        return;
    m_track = color;
    emit colorChanged();
    update();
}

void RatingRing::setStrokeWidth(double width)
{
    if (qFuzzyCompare(m_stroke, width))
        return;
    m_stroke = width;
    emit valueChanged();
    update();
}

void RatingRing::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half the stroke falls outside it. An item of 100 by 80
    // with stroke 10 gives side 70 at (15, 5).
    const double side = std::min(width(), height()) - m_stroke;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setPen(QPen(m_track, m_stroke));
    painter->drawEllipse(ring);
    if (m_value <= 0)
        return;
    QPen arc(m_color, m_stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter->setPen(arc);
    // Angles count in sixteenths of a degree from three o'clock; a negative span runs clockwise
    // from the top. A value of 0.25 gives -1440.
    painter->drawArc(ring, 90 * 16, -int(std::lround(m_value * 360 * 16)));
}
