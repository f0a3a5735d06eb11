#include "image_shrink.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

constexpr int kFirstWidth = 1100;
constexpr int kFirstQuality = 74;
constexpr int kAttempts = 4;
constexpr qsizetype kSmallEnough = 260000;

// Phone photos are stored sideways with an orientation tag that the JPEG written here would
// not carry, so the picture is turned upright while reading. A picture far wider than the
// first try is decoded at that width straight away, which keeps big photos within memory.
QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const int shownWidth = turned ? stored.height() : stored.width();
        if (shownWidth > kFirstWidth) {
            const double factor = double(kFirstWidth) / shownWidth;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * factor))),
                                       std::max(1, int(std::lround(stored.height() * factor)))));
        }
    }
    return reader.read();
}

// JPEG has no transparency; see-through parts become white rather than black.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return out;
}

} // namespace

QByteArray shrinkForVision(const QByteArray &bytes)
{
    const QImage decoded = decode(bytes);
    if (decoded.isNull())
        return bytes;
    const QImage image = opaque(decoded);
    int maxWidth = kFirstWidth;
    int quality = kFirstQuality;
    QByteArray encoded;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QImage sized = image.width() > maxWidth
                                 ? image.scaledToWidth(maxWidth, Qt::SmoothTransformation)
                                 : image;
        encoded = jpeg(sized, quality);
        if (encoded.size() < kSmallEnough)
            return encoded;
        maxWidth = int(std::lround(maxWidth * 0.8));
        quality -= 10;
    }
    return encoded;
}

QCoro::Task<QByteArray> shrinkForVisionAsync(QByteArray bytes)
{
    const QByteArray shrunk = co_await QtConcurrent::run(&shrinkForVision, bytes);
    co_return shrunk;
}
