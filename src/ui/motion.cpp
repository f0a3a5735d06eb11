#include "motion.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Motion {

double easeInOutCubic(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

double easeOutCubic(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 1 - std::pow(1 - x, 3);
}

double intervalProgress(Interval interval, double t)
{
    if (interval.end <= interval.begin)
        return t >= interval.end ? 1.0 : 0.0;
    return std::clamp((t - interval.begin) / (interval.end - interval.begin), 0.0, 1.0);
}

Interval staggerInterval(int index, int count)
{
    const double begin = std::clamp(double(index) / (count + 1), 0.0, 0.9);
    return {begin, std::min(begin + 0.3, 1.0)};
}

double staggerProgress(int index, int count, double t)
{
    return easeOutCubic(intervalProgress(staggerInterval(index, count), t));
}

double staggerOffset(double progress)
{
    return -30.0 * (1.0 - progress);
}

Interval connectorInterval(int index, int count)
{
    const double begin = std::min((index + 0.5) / (count + 1), 0.95);
    return {begin, std::min(begin + 0.25, 1.0)};
}

QColor towardWhite(const QColor &color, double amount)
{
    const auto mix = [amount](int c) { return int(std::lround(c + (255 - c) * amount)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()), color.alpha());
}

QColor withOpacity(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

double polygonRadius(int sides, double theta)
{
    if (sides <= 0)
        return 1.0;
    const double sector = 2 * M_PI / sides;
    double local = std::fmod(theta, sector);
    if (local < 0)
        local += sector;
    return std::cos(M_PI / sides) / std::cos(local - M_PI / sides);
}

namespace {

constexpr int kSequence[4] = {4, 3, 6, 0}; // square, triangle, hexagon, circle

QList<double> smoothed(const QList<double> &values)
{
    static constexpr double kKernel[5] = {1, 2, 3, 2, 1};
    const qsizetype n = values.size();
    QList<double> out(n);
    for (qsizetype i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = -2; k <= 2; ++k)
            sum += kKernel[k + 2] * values[(i + k + n) % n];
        out[i] = sum / 9.0;
    }
    return out;
}

} // namespace

LoaderFrame loaderFrame(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    LoaderFrame frame;
    const int k = int(std::floor(4 * t));
    frame.fromSides = kSequence[k % 4];
    frame.toSides = kSequence[(k + 1) % 4];
    const double u = std::clamp((4 * t - k - 0.32) / 0.68, 0.0, 1.0);
    frame.morph = easeInOutCubic(u);
    frame.rotation = 2 * M_PI * t;

    QList<double> radii(kLoaderSamples);
    for (int i = 0; i < kLoaderSamples; ++i) {
        const double theta = 2 * M_PI * i / kLoaderSamples;
        const double from = polygonRadius(frame.fromSides, theta);
        const double to = polygonRadius(frame.toSides, theta);
        radii[i] = from + frame.morph * (to - from);
    }
    frame.radii = smoothed(smoothed(radii));
    return frame;
}

double loaderRadius(QSizeF size)
{
    return std::min(size.width(), size.height()) / 2 - 4.8;
}

QPainterPath loaderPath(double t, QSizeF size)
{
    QPainterPath path;
    const double r = loaderRadius(size);
    if (r <= 0)
        return path;
    const LoaderFrame frame = loaderFrame(t);
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (int i = 0; i < kLoaderSamples; ++i) {
        const double angle = 2 * M_PI * i / kLoaderSamples + frame.rotation;
        const QPointF p = centre + QPointF(std::cos(angle), std::sin(angle)) * frame.radii[i] * r;
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

bool ringComplete(double animatedValue)
{
    return animatedValue >= 0.999;
}

QList<LevelBar> levelBars(const QList<double> &levels, double width, double height)
{
    QList<LevelBar> bars;
    const qsizetype n = levels.size();
    if (n == 0 || height < 2)
        return bars;
    const double d = (width - 1.5 * (n - 1)) / n;
    if (d <= 0)
        return bars;
    for (qsizetype i = 0; i < n; ++i) {
        const double h = std::clamp(levels[i] * height, 2.0, height);
        const double x = i * (d + 1.5);
        // A single bar is the newest one and fully opaque (the ramp has no step to divide by).
        const double opacity = n == 1 ? 1.0 : 0.35 + 0.65 * double(i) / double(n - 1);
        bars.append({QRectF(x, (height - h) / 2, d, h), opacity});
    }
    return bars;
}

double blurRadiusToSigma(double blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

namespace {

// The radius of the three box passes that approximate a Gaussian of this sigma.
int boxRadius(double sigma)
{
    return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

// One box pass of radius r, along rows or along columns, over premultiplied ARGB pixels.
// Works on raw rows: QImage's per-pixel accessors would check for sharing on every call.
void boxPass(const QImage &src, QImage &dst, int r, bool horizontal)
{
    const int w = src.width();
    const int h = src.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const qsizetype srcStride = src.bytesPerLine() / 4;
    const qsizetype dstStride = dst.bytesPerLine() / 4;
    const auto *in = reinterpret_cast<const QRgb *>(src.constBits());
    auto *out = reinterpret_cast<QRgb *>(dst.bits());
    const double norm = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        // Pixel i of this line, transparent outside the image.
        const qsizetype base = horizontal ? line * srcStride : line;
        const qsizetype step = horizontal ? 1 : srcStride;
        const auto at = [&](int i) -> QRgb { return i < 0 || i >= len ? 0 : in[base + i * step]; };
        const qsizetype outBase = horizontal ? line * dstStride : line;
        const qsizetype outStep = horizontal ? 1 : dstStride;
        int sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const QRgb p = at(i);
            sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
        }
        for (int i = 0; i < len; ++i) {
            out[outBase + i * outStep] = qRgba(int(sum[1] * norm + 0.5), int(sum[2] * norm + 0.5),
                                               int(sum[3] * norm + 0.5), int(sum[0] * norm + 0.5));
            const QRgb add = at(i + r + 1);
            const QRgb sub = at(i - r);
            sum[0] += qAlpha(add) - qAlpha(sub);
            sum[1] += qRed(add) - qRed(sub);
            sum[2] += qGreen(add) - qGreen(sub);
            sum[3] += qBlue(add) - qBlue(sub);
        }
    }
}

} // namespace

QImage blurred(const QImage &image, double sigma)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0 || src.isNull())
        return src;
    // Three box passes with this radius approximate a Gaussian of the given sigma.
    const int r = boxRadius(sigma);
    QImage tmp(src.size(), src.format());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(src, tmp, r, true);
        boxPass(tmp, src, r, false);
    }
    return src;
}

