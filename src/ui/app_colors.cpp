/*
 * Resolves named colours and shadows to light or dark values at the moment they are read, from one
 * file-level flag. The getters are static and need no object, while the single instance exists to
 * give QML its properties and to carry the change signal. A returned colour is a plain copy, so
 * C++ code that stores one has to fetch it again after a switch.
 */
#include "app_colors.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace {

// Starts dark. It is a plain bool without a lock, so reading and switching belong on one thread.
bool g_isLight = false;

// Values are 0xAARRGGBB. fromRgba keeps the alpha byte, which QColor's plain QRgb constructor
// would ignore.
QColor pick(QRgb light, QRgb dark)
{
    return QColor::fromRgba(g_isLight ? light : dark);
}

// The alpha byte sets the strength: 0x14000000 is black at 20/255, about 8 %.
QVariantMap shadow(QRgb color, double offsetY, double blur, double spread)
{
    return {{QStringLiteral("color"), QColor::fromRgba(color)},
            {QStringLiteral("offsetY"), offsetY},
            {QStringLiteral("blur"), blur},
            {QStringLiteral("spread"), spread}};
}

} // namespace

AppColors::AppColors(QObject *parent) : QObject(parent) {}

AppColors *AppColors::instance()
{
    // Created on first use and never deleted, so no destructor runs for it at exit.
    static AppColors *colors = new AppColors;
    return colors;
}

AppColors *AppColors::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership and delete the object that instance() still
    // hands out.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

bool AppColors::isLight()
{
    return g_isLight;
}

void AppColors::setIsLight(bool light)
{
    if (g_isLight == light)
        return;
    // The flag changes before the signal, because handlers call the getters at once and would
    // otherwise read the old colours.
    g_isLight = light;
    emit instance()->paletteChanged();
}

QColor AppColors::accent()
{
    return pick(0xFFAF7211, 0xFFE0A030);
}
QColor AppColors::accentLight()
{
    return pick(0xFF8C5B08, 0xFFEEB94E);
}
QColor AppColors::success()
{
    return pick(0xFF1B7B31, 0xFF3FB950);
}
QColor AppColors::warning()
{
    return pick(0xFF8F6400, 0xFFD9A21B);
}
QColor AppColors::danger()
{
    return pick(0xFFB8322D, 0xFFDA5252);
}
QColor AppColors::bgDarkest()
{
    return pick(0xFFF6F5F2, 0xFF0A0A0B);
}
QColor AppColors::bgDark()
{
    return pick(0xFFFFFFFF, 0xFF0F0F11);
}
QColor AppColors::bgBlue()
{
    return pick(0xFFEFEEEA, 0xFF141416);
}
QColor AppColors::surfaceHigh()
{
    return pick(0xFFF1F0EB, 0xFF1C1C21);
}
QColor AppColors::iconTile()
{
    return pick(0xFFEDECE6, 0xFF1E1E23);
}
QColor AppColors::glassFill()
{
    return pick(0xFFFFFFFF, 0xFF161618);
}
QColor AppColors::glassBorder()
{
    return pick(0xFFE0DED7, 0xFF2A2A30);
}
QColor AppColors::textPrimary()
{
    return pick(0xFF16161A, 0xFFECECEC);
}
QColor AppColors::textSecondary()
{
    return pick(0xFF57575F, 0xFF9A9AA0);
}
QColor AppColors::textMuted()
{
    return pick(0xFF83838C, 0xFF64646A);
}
QColor AppColors::bgGradientTop()
{
    return pick(0xFFF6F5F2, 0xFF0A0A0B);
}
QColor AppColors::bgGradientBottom()
{
    return pick(0xFFF1F0EC, 0xFF0C0C0D);
}
QColor AppColors::surfaceSheenTop()
{
    return pick(0xFFFFFFFF, 0xFF1B1B20);
}
QColor AppColors::surfaceSheenBottom()
{
    return pick(0xFFFFFFFF, 0xFF161618);
}
QColor AppColors::onAccent()
{
    return QColor::fromRgba(0xFF17140C);
}
QColor AppColors::snackBackground()
{
    return pick(0xFFFFFFFF, 0xFF161618);
}

QVariantList AppColors::cardShadows()
{
    // Two layers: a wide one pulled in by negative spread and a tight one near the edge. The wide
    // one is 8 % black in light and 40 % (0x66) in dark.
    if (g_isLight)
        return {shadow(0x14000000, 12, 24, -10), shadow(0x0F000000, 1, 3, 0)};
    return {shadow(0x66000000, 14, 28, -8), shadow(0x2E000000, 1, 3, 0)};
}

QVariantList AppColors::raisedShadows()
{
    if (g_isLight)
        return {shadow(0x1A000000, 5, 14, 0)};
    return {shadow(0x66000000, 6, 16, 0)};
}
