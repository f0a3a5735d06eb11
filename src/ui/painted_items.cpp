/*
 * Draws a set of Qt Quick items: painter-based ones for glyphs, animated indicators and SVG icons,
 * and two that build scene graph nodes themselves, for box shadows and decoded images. Most
 * setters follow one path: ignore an unchanged value, store it, ask for a repaint and emit the
 * change, so that painting only reads stored state. Shapes, easing and blurring come from the
 * Motion functions. Shadow pictures, icon parsing and image decoding can start on workers before
 * the frame that needs them. Shadows and icons go through caches shared by all items, while each
 * image item watches its own decoding job.
 */
#include "painted_items.h"

#include "app_colors.h"
#include "motion.h"
#include "prepared.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QQmlFile>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGSimpleTextureNode>
#include <QSvgRenderer>
#include <QThreadPool>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

ThemedItem::ThemedItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The repaint is unconditional because subclasses also read other palette colours, such as
    // success() in StepConnector. colorChanged is emitted only without a colour of its own, since
    // just then color() returns the palette's accent.
    connect(AppColors::instance(), &AppColors::paletteChanged, this, [this] {
        update();
        if (!m_color.isValid())
            emit colorChanged();
    });
}

QColor ThemedItem::color() const
{
    // An invalid m_color means "not set", so no separate flag is needed.
    return m_color.isValid() ? m_color : AppColors::accent();
}

void ThemedItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void ThemedItem::resetColor()
{
    // Stores the invalid colour that makes color() fall back to the accent. Resetting twice emits
    // nothing the second time, as setColor() sees no difference.
    setColor(QColor());
}

void ThemedItem::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    update();
    emit mirroredChanged();
}

// Flips everything drawn afterwards, so it has to be called before drawing. Moving the origin to
// the right edge and then negating x maps x to width - x: in an item 24 wide, a point at 4 lands
// at 20. The painter's state is not restored here.
void ThemedItem::mirror(QPainter *painter) const
{
    if (!m_mirrored)
        return;
    painter->translate(width(), 0);
    painter->scale(-1, 1);
}

MorvikGlyphItem::MorvikGlyphItem(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(24, 24);
}

void MorvikGlyphItem::setGlyph(RGlyph::Kind glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
    emit glyphChanged();
}

void MorvikGlyphItem::paint(QPainter *painter)
{
    mirror(painter);
    const double side = std::min(width(), height());
    // The largest centred square: an item of 40 by 24 gives a side of 24 starting at x = 8.
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paintGlyph(*painter, m_glyph, square, color(), AppColors::iconTile());
}

MorvikMarkItem::MorvikMarkItem(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(24, 24);
}

void MorvikMarkItem::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    paintMark(*painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), color());
}

MorphingLoader::MorphingLoader(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(64, 64);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(Motion::kLoaderCycleMs);
    // A loop count of -1 repeats until stop() is called. Each tick passes through setT(), which
    // repaints.
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setT(v.toDouble()); });
    m_cycle.start();
}

void MorphingLoader::setT(double t)
{
    // qFuzzyCompare works relative to its operands and is of no use next to zero, where this value
    // starts each cycle. Adding 1 to both sides turns it into a comparison that also works at 0.
    if (qFuzzyCompare(m_t + 1.0, t + 1.0))
        return;
    m_t = t;
    update();
    emit tChanged();
}

bool MorphingLoader::running() const
{
    // The animation's own state is the only record of whether the loader runs, so the property
    // cannot drift away from it.
    return m_cycle.state() == QAbstractAnimation::Running;
}

void MorphingLoader::setRunning(bool running)
{
    if (running == this->running())
        return;
    if (running)
        m_cycle.start();
    else
        m_cycle.stop();
    emit runningChanged();
}

