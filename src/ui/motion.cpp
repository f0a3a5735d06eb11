#include "motion.h"

#include "prepared.h"

#include <QMutex>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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

// An 8-bit mask at twice its size, each new pixel weighed from the two nearest of each axis.
QImage doubled(const QImage &mask, QSize size)
{
    const int w = mask.width();
    const int h = mask.height();
    // Pixel i of the doubled line lies between source pixels (i - 1) / 2 and (i + 1) / 2.
    const auto near = [](int i, int n) { return std::clamp(i, 0, n - 1); };
    QImage wide(size.width(), h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        const uchar *in = mask.constScanLine(y);
        uchar *out = wide.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int k = x / 2;
            const int other = near(x % 2 ? k + 1 : k - 1, w);
            out[x] = uchar((3 * in[near(k, w)] + in[other] + 2) / 4);
        }
    }
    QImage out(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        const int k = y / 2;
        const uchar *a = wide.constScanLine(near(k, h));
        const uchar *b = wide.constScanLine(near(y % 2 ? k + 1 : k - 1, h));
        uchar *to = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            to[x] = uchar((3 * a[x] + b[x] + 2) / 4);
    }
    return out;
}

// One layer, drawn and blurred at the size of the whole image. A layer is one colour, so only
// its coverage is blurred (a quarter of the work of blurring every channel) and then coloured.
// `coarse` blurs the coverage at half the resolution and scales it back up: a quarter of the
// pixels, and for a wide blur no visible difference.
QImage blurredLayer(QSize size, const QRectF &shape, double radius, const QColor &color,
                    double sigma, bool coarse = false)
{
    const int f = coarse ? 2 : 1;
    QImage mask(QSize((size.width() + f - 1) / f, (size.height() + f - 1) / f),
                QImage::Format_Alpha8);
    mask.fill(0);
    if (shape.width() > 0 && shape.height() > 0) {
        QPainter l(&mask);
        l.setRenderHint(QPainter::Antialiasing);
        l.scale(1.0 / f, 1.0 / f);
        l.setPen(Qt::NoPen);
        l.setBrush(Qt::black);
        l.drawRoundedRect(shape, radius, radius);
    }
    if (sigma > 0) {
        const int r = boxRadius(sigma / f);
        QImage tmp(mask.size(), mask.format());
        for (int pass = 0; pass < 3; ++pass) {
            maskPass(mask, tmp, r, true);
            maskPass(tmp, mask, r, false);
        }
    }
    if (f == 2)
        mask = doubled(mask, size);
    // One colour: each coverage value has one pixel.
    const QRgb ink = color.rgba();
    std::array<QRgb, 256> pixel;
    for (int m = 0; m < 256; ++m)
        pixel[size_t(m)] =
            qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), (qAlpha(ink) * m + 127) / 255));
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const uchar *m = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = pixel[m[x]];
    }
    return layer;
}

// Along one axis: the part before the kept line, the kept line (drawn `extra + 1` long) and the
// part after it, as (source, target, length, target length).
struct Band
{
    int source, target, length, targetLength;
};
QList<Band> bands(int kept, int extra, int size)
{
    if (extra == 0)
        return {{0, 0, size, size}};
    return {{0, 0, kept, kept},
            {kept, kept, 1, extra + 1},
            {kept + 1, kept + extra + 1, size - kept - 1, size - kept - 1}};
}

// From this blur on (in device pixels), a layer is blurred at half the resolution.
constexpr double kCoarseSigma = 6.0;

// One layer as its own cut-down picture, placed at `origin` of the whole picture.
struct LayerSlices
{
    ShadowSlices slices;
    QPoint origin;
};

