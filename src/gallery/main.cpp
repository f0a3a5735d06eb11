// A developer's window that shows every shared component and glyph, for looking at them in both
// palettes. MORVIK_GALLERY_SHOT=<prefix> saves <prefix>-dark.png and <prefix>-light.png and
// quits; MORVIK_GALLERY_LOGO=<file> renders the logo image and quits.
#include "app_theme.h"
#include "glyphs.h"
#include "morvik_qml_plugins.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

namespace {

int renderLogo(const QString &path)
{
    constexpr int kSide = 512;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(16, 16, kSide - 32, kSide - 32), 112, 112);
    QLinearGradient fill(0, 0, 0, kSide);
    fill.setColorAt(0, QColor::fromRgba(0xFF1B1B20));
    fill.setColorAt(1, QColor::fromRgba(0xFF0C0C0D));
    p.fillPath(tile, fill);
    p.setPen(QPen(QColor::fromRgba(0x59E0A030), 6));
    p.drawPath(tile);
    paintMark(p, QRectF(96, 96, kSide - 192, kSide - 192), QColor::fromRgba(0xFFE0A030));
    p.end();
    return image.save(path) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString logo = qEnvironmentVariable("MORVIK_GALLERY_LOGO");
    if (!logo.isEmpty())
        return renderLogo(logo);

    // Our theme customises the Basic style; the platform default differs between systems.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    AppTheme::use(false);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Morvik/Gallery/Gallery.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    const QString shot = qEnvironmentVariable("MORVIK_GALLERY_SHOT");
    if (!shot.isEmpty()) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        window->resize(1280, 1320); // tall enough for every section
        // Let entrance animations settle, grab, switch the palette, grab again.
        QTimer::singleShot(2500, window, [window, shot] {
            window->grabWindow().save(shot + QStringLiteral("-dark.png"));
            AppTheme::use(true);
            QTimer::singleShot(1500, window, [window, shot] {
                window->grabWindow().save(shot + QStringLiteral("-light.png"));
                QCoreApplication::quit();
            });
        });
    }
    return app.exec();
}