// Layers three drawings of one outline: the blurred glow at the bottom, a faint fill, and the
// sharp stroke on top. The path comes back empty when the shorter side is 9.6 or less, because
// loaderRadius() takes 4.8 off half of it.
void MorphingLoader::paint(QPainter *painter)
{
    const QSizeF size(width(), height());
    const QPainterPath path = Motion::loaderPath(m_t, size);
    if (path.isEmpty())
        return;
    const QColor c = color();
    painter->setRenderHint(QPainter::Antialiasing);

    // Glow: the outline stroked wide and faint, then blurred.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage glow((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, a painter on this image works in the item's units, so the same path can
    // be used here and on the item.
    glow.setDevicePixelRatio(dpr);
    glow.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read and blurred.
        QPainter g(&glow);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Motion::withOpacity(c, 0.22), 2.4 * 2.2));
        g.drawPath(path);
    }
    // The blur counts in image pixels, so sigma grows with the ratio: 6 at a ratio of 1 and 12 at
    // 2. That keeps the glow equally wide on screen.
    glow = Motion::blurred(glow, 6 * dpr);
    // Drawing at a point takes the image's size from its ratio. Without the right one, the glow
    // would cover the wrong area.
    glow.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), glow);

    painter->fillPath(path, Motion::withOpacity(c, 0.06));
    QPen outline(c, 2.4);
    outline.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, outline);
}

ProgressRing::ProgressRing(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(64, 64);
    m_animation.setDuration(Motion::kRingAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_animated = v.toDouble();
        update();
        emit animatedValueChanged();
    });
    // arcColor() depends on the palette as well as on m_animated, so a palette change is announced
    // with the same signal as an animation step.
    connect(AppColors::instance(), &AppColors::paletteChanged, this, [this] {
        update();
        emit animatedValueChanged();
    });
}

void ProgressRing::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(m_value + 1.0, value + 1.0) &&
        m_animation.state() != QAbstractAnimation::Stopped)
        return;
    m_value = value;
    m_animation.stop();
    // Starts from the value now on screen, not from the previous target, so the arc does not jump
    // when the value changes midway. If the ring shows 0.4 on its way to 0.8 and 0.6 arrives, it
    // runs from 0.4 to 0.6 over the full duration.
    m_animation.setStartValue(m_animated);
    m_animation.setEndValue(value);
    m_animation.start();
    emit valueChanged();
}

void ProgressRing::setStrokeWidth(double width)
{
    if (qFuzzyCompare(m_strokeWidth, width))
        return;
    m_strokeWidth = width;
    update();
    emit strokeWidthChanged();
}

// Judged by the animated value rather than the target, so the colour changes when the arc arrives
// and not when the value is set.
QColor ProgressRing::arcColor() const
{
    return Motion::ringComplete(m_animated) ? AppColors::success() : AppColors::accent();
}

void ProgressRing::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // The pen is centred on the circle, so half its width is taken off the radius to keep the
    // stroke inside the item: a side of 64 with a stroke of 6 gives a radius of 29.
    const double radius = (side - m_strokeWidth) / 2;
    if (radius <= 0)
        return;
    const QRectF ring(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(AppColors::surfaceHigh(), m_strokeWidth));
    painter->drawEllipse(ring);
    // The round cap would leave a dot even for an arc of no length, so at zero only the track is
    // drawn.
    if (m_animated <= 0)
        return;
    // The arc starts at twelve o'clock (90 degrees) and its negative span runs clockwise: a value
    // of 0.25 gives -1440 sixteenths, a quarter turn.
    QPen arc(arcColor(), m_strokeWidth);
    arc.setCapStyle(Qt::RoundCap);
    painter->setPen(arc);
    // Qt angles are counter-clockwise in 1/16 degrees from three o'clock.
    painter->drawArc(ring, 90 * 16, -int(std::lround(m_animated * 360 * 16)));
}

LevelBars::LevelBars(QQuickItem *parent) : ThemedItem(parent) {}

void LevelBars::setLevels(const QList<double> &levels)
{
    if (m_levels == levels)
        return;
    m_levels = levels;
    update();
    emit levelsChanged();
}

void LevelBars::paint(QPainter *painter)
{
    mirror(painter);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The list is empty when there are no levels, the height is below 2 or the gaps leave the bars
    // no width, and then nothing is drawn. The last level is the most opaque and stands at the
    // right, or at the left when mirrored.
    for (const auto &bar : Motion::levelBars(m_levels, width(), height())) {
        painter->setBrush(Motion::withOpacity(color(), bar.opacity));
        painter->drawRoundedRect(bar.rect, 1.5, 1.5);
    }
}

StepConnector::StepConnector(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(46, 60);
    m_pulseAnimation.setStartValue(0.0);
    m_pulseAnimation.setEndValue(1.0);
    m_pulseAnimation.setDuration(1600);
    m_pulseAnimation.setLoopCount(-1);
    connect(&m_pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_pulse = v.toDouble();
        update();
        emit pulseChanged();
    });
    m_pulseAnimation.start();
}

