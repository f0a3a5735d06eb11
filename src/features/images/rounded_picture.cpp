/*
 * Paints an image as the fill of a rounded rectangle. The setters and size changes ask for a
 * repaint; paint() gets the place from pictureRect(), renews the scaled copy when the needed pixel
 * size differs, and draws backdrop and picture with the same outline.
 */
#include "rounded_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void RoundedPicture::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    m_image = image;
    // The copy is otherwise renewed on a change of size, so a new image of equal size would still
    // show the old one.
    m_scaled = QImage();
    emit imageChanged();
    update();
}

void RoundedPicture::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void RoundedPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedPicture::setBackdrop(const QColor &color)
{
    if (color == m_backdrop)
        return;
    m_backdrop = color;
    emit backdropChanged();
    update();
}

QRectF RoundedPicture::pictureRect() const
{
    const QSizeF box(width(), height());
    if (m_image.isNull() || box.isEmpty())
        return {};
    // A 400 x 200 image in a 100 x 100 box becomes 100 x 50 at (0, 25) when fitted, and 200 x 100
    // at (-50, 0) when cropped; the negative offset centres the overhang.
    const QSizeF scaled =
        QSizeF(m_image.size())
            .scaled(box, m_fillMode == FillMode::Fit ? Qt::KeepAspectRatio
                                                     : Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2),
                  scaled);
}

void RoundedPicture::paint(QPainter *painter)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    // The outline: the box for a cut picture, the picture itself for a whole one.
    const QRectF outline =
        m_fillMode == FillMode::Fit ? target : QRectF(0, 0, width(), height()).intersected(target);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Counted in device pixels for sharpness on dense screens: 100 x 50 at a ratio of 1.5 needs
    // 150 x 75.
    const QSize pixels(int(std::ceil(target.width() * dpr)), int(std::ceil(target.height() * dpr)));
    if (m_scaled.isNull() || m_scaledFor != pixels) {
        m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_scaled.setDevicePixelRatio(dpr);
        m_scaledFor = pixels;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (m_backdrop.alpha() > 0) {
        painter->setBrush(m_backdrop);
        painter->drawRoundedRect(outline, m_radius, m_radius);
    }
    // Filling the rounded outline with the picture as its brush keeps the corners smooth,
    // which a clip path would not.
    QBrush brush(m_scaled);
    // A brush pattern starts at the item's origin and repeats. Moving it to the target's corner
    // lines the picture up with the outline, also for the negative offset of a crop.
    brush.setTransform(QTransform::fromTranslate(target.left(), target.top()));
    painter->setBrush(brush);
    painter->drawRoundedRect(outline, m_radius, m_radius);
}
