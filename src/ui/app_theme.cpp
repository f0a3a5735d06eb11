/*
 * Builds a complete theme for one brightness and installs it as the application's palette and
 * font. The colour getters follow a global flag, so a build sets that flag first, then creates the
 * fonts, then reads the colours. The installed theme lives in one file-level variable, which
 * apply() replaces before it signals and current() fills on demand. The QML font properties read
 * it from there. The Entrance methods are separate and pass animation timing from Motion to QML.
 */
#include "app_theme.h"

#include "app_colors.h"
#include "motion.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextLayout>

namespace {

ThemeData g_current;

QString family()
{
    // The static local makes loadFonts() run once, at the first font built; direct calls to
    // loadFonts() bypass this cache and repeat the work.
    static const QString name = AppTheme::loadFonts();
    return name;
}

// Letter spacing is in pixels, so -1.2 tightens each gap by 1.2 px, and zero leaves the font's own
// spacing untouched. QFont has no line height, so the factor travels beside it for views to apply.
TextStyle style(int pixelSize, QFont::Weight weight, double letterSpacing = 0.0,
                double lineHeight = 1.0)
{
    TextStyle s;
    s.font = QFont(family());
    s.font.setPixelSize(pixelSize);
    s.font.setWeight(weight);
    if (letterSpacing != 0.0)
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    s.lineHeight = lineHeight;
    return s;
}

ThemeData build(bool light)
{
    // A side effect that outlasts the build: the flag stays on this brightness even if the theme
    // is never applied.
    AppColors::setIsLight(light);
    ThemeData t;
    t.light = light;
    t.baseFont = QFont(family());
    t.baseFont.setPixelSize(AppTheme::kBodySize);

    // Sizes are the design system's defaults; weights and tracking are ours.
    t.displayLarge = style(57, QFont::ExtraBold, -1.2, 1.05);
    // The factors 1.05 and 1.08 are repeated as literals in the header's line height getters, so
    // both places have to change together.
    t.displayMedium = style(45, QFont::ExtraBold, -0.8, 1.08);
    t.displaySmall = style(36, QFont::Bold, -0.6);
    t.headlineMedium = style(28, QFont::Bold, -0.5);
    t.headlineSmall = style(24, QFont::Bold, -0.3);
    t.titleLarge = style(22, QFont::Bold, -0.2);
    t.titleMedium = style(16, QFont::Medium);
    t.bodyLarge = style(16, QFont::Normal);
    t.bodyMedium = style(14, QFont::Normal);
    t.labelLarge = style(14, QFont::Medium);
    t.brandTitle = style(30, QFont::ExtraBold, -0.6);

    t.primary = t.secondary = AppColors::accent();
    t.error = AppColors::danger();
    if (light) {
        t.onPrimary = Qt::white;
        t.onSecondary = Qt::black;
        t.onError = Qt::white;
        t.surface = Qt::white;
        t.onSurface = Qt::black;
        t.background = Qt::white;
        t.onBackground = Qt::black;
    } else {
        t.onPrimary = t.onSecondary = t.onError = Qt::black;
        t.surface = QColor::fromRgba(0xFF161618);
        t.onSurface = Qt::white;
        t.background = QColor::fromRgba(0xFF121212);
        t.onBackground = Qt::white;
    }
    // These differ from t.background: in the light theme the window is F6F5F2 while t.background
    // is pure white.
    t.windowBackground = AppColors::bgDarkest();
    t.dialogBackground = AppColors::bgDark();

    QPalette &p = t.palette;
    p.setColor(QPalette::Window, t.windowBackground);
    p.setColor(QPalette::WindowText, AppColors::textPrimary());
    p.setColor(QPalette::Base, AppColors::glassFill());
    p.setColor(QPalette::AlternateBase, AppColors::surfaceHigh());
    p.setColor(QPalette::Text, AppColors::textPrimary());
    p.setColor(QPalette::PlaceholderText, AppColors::textMuted());
    p.setColor(QPalette::Button, AppColors::surfaceHigh());
    p.setColor(QPalette::ButtonText, AppColors::textPrimary());
    p.setColor(QPalette::BrightText, AppColors::danger());
    p.setColor(QPalette::Highlight, AppColors::accent());
    // onAccent is near black in both brightnesses, unlike t.onPrimary, which is white in the light
    // theme.
    p.setColor(QPalette::HighlightedText, AppColors::onAccent());
    p.setColor(QPalette::Light, AppColors::surfaceHigh());
    p.setColor(QPalette::Midlight, AppColors::iconTile());
    p.setColor(QPalette::Mid, AppColors::glassBorder());
    p.setColor(QPalette::Dark, AppColors::textMuted());
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::ToolTipBase, AppColors::bgDark());
    p.setColor(QPalette::ToolTipText, AppColors::textPrimary());
    p.setColor(QPalette::Link, AppColors::accentLight());
    // The calls above name no colour group and so set all groups, including Disabled. These
    // overrides have to come after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::textMuted());
    p.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::textMuted());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, AppColors::textMuted());
    return t;
}

} // namespace

