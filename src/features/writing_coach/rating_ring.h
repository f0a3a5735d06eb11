/*
 * Declares a QML item painted through QPainter, whose properties share two signals: value and
 * strokeWidth report through valueChanged, both colours through colorChanged. A binding on one of
 * a pair is therefore evaluated again when the other changes.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A ring filled to `value` (0..1) in `color` over a faint track. The page animates `value`.
class RatingRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY colorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY valueChanged)

public:
    explicit RatingRing(QQuickItem *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor &color);
    double strokeWidth() const { return m_stroke; }
    void setStrokeWidth(double width);
    void paint(QPainter *painter) override;

signals:
    void valueChanged();
    void colorChanged();

private:
    // Stays within 0..1 because setValue() clamps; paint() relies on that for its span.
    double m_value = 0;
    double m_stroke = 10;
    QColor m_color{Qt::green};
    // An alpha of 50 out of 255 lets the background show through.
    QColor m_track{128, 128, 128, 50};
};
