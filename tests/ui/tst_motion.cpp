/*
 * Checks the numbers and pixels behind the animated interface: easing, the loader's morphing
 * figure, level bars, staggered entrances, colours, blurred shadows and painted glyphs. A slot
 * ending in _data fills a table, and the slot with the same name but no suffix runs once per row,
 * fetching its values by column name. Geometry is compared as numbers, while pictures are painted
 * into QImages and read back, so no window is opened. The shadow tests lean on one another:
 * full-size blurring is the yardstick for the nine-slice picture, and freshly made slices are the
 * yardstick for cached ones.
 */
#include "app_colors.h"
#include "glyphs.h"
#include "motion.h"
#include "prepared.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <tuple>

using namespace Motion;

namespace {

// Largest difference between r[i] and r[i + shift] around the circle.
double asymmetry(const QList<double> &r, int shift)
{
    // A result near 0 means that the figure repeats after shift samples. The modulo compares the
    // last samples with the first ones, and an empty list skips the loop, so nothing is divided by
    // zero and the result is 0.
    double worst = 0;
    for (int i = 0; i < r.size(); ++i)
        worst = std::max(worst, std::abs(r[i] - r[(i + shift) % r.size()]));
    return worst;
}

} // namespace

// The class has no fields, so the tests pass nothing to one another through it.
class TestMotion : public QObject
{
    Q_OBJECT

private slots:
    void easing()
    {
        // The ends must be exact: QCOMPARE on doubles is relative, so against 0.0 no deviation
        // passes.
        QCOMPARE(easeInOutCubic(0), 0.0);
        QCOMPARE(easeInOutCubic(0.5), 0.5);
        QCOMPARE(easeInOutCubic(1), 1.0);
        // The first half follows 4t³, and 4 × 0.25³ = 0.0625.
        QCOMPARE(easeInOutCubic(0.25), 0.0625);
        QCOMPARE(easeOutCubic(0.5), 0.875);
        // Input past 1 is held at the end; unclamped, 1 − (1 − 2)³ would give 2.
        QCOMPARE(easeOutCubic(2.0), 1.0);
    }

    void polygonRadii()
    {
        // Zero sides stand for the circle, with radius 1 whatever the angle.
        QCOMPARE(polygonRadius(0, 1.234), 1.0);
        // Corners lie on the unit circle, one of them at angle 0. The middle of an edge is π / n
        // further on, with radius cos(π / n): 0.707 for 4 sides and 0.5 for 3.
        QVERIFY(qFuzzyCompare(polygonRadius(4, 0), 1.0));              // a corner
        QVERIFY(qFuzzyCompare(polygonRadius(4, M_PI / 4), M_SQRT1_2)); // mid-edge
        QVERIFY(qFuzzyCompare(polygonRadius(3, M_PI / 3), 0.5));
        QVERIFY(qFuzzyCompare(polygonRadius(6, M_PI / 6), std::cos(M_PI / 6)));
        // A negative angle has to fold into the polygon's repeat just as a positive one does.
        QVERIFY(qFuzzyCompare(polygonRadius(4, -M_PI / 4), M_SQRT1_2));
    }

