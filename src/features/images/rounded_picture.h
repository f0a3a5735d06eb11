#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A decoded picture drawn into the item's box with rounded corners: filling the box and cut
/// to it (a photograph), or fitted whole and centred (a diagram), on an optional backdrop.
class RoundedPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    /// Painted under the picture, inside its rounded outline; transparent for none.
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)

public:
    enum class FillMode
    {
        Crop, ///< fills the box, the overhang cut away
        Fit   ///< whole, as large as the box allows, centred
    };
    Q_ENUM(FillMode)

    explicit RoundedPicture(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor &color);

    /// Where the picture lands in the item's box, in item coordinates.
    QRectF pictureRect() const;

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void fillModeChanged();
    void radiusChanged();
    void backdropChanged();

private:
    QImage m_image;
    FillMode m_fillMode = FillMode::Crop;
    qreal m_radius = 14;
    QColor m_backdrop = Qt::transparent;
    // The picture scaled once per size, so painting does no scaling.
    QImage m_scaled;
    QSize m_scaledFor;
};