void StepConnector::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (qFuzzyCompare(m_progress + 1.0, progress + 1.0))
        return;
    m_progress = progress;
    update();
    emit progressChanged();
}

void StepConnector::setDone(bool done)
{
    if (m_done == done)
        return;
    m_done = done;
    update();
    emit doneChanged();
}

// Reveals the connector in stages as progress grows: the line from the start, the travelling dot
// above 0.6 and the arrow head above 0.9. The line ends at the same share of the width: at 0.5 in
// an item 46 wide, it reaches 23.
void StepConnector::paint(QPainter *painter)
{
    if (m_progress <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    mirror(painter);
    const QColor base = m_done ? AppColors::success() : color();
    const double y = height() / 2;
    const double end = m_progress * width();
    QPen line(Motion::withOpacity(base, 0.28), 2.4);
    line.setCapStyle(Qt::RoundCap);
    painter->setPen(line);
    painter->drawLine(QPointF(0, y), QPointF(end, y));

    if (m_progress > 0.6) {
        const double sigma = 3;
        // Room for the dot's radius and the blur's reach on every side. A sigma of 3 gives box
        // passes of radius 3, and three of them spread 9 pixels, so 3.2 + 9 rounds up to 13 and
        // the picture is 26 pixels square. Less padding would cut the glow off in a visible edge.
        const int pad = int(std::ceil(3.2 + 3 * sigma));
        QImage dot(2 * pad, 2 * pad, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        {
            QPainter d(&dot);
            d.setRenderHint(QPainter::Antialiasing);
            d.setPen(Qt::NoPen);
            d.setBrush(Motion::withOpacity(base, 0.9));
            d.drawEllipse(QPointF(pad, pad), 3.2, 3.2);
        }
        // The pulse runs along the part of the line already drawn, not the full width. Subtracting
        // pad puts the picture's centre on that point.
        painter->drawImage(QPointF(m_pulse * end - pad, y - pad), Motion::blurred(dot, sigma));
    }
    if (m_progress > 0.9) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Motion::withOpacity(base, 0.8));
        // The head sits at the item's edge rather than at the line's current end, so it stays in
        // place while the last tenth of the line grows towards it.
        const QPointF tip(width(), y);
        painter->drawPolygon(QPolygonF({tip, tip + QPointF(-7, -5), tip + QPointF(-7, 5)}));
    }
}

Spinner::Spinner(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(20, 20);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    m_turn.setLoopCount(-1);
    // The constructor only sets the animation up; followVisibility() starts it once the item is
    // visible in a window.
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
}

void Spinner::itemChange(ItemChange change, const ItemChangeData &value)
{
    ThemedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        followVisibility(window());
    else if (change == ItemSceneChange)
        followVisibility(value.window);
}

// Turns only while the item is visible and in a window. Otherwise the endless animation would go
// on ticking and asking for repaints nobody sees.
void Spinner::followVisibility(QQuickWindow *window)
{
    const bool shown = isVisible() && window;
    if (shown && m_turn.state() != QAbstractAnimation::Running)
        m_turn.start();
    else if (!shown)
        m_turn.stop();
}

void Spinner::setStrokeWidth(double width)
{
    if (qFuzzyCompare(m_strokeWidth, width))
        return;
    m_strokeWidth = width;
    update();
    emit strokeWidthChanged();
}

void Spinner::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // One stroke width less than the item, as half the pen lies outside the arc on either side.
    const double side = std::min(width(), height()) - m_strokeWidth;
    if (side <= 0)
        return;
    QPen pen(color(), m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    // A three-quarter arc whose start moves clockwise, since Qt counts angles counter-clockwise: a
    // turn of 90 gives a start of -1440 sixteenths.
    painter->drawArc(r, int(-m_angle * 16), 270 * 16);
}

BoxShadow::BoxShadow(QQuickItem *parent) : QQuickItem(parent)
{
    // A plain QQuickItem has no contents by default, and updatePaintNode() would not be called
    // without this flag.
    setFlag(ItemHasContents);
}

void BoxShadow::setRadius(double radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    // m_dirty makes the next updatePaintNode() build a new node; update() alone would let it
    // return the old one. prepare() runs after the new value is stored because it reads the
    // members.
    m_dirty = true;
    prepare();
    update();
    emit radiusChanged();
}