AppTheme::AppTheme(QObject *parent) : QObject(parent) {}

AppTheme *AppTheme::instance()
{
    static AppTheme *theme = new AppTheme;
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    // Keeps the object alive when an engine goes away, since apply() still emits through it.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

// Needs a running QGuiApplication, as QFontDatabase does. The result is never empty, which
// current() relies on.
QString AppTheme::loadFonts()
{
    // An installed Inter with every weight we use serves as it is: registering the bundled
    // copies costs start-up time for the same files. The bundled ones are for systems without.
    const QStringList installed = QFontDatabase::styles(QStringLiteral("Inter"));
    bool complete = true;
    // Style names contain spaces where the file names below do not: "Semi Bold" here,
    // Inter-SemiBold.otf there. A single missing weight sends the whole set down the bundled path.
    for (const char *style : {"Regular", "Medium", "Semi Bold", "Bold", "Extra Bold"})
        complete = complete && installed.contains(QLatin1String(style), Qt::CaseInsensitive);
    if (complete)
        return QStringLiteral("Inter");
    QString name;
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"}) {
        // A face that fails to load yields -1, whose family list is empty, so the loop simply goes
        // on. The first family found names the whole set.
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(weight)));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (name.isEmpty() && !families.isEmpty())
            name = families.first();
    }
    // If no face loaded, the name is still returned and Qt's font matching picks a substitute.
    return name.isEmpty() ? QStringLiteral("Inter") : name;
}

ThemeData AppTheme::light()
{
    return build(true);
}

ThemeData AppTheme::dark()
{
    return build(false);
}

void AppTheme::apply(const ThemeData &theme)
{
    // The flag may have moved since this theme was built: after light() and then dark(), applying
    // the light one has to switch it back.
    AppColors::setIsLight(theme.light);
    g_current = theme;
    // Without a GUI application there is no palette or font to set, but the theme is still stored
    // and announced.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setPalette(theme.palette);
        QGuiApplication::setFont(theme.baseFont);
    }
    emit instance()->themeChanged();
}

void AppTheme::use(bool light)
{
    apply(light ? AppTheme::light() : AppTheme::dark());
}

// The reference points at shared storage that the next apply() overwrites; copy the theme to keep
// it.
const ThemeData &AppTheme::current()
{
    if (!g_current.baseFont.family().isEmpty())
        return g_current;
    // Building for the flag's present value leaves the flag unchanged, so no paletteChanged fires.
    // The result is stored but not installed in the application.
    g_current = build(AppColors::isLight());
    return g_current;
}

QList<QFont> AppTheme::signInFonts()
{
    const auto font = [](int pixelSize, QFont::Weight weight) {
        return style(pixelSize, weight).font;
    };
    return {current().headlineSmall.font,                 // the page's title
            current().brandTitle.font,                    // the app's name
            font(AppTheme::kSubtitleSize, QFont::Normal), // subtitle, field text
            font(AppTheme::kCaptionSize, QFont::Normal),  // field captions
            font(AppTheme::kBodySize, QFont::DemiBold),   // links
            font(AppTheme::kSubtitleSize, QFont::Bold),   // the button
            current().baseFont}; // the application's, asked for by text layout
}

void AppTheme::warmUp(const QFont &font, const QString &sample)
{
    (void)QFontMetricsF(font).height();
    // The layout is thrown away; what stays is what Qt caches while shaping. Without a line
    // between beginLayout() and endLayout() the text would not be laid out.
    QTextLayout layout(sample, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

QString AppTheme::fontFamily() const
{
    return family();
}

Entrance::Entrance(QObject *parent) : QObject(parent) {}

double Entrance::staggerProgress(int index, int count, double t) const
{
    return Motion::staggerProgress(index, count, t);
}

double Entrance::staggerOffset(double progress) const
{
    return Motion::staggerOffset(progress);
}

// Works in two steps: Motion gives the time interval of this connector among `count`, then the
// progress of `t` within it.
double Entrance::connectorProgress(int index, int count, double t) const
{
    return Motion::intervalProgress(Motion::connectorInterval(index, count), t);
}
