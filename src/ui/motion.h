#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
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
};
/// The shadows of a rounded rectangle `box` (logical units) in an image of `pixels`. `fast`
/// blurs a small copy and stretches its straight parts; without it every layer is blurred at
/// full size (the reference the fast way is tested against).
QImage shadowImage(QSize pixels, double dpr, const QRectF &box, double radius,
                   const QList<ShadowLayer> &layers, bool fast = true);

} // namespace Motion