void BoxShadow::setShadows(const QVariantList &shadows)
{
    if (m_shadows == shadows)
        return;
    m_shadows = shadows;
    m_dirty = true;
    prepare();
    update();
    emit shadowsChanged();
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the picture, since it depends on the item's size and not on its position.
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        prepare();
        update();
    }
}

void BoxShadow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The picture is made in device pixels.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        m_dirty = true;
        prepare();
        update();
    }
}

// The room the widest shadow needs, used on all four sides. Blur counts as three sigmas, the
// offset by its size in either direction, and a negative spread as nothing because it shrinks the
// shadow. A blur of 10 with an offset of 4 has a sigma of 6.27, so 18.82 + 4 rounds up to 23.
double BoxShadow::margin() const
{
    double m = 0;
    for (const QVariant &v : m_shadows) {
        const QVariantMap s = v.toMap();
        const double sigma = Motion::blurRadiusToSigma(s.value(QStringLiteral("blur")).toDouble());
        m = std::max(m, 3 * sigma + std::abs(s.value(QStringLiteral("offsetY")).toDouble()) +
                            std::max(0.0, s.value(QStringLiteral("spread")).toDouble()));
    }
    return std::ceil(m);
}

// Collects everything the shadow functions need, so that prepare() and updatePaintNode() ask for
// the same cached picture. There is none without a window, which supplies the pixel ratio, or when
// the item has no pixels or no shadows.
std::optional<BoxShadow::Picture> BoxShadow::picture() const
{
    if (!window())
        return std::nullopt;
    Picture p;
    p.dpr = window()->effectiveDevicePixelRatio();
    p.pixels = (QSizeF(width(), height()) * p.dpr).toSize();
    if (p.pixels.isEmpty() || m_shadows.isEmpty())
        return std::nullopt;
    const double m = margin();
    // The item covers the shadow, and the box casting it lies inside by the margin: with a margin
    // of 23, an item 146 wide holds a box 100 wide. The item must therefore be made larger than
    // its box by twice the margin.
    p.box = QRectF(m, m, width() - 2 * m, height() - 2 * m);
    for (const QVariant &v : m_shadows) {
        const QVariantMap s = v.toMap();
        // The values fill ShadowLayer by position, so their order has to match its fields: colour,
        // offset, blur, spread.
        p.layers.append({s.value(QStringLiteral("color")).value<QColor>(),
                         s.value(QStringLiteral("offsetY")).toDouble(),
                         s.value(QStringLiteral("blur")).toDouble(),
                         s.value(QStringLiteral("spread")).toDouble()});
    }
    return p;
}

// Works ahead only until the item has first been drawn. From then on updatePaintNode() asks for
// each changed picture itself, through the same cache.
void BoxShadow::prepare()
{
    if (m_drawn)
        return;
    if (const auto p = picture())
        Motion::prepareShadowSlices(p->pixels, p->dpr, p->box, m_radius, p->layers);
}