// `paint` false works out only where the layer is cut, without its picture.
LayerSlices layerSlices(const QRectF &rect, double rad, const QColor &color, double sigma,
                        bool paint = true)
{
    const int reach = sigma > 0 ? 3 * boxRadius(sigma) : 0;
    const int corner = int(std::ceil(rad)) + reach + 2;
    // The layer's pixels: its shape and as far around it as the blur reaches.
    const QPoint origin(int(std::floor(rect.left())) - reach, int(std::floor(rect.top())) - reach);
    const QSize whole(int(std::ceil(rect.right())) + reach + 1 - origin.x(),
                      int(std::ceil(rect.bottom())) + reach + 1 - origin.y());
    LayerSlices out;
    out.origin = origin;
    ShadowSlices &s = out.slices;
    s.pixels = whole;
    s.column = int(std::ceil(rect.left() + corner)) - origin.x();
    s.row = int(std::ceil(rect.top() + corner)) - origin.y();
    s.extra = QSize(std::max(0, int(std::floor(rect.right() - corner)) - origin.x() - s.column),
                    std::max(0, int(std::floor(rect.bottom() - corner)) - origin.y() - s.row));
    if (paint) {
        const QRectF cut(rect.topLeft() - QPointF(origin), rect.size() - QSizeF(s.extra));
        s.image = blurredLayer(whole - s.extra, cut, rad, color, sigma, sigma >= kCoarseSigma);
    }
    return out;
}

// shadowSlices; `paint` false works out only where the picture is cut.
ShadowSlices slicesOf(QSize pixels, double dpr, const QRectF &box, double radius,
                      const QList<ShadowLayer> &layers, bool paint)
{
    const double rad = radius * dpr;
    // Each layer is blurred in its own cut-down picture. The whole shadow keeps the straight
    // stretch the layers share, and each layer's picture is drawn into it stretched by what
    // its own cut took out beyond that.
    QList<LayerSlices> parts;
    int left = 0, right = pixels.width(), top = 0, bottom = pixels.height();
    for (const ShadowLayer &s : layers) {
        const QRectF logical =
            box.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(0, s.offsetY);
        const QRectF rect(logical.topLeft() * dpr, logical.size() * dpr);
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        LayerSlices part = layerSlices(rect, rad, s.color, blurRadiusToSigma(s.blur) * dpr, paint);
        const ShadowSlices &own = part.slices;
        // The layer's straight stretch, in columns and rows of the whole picture.
        left = std::max(left, part.origin.x() + own.column);
        right = std::min(right, part.origin.x() + own.column + own.extra.width());
        top = std::max(top, part.origin.y() + own.row);
        bottom = std::min(bottom, part.origin.y() + own.row + own.extra.height());
        parts.append(std::move(part));
    }
    ShadowSlices out;
    out.pixels = pixels;
    out.column = left;
    out.row = top;
    out.extra = QSize(std::max(0, right - left), std::max(0, bottom - top));
    if (parts.isEmpty())
        out.extra = QSize();
    if (!paint)
        return out;
    out.image = QImage(pixels - out.extra, QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    QPainter painter(&out.image);
    for (LayerSlices &part : parts) {
        ShadowSlices placed = part.slices;
        placed.extra -= out.extra;
        // A layer without a straight stretch of its own has nothing cut: the shared stretch
        // is then empty too.
        placed.extra = placed.extra.expandedTo(QSize(0, 0));
        for (const Slice &slice : slices(placed))
            painter.drawImage(slice.target.translated(part.origin), placed.image, slice.source);
    }
    painter.end();
    return out;
}

} // namespace

ShadowSlices shadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                          const QList<ShadowLayer> &layers)
{
    return slicesOf(pixels, dpr, box, radius, layers, true);
}

namespace {

// Whether a picture keeps a pixel of straight stretch both ways. Only then is every layer cut,
// and the picture the same at every size that is cut too.
bool cut(const ShadowSlices &shadow)
{
    return shadow.extra.width() >= 1 && shadow.extra.height() >= 1;
}

// What a cut-down shadow depends on: the box's near edges and, of its far edges, only how far
// they are from the picture's (which also says where they fall between pixels). A picture that
// is not cut serves only its own size.
struct ShadowKey
{
    double dpr = 1, radius = 0, left = 0, top = 0, farRight = 0, farBottom = 0;
    QSize uncut;
    QList<ShadowLayer> layers;