    // The loader's figure at the moments the design names.
    void loaderShapes_data()
    {
        // The cycle has four legs of 0.25: square to triangle, to hexagon, to circle, and back to
        // square. A boundary belongs to the leg that starts there, so 0.25 already reports 3 to 6
        // with morph 0.
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("morph");
        // The rows rest on 240 samples around the circle: 4 × 60, 3 × 80, 6 × 40. Half a repeat is
        // the middle of an edge, so sample 30 is the square's 45 degrees.
        QTest::addColumn<int>("symmetry");  // samples per repeat, 0: none checked
        QTest::addColumn<int>("flatIndex"); // a mid-edge sample
        QTest::addColumn<double>("flatRadius");
        QTest::newRow("square at 0") << 0.0 << 4 << 3 << 0.0 << 60 << 30 << M_SQRT1_2;
        QTest::newRow("triangle at 0.25") << 0.25 << 3 << 6 << 0.0 << 80 << 40 << 0.5;
        // The leg is 0.3 × 4 − 1 = 0.2 done here, still within the first 0.32 of it, in which the
        // figure holds.
        QTest::newRow("still a triangle at 0.3") << 0.3 << 3 << 6 << 0.0 << 80 << 40 << 0.5;
        QTest::newRow("hexagon at 0.5") << 0.5 << 6 << 0 << 0.0 << 40 << 20 << std::cos(M_PI / 6);
        // A shift of 1 compares neighbouring samples, so the radius must be the same all the way
        // round.
        QTest::newRow("circle at 0.75") << 0.75 << 0 << 4 << 0.0 << 1 << 0 << 1.0;
    }
    void loaderShapes()
    {
        QFETCH(double, t);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, morph);
        QFETCH(int, symmetry);
        QFETCH(int, flatIndex);
        QFETCH(double, flatRadius);
        const LoaderFrame frame = loaderFrame(t);
        QCOMPARE(frame.fromSides, from);
        QCOMPARE(frame.toSides, to);
        QCOMPARE(frame.morph, morph);
        // The size is checked before flatIndex is used, since a failing QCOMPARE leaves the test.
        QCOMPARE(frame.radii.size(), kLoaderSamples);
        QVERIFY(asymmetry(frame.radii, symmetry) < 1e-9);
        // Smoothing rounds the corners but leaves the middle of an edge nearly where it was.
        QVERIFY(std::abs(frame.radii[flatIndex] - flatRadius) < 0.005);
        // Smoothing may pull corners inwards but must not push a point outside the unit circle.
        // The 1e-12 allows for floating-point error.
        const double peak = *std::max_element(frame.radii.begin(), frame.radii.end());
        QVERIFY(peak <= 1.0 + 1e-12);
    }

    void loaderBetweenTriangleAndHexagon()
    {
        const LoaderFrame frame = loaderFrame(0.45);
        QCOMPARE(frame.fromSides, 3);
        QCOMPARE(frame.toSides, 6);
        // The leg position is 0.45 × 4 − 1 = 0.8. Without the hold of 0.32, and stretched over the
        // remaining 0.68, that is 0.706, which eases to about 0.898.
        const double e = easeInOutCubic((1.8 - 1 - 0.32) / 0.68);
        QVERIFY(qFuzzyCompare(frame.morph, e));
        QVERIFY(e > 0.85 && e < 0.95);
        // At 60 degrees the triangle has an edge (0.5) and the hexagon a corner (1.0).
        QVERIFY(frame.radii[40] > 0.5 + 0.8 * e * 0.5);
        // Sample 40 of 240 is at 60 degrees. Plain mixing gives 0.5 + 0.898 × 0.5 = 0.949, and the
        // lower bound of about 0.859 leaves room for the rounding of the corner.
        QVERIFY(frame.radii[40] < 1.0);
        // No longer three-fold only: the hexagon's six-fold shape shows through.
        QVERIFY(asymmetry(frame.radii, 40) < asymmetry(loaderFrame(0.3).radii, 40) + 1e-9);
    }

    void loaderTurnsOncePerCycle()
    {
        const QSizeF size(100, 100);
        // Half the side less 4.8: 50 − 4.8 = 45.2.
        QCOMPARE(loaderRadius(size), 45.2);
        for (double t : {0.0, 0.25, 0.6}) {
            // The first point is the figure's sample at angle 0, so its direction from the centre
            // (50, 50) shows the turn alone, whatever the radius.
            const QPointF first = loaderPath(t, size).elementAt(0);
            const double angle = std::atan2(first.y() - 50, first.x() - 50);
            const double expected = std::remainder(2 * M_PI * t, 2 * M_PI);
            // The difference is folded again because two directions close to 180 degrees can be
            // neighbours although their numbers lie a full turn apart. At 0.6, for example, 216
            // degrees is written as −144.
            QVERIFY2(std::abs(std::remainder(angle - expected, 2 * M_PI)) < 1e-9,
                     qPrintable(QString::number(t)));
        }
        QVERIFY(loaderPath(0.1, QSizeF(9, 9)).isEmpty()); // radius 4.5 - 4.8 < 0
        // 5 − 4.8 leaves a radius of 0.2, which is tiny but still drawn.
        QVERIFY(!loaderPath(0.1, QSizeF(10, 10)).isEmpty());
    }

    void ringTurnsGreenOnlyWhenFull()
    {
        // The threshold lies above 0.998 and no higher than 0.999, so a sum that rounding leaves
        // just short of 1 still counts as full.
        QVERIFY(ringComplete(1.0));
        QVERIFY(ringComplete(0.999));
        QVERIFY(!ringComplete(0.998));
        QVERIFY(!ringComplete(0.0));
    }

    void levelBars_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QList<double>>("opacities");
        // The bars share the width left by gaps of 1.5: (102 − 2 × 1.5) / 3 = 33. They are centred
        // vertically: level 0.5 is 20 high from y 10, level 0 still gets a height of 2, and level
        // 2.0 is held at the full 40. Opacity climbs evenly from 0.35 to 1.0, which puts the
        // middle bar at 0.675.
        QTest::newRow("three bars")
            << QList<double>{0.5, 0.0, 2.0} << 102.0 << 40.0
            << QList<QRectF>{QRectF(0, 10, 33, 20), QRectF(34.5, 19, 33, 2), QRectF(69, 0, 33, 40)}
            << QList<double>{0.35, 0.675, 1.0};
        // One bar leaves no steps to spread the opacity over, so it takes the value of the last
        // bar, 1.0.
        QTest::newRow("single bar is the newest")
            << QList<double>{0.5} << 10.0 << 10.0 << QList<QRectF>{QRectF(0, 2.5, 10, 5)}
            << QList<double>{1.0};
        // 1.9 is below the smallest bar height of 2, so the result is empty instead of bars that
        // stick out.
        QTest::newRow("too low to draw")
            << QList<double>{1.0, 1.0} << 50.0 << 1.9 << QList<QRectF>{} << QList<double>{};
        QTest::newRow("no levels")
            << QList<double>{} << 50.0 << 20.0 << QList<QRectF>{} << QList<double>{};
        // Two gaps of 1.5 use up the whole width of 3.0 and leave the bars nothing.
        QTest::newRow("too narrow for the gaps")
            << QList<double>{1, 1, 1} << 3.0 << 20.0 << QList<QRectF>{} << QList<double>{};
    }
    void levelBars()
    {
        QFETCH(QList<double>, levels);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QList<QRectF>, rects);
        QFETCH(QList<double>, opacities);
        // The namespace must be spelled out: inside the class the bare name finds this slot, not
        // the function under test.
        const auto bars = Motion::levelBars(levels, width, height);
        // Equal counts are settled first, because the loop uses the bars' index on both expected
        // lists.
        QCOMPARE(bars.size(), rects.size());
        for (int i = 0; i < bars.size(); ++i) {
            QCOMPARE(bars[i].rect, rects[i]);
            QVERIFY(qFuzzyCompare(bars[i].opacity, opacities[i]));
        }
    }

    void entrances_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("connector");
        // The expected card starts follow index / (count + 1), so 3 of 3 begins at 0.75. A card
        // runs for 0.3 unless the end at 1.0 cuts it short.
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::newRow("first card") << 0 << 3 << false << 0.0 << 0.3;
        QTest::newRow("last card") << 3 << 3 << false << 0.75 << 1.0;
        // 19 / 21 = 0.905 is pulled back to 0.9, which leaves the card 0.1 to appear in.
        QTest::newRow("late card clamps at 0.9") << 19 << 20 << false << 0.9 << 1.0;
        // A connector starts half a step after the card of the same index, (0 + 0.5) / (4 + 1) =
        // 0.1, and runs for 0.25.
        QTest::newRow("first connector") << 0 << 4 << true << 0.1 << 0.35;
        QTest::newRow("late connector clamps at 0.95") << 9 << 9 << true << 0.95 << 1.0;
    }
    void entrances()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, connector);
        QFETCH(double, begin);
        QFETCH(double, end);
        const Interval interval =
            connector ? connectorInterval(index, count) : staggerInterval(index, count);
        // qFuzzyCompare is relative and of no use against 0, which the first row expects as its
        // start. Adding 1 to both sides makes it a check of the absolute difference.
        QVERIFY(qFuzzyCompare(1 + interval.begin, 1 + begin));
        QVERIFY(qFuzzyCompare(1 + interval.end, 1 + end));
    }

    void staggeredItemSlidesInFromTheLeft()
    {
        // Item 1 of 3 runs from 0.25 to 0.55.
        QCOMPARE(staggerProgress(1, 3, 0.2), 0.0);
        // Progress 0 is the full displacement of 30 to the left; it shrinks to 0 as progress
        // reaches 1.
        QCOMPARE(staggerOffset(staggerProgress(1, 3, 0.2)), -30.0);
        // (0.4 − 0.25) / 0.3 = 0.5 of the item's own run, which is eased to 0.875.
        QVERIFY(qFuzzyCompare(staggerProgress(1, 3, 0.4), easeOutCubic(0.5)));
        QCOMPARE(staggerProgress(1, 3, 0.55), 1.0);
        QCOMPARE(staggerOffset(1.0), 0.0);
    }

    void colourHelpers()
    {
        const QColor amber = QColor::fromRgba(0xFFE0A030);
        // The channels go 0.4 of their way to 255: 224 becomes 236 (EC), 160 becomes 198 (C6) and
        // 48 becomes 131 (83).
        QCOMPARE(towardWhite(amber, 0.4), QColor::fromRgb(0xEC, 0xC6, 0x83));
        QCOMPARE(towardWhite(amber, 0.0), amber);
        // 0.3 × 255 = 76.5, so 76 and 77 are both right.
        QVERIFY(std::abs(withOpacity(amber, 0.3).alpha() - 77) <= 1);
    }

    void blurSpreadsWithoutLosingInk()
    {
        QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, which would be blurred along with the dot.
        dot.fill(Qt::transparent);
        dot.setPixel(20, 20, qRgba(255, 255, 255, 255));
        const QImage out = blurred(dot, 3);
        // The centre must give ink away, a pixel 3 to the right must receive some, and the corner
        // 20 pixels off must stay empty.
        QVERIFY(qAlpha(out.pixel(20, 20)) < 255);
        QVERIFY(qAlpha(out.pixel(23, 20)) > 0);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        // Blurring moves the dot's alpha of 255 around, so the sum should stay there. Rounding
        // 1681 pixels to whole numbers costs a little, hence the tolerance of 40.
        qint64 total = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                total += qAlpha(out.pixel(x, y));
        QVERIFY(std::abs(total - 255) < 40); // rounding only
    }

    // The nine-slice shadow gives the pixels of blurring every layer at full size, from a
    // picture cut down to its corners. A wide layer is blurred at half the resolution, which
    // may differ by 2 of 255.
    void fastShadowMatchesFullSize_data()
    {
        // Sizes are in device pixels, margin and radius in logical units: 861 pixels at 2x are
        // 430.5 units wide.
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("cut");
        QTest::newRow("card, 1x") << 1.0 << QSize(430, 330) << 65.0 << 16.0 << false << true;
        QTest::newRow("card, 2x, odd size")
            << 2.0 << QSize(861, 661) << 65.0 << 16.0 << false << true;
        // 65.3 × 1.25 = 81.625, so the box edges fall inside pixels and the slices must keep that
        // partial coverage.
        QTest::newRow("card, 1.25x, fractional edges")
            << 1.25 << QSize(517, 389) << 65.3 << 16.0 << false << true;
        QTest::newRow("card, light") << 1.0 << QSize(430, 330) << 65.0 << 16.0 << true << true;
        // 150 − 2 × 65 and 140 − 2 × 65 leave a box of 20 by 10, too small for corners of 16 with
        // a straight stretch between them.
        QTest::newRow("too small to slice")
            << 1.0 << QSize(150, 140) << 65.0 << 16.0 << false << false;
        // The logo's shadow: the corners' blur meets in the middle, nothing to cut.
        QTest::newRow("logo tile") << 1.0 << QSize(158, 158) << 36.0 << 20.0 << false << false;
    }
    void fastShadowMatchesFullSize()
    {
        QFETCH(double, dpr);
        QFETCH(QSize, pixels);
        QFETCH(double, margin);
        QFETCH(double, radius);
        QFETCH(bool, light);
        QFETCH(bool, cut);
        // The layers are all black, so comparing alpha alone is enough below.
        const QList<ShadowLayer> layers =
            light ? QList<ShadowLayer>{{QColor::fromRgba(0x14000000), 12, 24, -10},
                                       {QColor::fromRgba(0x0F000000), 1, 3, 0}}
                  : QList<ShadowLayer>{{QColor::fromRgba(0x66000000), 14, 28, -8},
                                       {QColor::fromRgba(0x2E000000), 1, 3, 0}};
        const QRectF box(margin, margin, pixels.width() / dpr - 2 * margin,
                         pixels.height() / dpr - 2 * margin);
        // The last argument chooses the way: true for the nine-slice picture, false for blurring
        // at full size.
        const QImage fast = shadowImage(pixels, dpr, box, radius, layers, true);
        const QImage exact = shadowImage(pixels, dpr, box, radius, layers, false);
        QCOMPARE(fast.size(), pixels);
        int worst = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            // Reading a row as QRgb relies on shadowImage() returning 32-bit pixels.
            const auto *a = reinterpret_cast<const QRgb *>(fast.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(exact.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(a[x]) - qAlpha(b[x])));
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // And there is a shadow: dark under the box, nothing in the corner.
        QVERIFY(qAlpha(exact.pixel(pixels.width() / 2, pixels.height() / 2)) > 10);
        QCOMPARE(qAlpha(fast.pixel(0, 0)), 0);
        // The straight stretch is cut out of the kept picture when there is one.
        const ShadowSlices slices = shadowSlices(pixels, dpr, box, radius, layers);
        // extra is what was cut out, in device pixels, so the kept picture and extra must add up
        // to the full size, also when nothing was cut.
        QCOMPARE(slices.image.size() + slices.extra, pixels);
        QCOMPARE(slices.extra.width() > 0 && slices.extra.height() > 0, cut);
    }

    // A shadow made at one size and kept serves other sizes of the same box: the same pixels
    // as making it again, and no new picture where both sizes keep a straight stretch.
    void oneCachedShadowServesOtherSizes_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QSizeF>("first");
        QTest::addColumn<QSizeF>("second");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("shared");
        QTest::newRow("card grows") << 1.0 << QSizeF(430, 330) << QSizeF(610, 455) << 65.0 << true;
        QTest::newRow("card shrinks, 2x")
            << 2.0 << QSizeF(430.5, 330) << QSizeF(301, 290.5) << 65.0 << true;
        // The widths become 517 and 650 pixels and the margin 81.625, so the far edges fall at
        // 435.375 and 568.375. The fraction is the same, so one picture fits both.
        QTest::newRow("fractional edges, 1.25x")
            << 1.25 << QSizeF(413.6, 311.2) << QSizeF(520, 400) << 65.3 << true;
        // Both widths round to 430 pixels, but the far edge moves from 365 to 365.4. It covers its
        // pixel differently, so a shared picture would show the wrong edge.
        QTest::newRow("far edge between other pixels")
            << 1.0 << QSizeF(430, 330) << QSizeF(430.4, 330) << 65.0 << false;
        QTest::newRow("second too small to cut")
            << 1.0 << QSizeF(431, 331) << QSizeF(150, 140) << 65.0 << false;
        QTest::newRow("first too small to cut")
            << 1.0 << QSizeF(151, 141) << QSizeF(432, 332) << 65.0 << false;
    }
    void oneCachedShadowServesOtherSizes()
    {
        QFETCH(double, dpr);
        QFETCH(QSizeF, first);
        QFETCH(QSizeF, second);
        QFETCH(double, margin);
        QFETCH(bool, shared);
        const QList<ShadowLayer> layers{{QColor::fromRgba(0x66000000), 14, 28, -8},
                                        {QColor::fromRgba(0x2E000000), 1, 3, 0}};
        const auto box = [margin](QSizeF size) {
            return QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
        };
        const QSize firstPixels = (first * dpr).toSize();
        const QSize secondPixels = (second * dpr).toSize();
        // The first is made on a worker, as an item does before it is drawn.
        prepareShadowSlices(firstPixels, dpr, box(first), 16, layers);
        // The arguments match the preparation above, so this asks for the prepared picture. The
        // second size follows once the first is there to be reused.
        const ShadowSlices a = cachedShadowSlices(firstPixels, dpr, box(first), 16, layers);
        const ShadowSlices b = cachedShadowSlices(secondPixels, dpr, box(second), 16, layers);
        for (const auto &[cached, pixels, size] :
             {std::tuple(a, firstPixels, first), std::tuple(b, secondPixels, second)}) {
            // Slices made afresh are the yardstick. Even when the picture is shared, extra must
            // fit the size that was asked for.
            const ShadowSlices made = shadowSlices(pixels, dpr, box(size), 16, layers);
            QCOMPARE(cached.pixels, made.pixels);
            QCOMPARE(cached.column, made.column);
            QCOMPARE(cached.row, made.row);
            QCOMPARE(cached.extra, made.extra);
            QCOMPARE(cached.image, made.image);
        }
        // Copies of a QImage that share their data have the same cacheKey, while pictures made
        // separately differ in it even with equal pixels. This shows reuse, which the comparisons
        // above cannot.
        QCOMPARE(a.image.cacheKey() == b.image.cacheKey(), shared);
    }

    // A value wanted by workers and by the GUI thread at once is made once, and all get it;
    // what making it throws reaches everyone who waits instead of leaving them waiting.
    void preparedValueIsMadeOnce()
    {
        // Atomic, because the function may run on a pool thread or on this one inside get().
        std::atomic<int> made = 0;
        auto value = std::make_shared<Prepared<int>>([&made] {
            ++made;
            // The pause keeps the making open long enough for other callers to arrive in the
            // middle of it.
            QThread::msleep(20);
            return 42;
        });
        for (int i = 0; i < 4; ++i)
            Prepared<int>::startOnWorker(value);
        QCOMPARE(value->get(), 42);
        // The workers must be done before the count is read, and before made goes out of scope,
        // since the lambda holds it by reference.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCOMPARE(made.load(), 1);

        auto failing = std::make_shared<Prepared<int>>([]() -> int {
            QThread::msleep(20);
            throw std::runtime_error("no picture");
        });
        Prepared<int>::startOnWorker(failing);
        QThread::msleep(5); // most likely claimed by the worker by now; either way the same
        // The failure must reach this thread whoever ran the function. The second call shows that
        // the first one did not use it up.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing->get());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing->get());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    }

    // A shadow layer blurs only its coverage and colours it afterwards; that must give the
    // pixels of blurring the coloured shape itself.
    void shadowLayerMatchesBlurringTheColouredShape_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("blur");
        QTest::newRow("dark card shadow") << QColor::fromRgba(0x66000000) << 28.0;
        QTest::newRow("light, tight") << QColor::fromRgba(0x0F000000) << 3.0;
        // Black cannot show a wrong tint, as its channels are 0 anyway; this row and the next can.
        QTest::newRow("coloured glow") << QColor::fromRgba(0x8CE0A030) << 16.0;
        QTest::newRow("no blur") << QColor::fromRgba(0xFF3FB950) << 0.0;
    }
    void shadowLayerMatchesBlurringTheColouredShape()
    {
        QFETCH(QColor, color);
        QFETCH(double, blur);
        const QSize pixels(200, 160);
        const QRectF box(50, 40, 100, 80);
        QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The painter has its own block so that it has ended before the image is read.
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(box, 16, 16);
        }
        // A layer states its blur as a radius, while blurred() takes a sigma.
        const QImage reference = blurred(shape, blurRadiusToSigma(blur));
        // The zeros keep the layer's shape on the box drawn above, and false keeps slicing out of
        // this comparison.
        const QImage layer = shadowImage(pixels, 1.0, box, 16, {{color, 0, blur, 0}}, false);
        int worst = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb a = layer.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                // The shifts pick blue, green, red and alpha. The casts come before the
                // subtraction because QRgb is unsigned and a negative difference would wrap.
                for (const int shift : {0, 8, 16, 24})
                    worst = std::max(worst,
                                     std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // Sample points of each glyph on its 100 x 100 grid: what must be drawn where.
    void glyphs_data()
    {
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("ink"); // solid, soft, tile, highlight, none
        QTest::newRow("learn centre") << int(RGlyph::Learn) << QPoint(50, 50) << "solid";
        QTest::newRow("learn small sparkle") << int(RGlyph::Learn) << QPoint(82, 22) << "highlight";
        QTest::newRow("learn corner") << int(RGlyph::Learn) << QPoint(8, 90) << "none";
        QTest::newRow("programs title bar") << int(RGlyph::Programs) << QPoint(60, 30) << "solid";
        QTest::newRow("programs button") << int(RGlyph::Programs) << QPoint(20, 29) << "tile";
        QTest::newRow("programs body") << int(RGlyph::Programs) << QPoint(50, 60) << "soft";
        QTest::newRow("coding panel") << int(RGlyph::Coding) << QPoint(15, 80) << "soft";
        QTest::newRow("coding chevron") << int(RGlyph::Coding) << QPoint(24, 50) << "solid";
        QTest::newRow("languages equator") << int(RGlyph::Languages) << QPoint(25, 50) << "solid";
        QTest::newRow("languages disc") << int(RGlyph::Languages) << QPoint(25, 35) << "soft";
        QTest::newRow("writing cap") << int(RGlyph::Writing) << QPoint(44, 18) << "solid";
        QTest::newRow("writing nib") << int(RGlyph::Writing) << QPoint(50, 85) << "solid";
        QTest::newRow("writing barrel") << int(RGlyph::Writing) << QPoint(43, 55) << "soft";
        QTest::newRow("projects back") << int(RGlyph::Projects) << QPoint(80, 36) << "soft";
        QTest::newRow("projects front") << int(RGlyph::Projects) << QPoint(50, 70) << "solid";
        QTest::newRow("projects strip") << int(RGlyph::Projects) << QPoint(50, 47) << "highlight";
        // This point and the next mirror each other across the middle height, so a glyph drawn
        // upside down fails.
        QTest::newRow("modules solid") << int(RGlyph::Modules) << QPoint(69, 69) << "solid";
        QTest::newRow("modules soft") << int(RGlyph::Modules) << QPoint(69, 31) << "soft";
        QTest::newRow("modules gap") << int(RGlyph::Modules) << QPoint(50, 50) << "none";
        QTest::newRow("profile head") << int(RGlyph::Profile) << QPoint(50, 29) << "solid";
        QTest::newRow("profile shoulders") << int(RGlyph::Profile) << QPoint(50, 70) << "soft";
        QTest::newRow("profile cut at half") << int(RGlyph::Profile) << QPoint(50, 90) << "none";
        QTest::newRow("arrow tip") << int(RGlyph::Arrow) << QPoint(60, 50) << "solid";
        QTest::newRow("arrow inside") << int(RGlyph::Arrow) << QPoint(30, 50) << "none";
    }
    void glyphs()
    {
        QFETCH(int, glyph);
        QFETCH(QPoint, at);
        QFETCH(QString, ink);
        const QColor color = QColor::fromRgba(0xFFE0A030);
        const QColor tile = QColor::fromRgba(0xFF1E1E23);
        // One pixel per grid unit, so a point of the table is the pixel to read.
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paintGlyph(p, RGlyph::Kind(glyph), QRectF(0, 0, 100, 100), color, tile);
        }
        const QColor got = image.pixelColor(at);
        QColor want;
        // Soft ink has to land once: two layers of 0.3 would add up to 0.3 + 0.7 × 0.3 = 0.51.
        if (ink == "solid")
            want = color;
        else if (ink == "soft")
            want = withOpacity(color, 0.3);
        else if (ink == "tile")
            want = tile;
        else if (ink == "highlight")
            want = towardWhite(color, 0.4);
        // Blending rounds, hence the margin of 3. A fully transparent pixel has no colour worth
        // comparing.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.alpha() - b.alpha()) <= 3 &&
                   (a.alpha() == 0 ||
                    (std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
                     std::abs(a.blue() - b.blue()) <= 3));
        };
        if (ink == "none")
            QCOMPARE(got.alpha(), 0);
        else
            QVERIFY2(near(got, want),
                     qPrintable(got.name(QColor::HexArgb) + " != " + want.name(QColor::HexArgb)));
    }

    void markFillsItsGrid()
    {
        // Ten pixels per grid unit, so (110, 170) is the point (11, 17).
        QImage image(240, 240, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paintMark(p, QRectF(0, 0, 240, 240), Qt::white);
        }
        QCOMPARE(image.pixelColor(110, 170).alpha(), 255); // the bar at (11, 17)
        QCOMPARE(image.pixelColor(110, 75).alpha(), 0);    // inside the oval
        QCOMPARE(image.pixelColor(65, 75).alpha(), 255);   // left of the oval
        QCOMPARE(image.pixelColor(185, 60).alpha(), 255);  // the sparkle's centre
        QCOMPARE(image.pixelColor(20, 230).alpha(), 0);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