namespace {

// A texture node that owns its texture, also across replacements.
class OwnedTextureNode : public QSGSimpleTextureNode
{
public:
    void replaceTexture(QSGTexture *texture)
    {
        // The node is pointed at the new texture before reset() deletes the old one. In the other
        // order it would hold a deleted texture for a moment.
        setTexture(texture);
        m_texture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> m_texture;
};

// The shadow's texture, drawn by its children in slices.
class ShadowNode : public QSGNode
{
public:
    // The base class would delete the children too, but only after this class's members, and with
    // them the texture, were gone.
    ~ShadowNode() override
    {
        // The slices go before the texture they draw.
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }
    // Owned here for all slices together; the image nodes are only given the plain pointer.
    std::unique_ptr<QSGTexture> texture;
};

} // namespace

// Keeps the old node while nothing has changed, and otherwise replaces it with one image node per
// slice, all sharing one texture. The scene graph calls this during synchronisation, with the GUI
// thread blocked, which is why it may read and write the item's members.
QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<ShadowNode *>(old);
    // Reads and clears the flag in one step. Without a node the work goes on even if the flag was
    // clear.
    if (!std::exchange(m_dirty, false) && node)
        return node;
    m_drawn = true;
    const auto p = picture();
    // If the picture was started on a worker and is not ready, this waits for it.
    const Motion::ShadowSlices shadow =
        p ? Motion::cachedShadowSlices(p->pixels, p->dpr, p->box, m_radius, p->layers)
          : Motion::ShadowSlices();
    // Returning null tells the scene graph that the item draws nothing. The old node has to be
    // deleted here, as it is no longer handed back.
    if (shadow.image.isNull()) {
        delete node;
        return nullptr;
    }
    // A new node for every new picture: the software renderer drew slices given to a node it
    // already had at the old size's places.
    delete node;
    node = new ShadowNode;
    // window() is set here: picture() gives nothing without one, and the image would then have
    // been null.
    node->texture.reset(window()->createTextureFromImage(shadow.image));
    // Device pixels of the whole picture to the item's units.
    const double sx = width() / shadow.pixels.width();
    // Divides by the actual pixel count because that was rounded: a width of 100.3 at a ratio of
    // 1.5 makes 150 pixels, not 150.45. Using the ratio itself would leave the slices slightly
    // short of the item's edge.
    const double sy = height() / shadow.pixels.height();
    for (const Motion::Slice &slice : Motion::slices(shadow)) {
        QSGImageNode *part = window()->createImageNode();
        part->setTexture(node->texture.get());
        // Each slice is drawn at its size or stretched along one line: no filtering needed,
        // and none that could pick up the pixels beside a slice.
        part->setFiltering(QSGTexture::Nearest);
        part->setSourceRect(slice.source);
        const QRect &t = slice.target;
        part->setRect(QRectF(t.x() * sx, t.y() * sy, t.width() * sx, t.height() * sy));
        node->appendChildNode(part);
    }
    return node;
}

SvgIcon::SvgIcon(QQuickItem *parent) : ThemedItem(parent)
{
    setImplicitSize(24, 24);
}

namespace {

// The icons are a small fixed set, each parsed once and kept for the whole run. An icon is
// parsed on a worker as soon as an item names it, so that the frame that first shows it only
// draws it.
using ParsedSvg = Prepared<QSvgRenderer *>;

// Finds or creates the job for a file. `made` is true just for the caller that created it, so the
// parse is started on a worker once. The lock guards the table only; callers start or wait for the
// job after it is released.
std::shared_ptr<ParsedSvg> parsedSvg(const QString &file, bool *made)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<ParsedSvg>> parsed;
    const QMutexLocker lock(&mutex);
    // Looking up an unknown file inserts an empty pointer, which marks the entry as new. The
    // reference is filled in below while the lock is still held.
    std::shared_ptr<ParsedSvg> &entry = parsed[file];
    *made = !entry;
    if (!entry) {
        // Takes the file name by value, as the job can run long after this call. The move to the
        // GUI thread has to happen inside the job, because an object can only be moved away by the
        // thread it lives in. An unreadable icon yields null, and paint() then draws nothing.
        entry = std::make_shared<ParsedSvg>([file]() -> QSvgRenderer * {
            auto *renderer = new QSvgRenderer(file);
            if (!renderer->isValid()) {
                delete renderer;
                return nullptr;
            }
            // Made on a worker perhaps, drawn on the GUI thread.
            if (QCoreApplication *app = QCoreApplication::instance())
                renderer->moveToThread(app->thread());
            return renderer;
        });
    }
    return entry;
}

void parseAhead(const QString &file)
{
    bool made = false;
    const std::shared_ptr<ParsedSvg> svg = parsedSvg(file, &made);
    if (made)
        ParsedSvg::startOnWorker(svg);
}

// The renderer belongs to the cache and is shared by all items that show the file, so callers must
// not delete it.
QSvgRenderer *svgRenderer(const QString &file)
{
    bool made = false;
    return parsedSvg(file, &made)->get();
}

} // namespace

void SvgIcon::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Empty for an address that is neither a local file nor a resource; paint() then returns at
    // once.
    m_file = QQmlFile::urlToLocalFileOrQrc(source);
    if (!m_file.isEmpty())
        parseAhead(m_file);
    update();
    emit sourceChanged();
}

