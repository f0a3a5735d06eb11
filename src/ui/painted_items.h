#pragma once

#include "glyphs.h"
#include "motion.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// Base of the painted components: repaints when the palette changes, takes an optional colour
/// that otherwise follows the accent, and draws mirrored for right-to-left layouts.
class ThemedItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)

public:
    explicit ThemedItem(QQuickItem *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);
    void resetColor();
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

signals:
    void colorChanged();
    void mirroredChanged();

protected:
    /// Flips the painter horizontally when mirrored; call first in paint().
    void mirror(QPainter *painter) const;

    QColor m_color; // invalid: follow the accent
    bool m_mirrored = false;
};

class MorvikGlyphItem : public ThemedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MorvikGlyph)
    Q_PROPERTY(RGlyph::Kind glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)

public:
    explicit MorvikGlyphItem(QQuickItem *parent = nullptr);
    RGlyph::Kind glyph() const { return m_glyph; }
    void setGlyph(RGlyph::Kind glyph);
    void paint(QPainter *painter) override;

signals:
    void glyphChanged();

private:
    RGlyph::Kind m_glyph = RGlyph::Learn;
};

class MorvikMarkItem : public ThemedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MorvikMark)

public:
    explicit MorvikMarkItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

/// The loading figure: square, triangle, hexagon and circle morphing into one another, one turn
/// per 5.6-second cycle. `t` may be set while not running to show a fixed frame.
class MorphingLoader : public ThemedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit MorphingLoader(QQuickItem *parent = nullptr);
    double t() const { return m_t; }
    void setT(double t);
    bool running() const;
    void setRunning(bool running);
    void paint(QPainter *painter) override;

signals:
    void tChanged();
    void runningChanged();

private:
    QVariantAnimation m_cycle;
    double m_t = 0.0;
};

/// A ring showing a value 0..1; the arc grows to a new value over 900 ms and turns to the
/// success colour once complete. Children sit in its centre when anchored there.
class ProgressRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(double animatedValue READ animatedValue NOTIFY animatedValueChanged)
    Q_PROPERTY(QColor arcColor READ arcColor NOTIFY animatedValueChanged)

public:
    explicit ProgressRing(QQuickItem *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    double animatedValue() const { return m_animated; }
    QColor arcColor() const;
    void paint(QPainter *painter) override;

signals:
    void valueChanged();
    void strokeWidthChanged();
    void animatedValueChanged();

private:
    QVariantAnimation m_animation;
    double m_value = 0.0;
    double m_animated = 0.0;
    double m_strokeWidth = 7.0;
};

/// The recorder's live levels: one bar per level, the newest on the right most opaque.
class LevelBars : public ThemedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> levels READ levels WRITE setLevels NOTIFY levelsChanged)

public:
    explicit LevelBars(QQuickItem *parent = nullptr);
    QList<double> levels() const { return m_levels; }
    void setLevels(const QList<double> &levels);
    void paint(QPainter *painter) override;

signals:
    void levelsChanged();

private:
    QList<double> m_levels;
};

/// The line between two step cards of a guided plan, drawn to `progress` of its width.
class StepConnector : public ThemedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool done READ done WRITE setDone NOTIFY doneChanged)
    Q_PROPERTY(double pulse READ pulse NOTIFY pulseChanged)

public:
    explicit StepConnector(QQuickItem *parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool done() const { return m_done; }
    void setDone(bool done);
    double pulse() const { return m_pulse; }
    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void doneChanged();
    void pulseChanged();

private:
    QVariantAnimation m_pulseAnimation;
    double m_progress = 0.0;
    double m_pulse = 0.0;
    bool m_done = false;
};

/// A spinning arc for busy buttons.
class Spinner : public ThemedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    explicit Spinner(QQuickItem *parent = nullptr);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    void paint(QPainter *painter) override;

signals:
    void strokeWidthChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    /// Turns only while it can be seen: a hidden spinner (every idle button has one) would
    /// otherwise repaint at the frame rate for nothing.
    void followVisibility(QQuickWindow *window);

    QVariantAnimation m_turn;
    double m_angle = 0.0;
    double m_strokeWidth = 2.2;
};

/// Soft shadows of a rounded rectangle. Fill the target and extend by `margin` on every side;
/// each shadow is {color, offsetY, blur, spread}. The blurred picture goes to the scene graph as
/// it is (a painted item would copy it once more into its own picture on every paint).
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QVariantList shadows READ shadows WRITE setShadows NOTIFY shadowsChanged)
    Q_PROPERTY(double margin READ margin NOTIFY shadowsChanged)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QVariantList shadows() const { return m_shadows; }
    void setShadows(const QVariantList &shadows);
    double margin() const;

signals:
    void radiusChanged();
    void shadowsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    /// What the picture at the item's size in device pixels is made of; nothing when there is
    /// nothing to draw.
    struct Picture
    {
        QSize pixels;
        double dpr = 1;
        QRectF box;
        QList<Motion::ShadowLayer> layers;
    };
    std::optional<Picture> picture() const;
    /// Until it is first drawn, the item has its picture made on a worker as soon as its size
    /// is known, while the rest of the page is built.
    void prepare();

    double m_radius = 16.0;
    QVariantList m_shadows;
    bool m_dirty = true;
    bool m_drawn = false;
};

/// An icon from an SVG file, every shape of it in `color`. Drawn by the SVG renderer itself rather
/// than through the image plug-ins, which the first page would otherwise wait for.
class SvgIcon : public ThemedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit SvgIcon(QQuickItem *parent = nullptr);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

private:
    QUrl m_source;
    QString m_file;
};

/// A picture from the app's resources, decoded off the GUI thread at the item's size in device
/// pixels by the decoder its file suffix names. Image would first ask every image plug-in what
/// it can read (loading each of them), which the first page would pay for.
class AssetImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)

public:
    explicit AssetImage(QQuickItem *parent = nullptr);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool ready() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }

signals:
    void sourceChanged();
    void statusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void load();

    QUrl m_source;
    QImage m_image;
    QSize m_requested;
    bool m_imageChanged = false;
    bool m_failed = false;
    QFutureWatcher<QImage> m_decoding;
};
