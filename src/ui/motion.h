#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSizeF>

/// The geometry and timing of the shared components, as pure functions so that they can be
/// checked without a window.
namespace Motion {

double easeInOutCubic(double x);
double easeOutCubic(double x);

/// A part [begin, end] of a shared animation controller's 0..1 run.
struct Interval
{
    double begin = 0.0;
    double end = 1.0;
};

/// Progress 0..1 inside an interval for the controller value t (linear; ease it yourself).
double intervalProgress(Interval interval, double t);

/// Item i of n of a staggered entrance.
Interval staggerInterval(int index, int count);
/// Eased reveal of item i of n at controller value t.
double staggerProgress(int index, int count, double t);
/// The horizontal offset of a revealing item: from 30 pixels to the left to its place.
double staggerOffset(double progress);

/// The entrance of the connector after step `index` of `count`.
Interval connectorInterval(int index, int count);

/// Colour a blend of `color` with white by `amount` (0 keeps it, 1 is white).
QColor towardWhite(const QColor &color, double amount);
/// The same colour at `opacity` times its alpha.
QColor withOpacity(const QColor &color, double opacity);

// Morphing loader.
constexpr int kLoaderSamples = 240;
constexpr int kLoaderCycleMs = 5600;

/// Relative radius of a regular polygon with `sides` sides at angle theta; 0 sides is a circle.
double polygonRadius(int sides, double theta);

struct LoaderFrame
{
    int fromSides = 4;
    int toSides = 4;
    double morph = 0.0;    // eased progress from `fromSides` to `toSides`
    double rotation = 0.0; // radians
    QList<double> radii;   // kLoaderSamples smoothed relative radii
};

LoaderFrame loaderFrame(double t);
/// The loader's outline in a box of the given size; empty when the box leaves no radius.
QPainterPath loaderPath(double t, QSizeF size);
double loaderRadius(QSizeF size);

// Progress ring.
constexpr int kRingAnimationMs = 900;
/// The arc's colour for an animated value: success once it reaches 0.999.
bool ringComplete(double animatedValue);

// Level bars.
struct LevelBar
{
    QRectF rect;
    double opacity = 1.0;
};
QList<LevelBar> levelBars(const QList<double> &levels, double width, double height);

/// Gaussian-like blur (three box passes) of a premultiplied ARGB image.
QImage blurred(const QImage &image, double sigma);

/// Flutter-style blur radius to the Gaussian sigma it stands for.
double blurRadiusToSigma(double blurRadius);

// Box shadows.
struct ShadowLayer
{
    QColor color;
    double offsetY = 0;
    double blur = 0; // blur radius, as in blurRadiusToSigma
    double spread = 0;
    bool operator==(const ShadowLayer &) const = default;
};
/// The shadows of a rounded rectangle `box` (logical units) as a picture of `pixels`, cut down
/// for drawing in nine slices. A blurred rounded rectangle is the same all along its straight
/// edges, so `image` keeps of that stretch one column (`column`) and one row (`row`): drawn
/// `extra.width() + 1` columns wide and `extra.height() + 1` rows high, they give the whole
/// picture. Far less to blur and to keep than the whole picture, and the same pixels.
struct ShadowSlices
{
    QImage image;
    QSize pixels;
    int column = 0;
    int row = 0;
    QSize extra;
};
ShadowSlices shadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                          const QList<ShadowLayer> &layers);
/// `shadowSlices` from a cache that all threads share. The cut-down picture depends on the
/// box's size only through where its far edges fall between device pixels, so one picture
/// serves every size at which the straight stretch keeps a pixel: a card that grows or a
/// window being resized draws its shadows without blurring them again.
ShadowSlices cachedShadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                                const QList<ShadowLayer> &layers);
/// Starts the picture `cachedShadowSlices` will want on a worker, unless it is cached or on
/// its way; `cachedShadowSlices` then takes it from there, and waits for it if it has to.
void prepareShadowSlices(QSize pixels, double dpr, const QRectF &box, double radius,
                         const QList<ShadowLayer> &layers);

/// One slice: where in the cut-down image (`source`) and where in the whole picture (`target`),
/// in device pixels.
struct Slice
{
    QRect source;
    QRect target;
};
/// The slices that draw the whole picture: one when nothing was cut, up to nine.
QList<Slice> slices(const ShadowSlices &shadow);

/// The whole picture. `fast` draws it from the slices; without it every layer is blurred at
/// full size (the reference the slices are tested against).
QImage shadowImage(QSize pixels, double dpr, const QRectF &box, double radius,
                   const QList<ShadowLayer> &layers, bool fast = true);

} // namespace Motion