void SvgIcon::paint(QPainter *painter)
{
    if (m_file.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QSvgRenderer *renderer = svgRenderer(m_file);
    if (!renderer)
        return;
    // Fitted into the item, centred, keeping the icon's proportions.
    QSizeF size = renderer->defaultSize();
    // A file without a size of its own fills the whole item. This also keeps the division below
    // from dividing by zero.
    if (size.isEmpty())
        size = QSizeF(width(), height());
    // The smaller ratio fits both ways: a 24 by 12 icon in a 48 by 48 item is scaled by 2 to 48 by
    // 24 and placed at y = 12.
    size *= std::min(width() / size.width(), height() / size.height());
    const QRectF box((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                     size.height());
    // The layer is sized in device pixels to stay sharp, and is at least one pixel each way, since
    // a very thin icon could round to zero and no painter can draw on an empty image.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Drawn apart and then coloured, so the colour replaces the file's own without touching
    // anything the painter already holds.
    QImage layer((box.size() * dpr).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter shapes(&layer);
        shapes.setRenderHint(QPainter::Antialiasing);
        renderer->render(&shapes, QRectF(QPointF(0, 0), box.size()));
        // Keeps the coverage of the shapes and replaces their colour: an edge pixel that is half
        // covered gets the item's colour at half its alpha.
        shapes.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapes.fillRect(QRectF(QPointF(0, 0), box.size()), color());
    }
    mirror(painter);
    painter->drawImage(box, layer);
}

AssetImage::AssetImage(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // The watcher reports only on the future it was last given, so a decoding job replaced by a
    // newer one does not overwrite the image. A missing or null result counts as a failure.
    connect(&m_decoding, &QFutureWatcher<QImage>::finished, this, [this] {
        m_image = m_decoding.future().resultCount() > 0 ? m_decoding.result() : QImage();
        m_failed = m_image.isNull();
        m_imageChanged = true;
        update();
        emit statusChanged();
    });
}

void AssetImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Forgets the last requested size; otherwise load() would skip a new source shown at the same
    // size.
    m_requested = {};
    // Only an empty source removes the picture at once. With another source the old picture stays
    // until the new one has been decoded.
    if (m_source.isEmpty() && (!m_image.isNull() || m_failed)) {
        m_decoding.setFuture(QFuture<QImage>());
        m_image = {};
        m_failed = false;
        m_imageChanged = true;
        update();
        emit statusChanged();
    }
    load();
    emit sourceChanged();
}

void AssetImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        load();
}

void AssetImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        load();
}

// Decodes the source at the item's size in device pixels. It is called on every change that could
// matter and returns when there is nothing to show yet or that size has already been requested.
void AssetImage::load()
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size = (QSizeF(width(), height()) * dpr).toSize();
    const QString file = QQmlFile::urlToLocalFileOrQrc(m_source);
    if (size.isEmpty() || file.isEmpty() || !window() || size == m_requested)
        return;
    m_requested = size;
    // Shared with the worker's lambda, which keeps it alive until the result is delivered; a
    // QPromise itself cannot be copied.
    auto promise = std::make_shared<QPromise<QImage>>();
    m_decoding.setFuture(promise->future());
    promise->start();
    // Captures copies and not the item, which may be destroyed before the worker is done.
    QThreadPool::globalInstance()->start([promise, file, size] {
        QImage image;
        QFile device(file);
        if (device.open(QIODevice::ReadOnly)) {
            // The file's suffix picks the decoder, not its contents.
            QImageReader reader(&device, QFileInfo(file).suffix().toLatin1());
            // Otherwise every plug-in is loaded and asked first, the built-in decoders last.
            reader.setAutoDetectImageFormat(false);
            // Scales to exactly the item's size without keeping the picture's proportions, so the
            // item has to have the right shape.
            reader.setScaledSize(size);
            image = reader.read();
            if (image.isNull())
                qWarning("AssetImage: cannot read %s: %s", qPrintable(file),
                         qPrintable(reader.errorString()));
        } else {
            qWarning("AssetImage: cannot read %s: %s", qPrintable(file),
                     qPrintable(device.errorString()));
        }
        // A null image is delivered as well, since the finished handler turns it into the failed
        // state.
        promise->addResult(std::move(image));
        promise->finish();
    });
}

QSGNode *AssetImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<OwnedTextureNode *>(old);
    if (m_image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new OwnedTextureNode;
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, so one is made even if the current image was already
        // uploaded for an earlier node.
        m_imageChanged = true;
    }
    if (std::exchange(m_imageChanged, false))
        node->replaceTexture(window()->createTextureFromImage(m_image));
    // Set on every call because the item can change size before a matching image is decoded. Until
    // then the old texture is stretched, smoothed by the linear filter.
    node->setRect(boundingRect());
    return node;
}