namespace {

// One box pass of radius r over an 8-bit mask, along rows or along columns. Each line is first
// copied between r zeros on either side, so the running sum needs no bounds checks, and the
// division is a fixed-point multiplication.
void maskPass(const QImage &src, QImage &dst, int r, bool horizontal)
{
    const int lines = horizontal ? src.height() : src.width();
    const int len = horizontal ? src.width() : src.height();
    const qsizetype srcStep = horizontal ? 1 : src.bytesPerLine();
    const qsizetype dstStep = horizontal ? 1 : dst.bytesPerLine();
    const int span = 2 * r + 1;
    const quint32 scale = (65536u + quint32(span) / 2) / quint32(span);
    std::vector<quint32> padded(size_t(len + 2 * r + 1), 0);
    for (int line = 0; line < lines; ++line) {
        const uchar *from = src.constBits() + (horizontal ? line * src.bytesPerLine() : line);
        uchar *to = dst.bits() + (horizontal ? line * dst.bytesPerLine() : line);
        for (int i = 0; i < len; ++i)
            padded[size_t(r + i)] = from[i * srcStep];
        quint32 sum = 0;
        for (int i = 0; i < span; ++i)
            sum += padded[size_t(i)];
        for (int i = 0; i < len; ++i) {
            to[i * dstStep] = uchar(std::min(255u, (sum * scale + 32768u) >> 16));
            sum += padded[size_t(i + span)] - padded[size_t(i)];
        }
    }
}

// One layer, drawn and blurred at the size of the whole image. A layer is one colour, so only
// its coverage is blurred (a quarter of the work of blurring every channel) and then coloured.
QImage blurredLayer(QSize size, const QRectF &shape, double radius, const QColor &color,
                    double sigma)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    if (shape.width() > 0 && shape.height() > 0) {
        QPainter l(&mask);
        l.setRenderHint(QPainter::Antialiasing);
        l.setPen(Qt::NoPen);
        l.setBrush(Qt::black);
        l.drawRoundedRect(shape, radius, radius);
    }
    if (sigma > 0) {
        const int r = boxRadius(sigma);
        QImage tmp(mask.size(), mask.format());
        for (int pass = 0; pass < 3; ++pass) {
            maskPass(mask, tmp, r, true);
            maskPass(tmp, mask, r, false);
        }
    }
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = color.rgba();
    for (int y = 0; y < size.height(); ++y) {
        const uchar *m = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = qPremultiply(
                qRgba(qRed(ink), qGreen(ink), qBlue(ink), (qAlpha(ink) * m[x] + 127) / 255));
    }
    return layer;
}

} // namespace