    ShadowKey(QSize pixels, double dpr_, const QRectF &box, double radius_,
              const QList<ShadowLayer> &layers_, bool cuts)
        : dpr(dpr_), radius(radius_), left(box.left() * dpr_), top(box.top() * dpr_),
          farRight(pixels.width() - box.right() * dpr_),
          farBottom(pixels.height() - box.bottom() * dpr_), uncut(cuts ? QSize() : pixels),
          layers(layers_)
    {}
    bool operator==(const ShadowKey &) const = default;
};

using ShadowJob = Prepared<ShadowSlices>;

struct CachedShadow
{
    ShadowKey key;
    std::shared_ptr<ShadowJob> job;
};

// The app draws a handful of shadow styles; a few more entries cover sizes whose far edges
// fall between pixels.
constexpr int kCachedShadows = 24;

QMutex g_shadowMutex;
std::vector<CachedShadow> g_shadows; // oldest first

// The entry for a key, made (and its job returned as new) when there is none.
std::shared_ptr<ShadowJob> shadowJob(QSize pixels, double dpr, const QRectF &box, double radius,
                                     const QList<ShadowLayer> &layers, bool *made)
{
    const bool cuts = cut(slicesOf(pixels, dpr, box, radius, layers, false));
    const ShadowKey key(pixels, dpr, box, radius, layers, cuts);
    const QMutexLocker lock(&g_shadowMutex);
    for (const CachedShadow &c : g_shadows) {
        if (c.key == key) {
            *made = false;
            return c.job;
        }
    }
    auto job =
        std::make_shared<ShadowJob>([=] { return shadowSlices(pixels, dpr, box, radius, layers); });
    if (int(g_shadows.size()) >= kCachedShadows)
        g_shadows.erase(g_shadows.begin());
    g_shadows.push_back({key, job});
    *made = true;
    return job;
}

// A cached picture, made at this size or at another one that is cut as well, fitted to this
// size: the same cut-down image with a longer or shorter straight stretch.
ShadowSlices fitted(ShadowSlices shadow, QSize pixels)
{
    if (shadow.pixels != pixels) {
        shadow.extra += pixels - shadow.pixels;
        shadow.pixels = pixels;
    }
    return shadow;
}

} // namespace

ShadowSlices cachedShadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                                const QList<ShadowLayer> &layers)
{
    bool made = false;
    const std::shared_ptr<ShadowJob> job = shadowJob(pixels, dpr, box, radius, layers, &made);
    return fitted(job->get(), pixels);
}

void prepareShadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                         const QList<ShadowLayer> &layers)
{
    bool made = false;
    const std::shared_ptr<ShadowJob> job = shadowJob(pixels, dpr, box, radius, layers, &made);
    if (made)
        ShadowJob::startOnWorker(job);
}

QList<Slice> slices(const ShadowSlices &shadow)
{
    QList<Slice> out;
    const QSize size = shadow.image.size();
    for (const Band &x : bands(shadow.column, shadow.extra.width(), size.width())) {
        for (const Band &y : bands(shadow.row, shadow.extra.height(), size.height())) {
            if (x.length <= 0 || y.length <= 0)
                continue;
            out.append({QRect(x.source, y.source, x.length, y.length),
                        QRect(x.target, y.target, x.targetLength, y.targetLength)});
        }
    }
    return out;
}

QImage shadowImage(QSize pixels, double dpr, const QRectF &box, double radius,
                   const QList<ShadowLayer> &layers, bool fast)
{
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    if (fast) {
        const ShadowSlices shadow = shadowSlices(pixels, dpr, box, radius, layers);
        for (const Slice &slice : slices(shadow))
            out.drawImage(slice.target, shadow.image, slice.source);
    } else {
        for (const ShadowLayer &s : layers) {
            const QRectF logical =
                box.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(0, s.offsetY);
            const QRectF shape(logical.topLeft() * dpr, logical.size() * dpr);
            if (shape.width() > 0 && shape.height() > 0)
                out.drawImage(0, 0,
                              blurredLayer(pixels, shape, radius * dpr, s.color,
                                           blurRadiusToSigma(s.blur) * dpr));
        }
    }
    out.end();
    return result;
}

} // namespace Motion