QImage shadowImage(QSize pixels, double dpr, const QRectF &box, double radius,
                   const QList<ShadowLayer> &layers, bool fast)
{
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    const double rad = radius * dpr;
    for (const ShadowLayer &s : layers) {
        const double sigma = blurRadiusToSigma(s.blur) * dpr;
        const QRectF logical =
            box.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(0, s.offsetY);
        const QRectF shape(logical.topLeft() * dpr, logical.size() * dpr);
        if (shape.width() <= 0 || shape.height() <= 0)
            continue;
        // A blurred rounded rectangle is the same along its straight edges: blur a copy whose
        // edges are just long enough for the corners, and stretch its middle row and column
        // to the full size (nine slices). Far less to blur, and the same pixels.
        const int reach = sigma > 0 ? 3 * boxRadius(sigma) : 0;
        const int corner = int(std::ceil(rad)) + reach + 2;
        const int nx = int(std::floor(shape.width() - (2 * corner + 1)));
        const int ny = int(std::floor(shape.height() - (2 * corner + 1)));
        if (!fast || nx < 0 || ny < 0) {
            out.drawImage(0, 0, blurredLayer(pixels, shape, rad, s.color, sigma));
            continue;
        }
        const int x0 = int(std::floor(shape.x())) - reach;
        const int y0 = int(std::floor(shape.y())) - reach;
        const QRectF smallShape(shape.x() - x0, shape.y() - y0, shape.width() - nx,
                                shape.height() - ny);
        const QSize smallSize(int(std::ceil(smallShape.right())) + reach + 1,
                              int(std::ceil(smallShape.bottom())) + reach + 1);
        const QImage small = blurredLayer(smallSize, smallShape, rad, s.color, sigma);
        const int sx = reach + corner; // a column and a row inside the straight edges
        const int sy = reach + corner;
        const int w = smallSize.width();
        const int h = smallSize.height();
        // Columns: [0, sx) as they are, sx stretched over nx + 1, (sx, w) shifted by nx.
        const int xs[3][3] = {{0, sx, 0}, {sx, 1, nx + 1}, {sx + 1, w - sx - 1, 0}};
        const int ys[3][3] = {{0, sy, 0}, {sy, 1, ny + 1}, {sy + 1, h - sy - 1, 0}};
        for (const auto &cx : xs) {
            const int tx = x0 + (cx[0] <= sx ? cx[0] : cx[0] + nx);
            const int tw = cx[2] ? cx[2] : cx[1];
            for (const auto &cy : ys) {
                const int ty = y0 + (cy[0] <= sy ? cy[0] : cy[0] + ny);
                const int th = cy[2] ? cy[2] : cy[1];
                out.drawImage(QRect(tx, ty, tw, th), small, QRect(cx[0], cy[0], cx[1], cy[1]));
            }
        }
    }
    out.end();
    return result;
}

} // namespace Motion
