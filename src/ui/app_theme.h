#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/// A text style: font (Inter, pixel size, weight, letter spacing) and line height factor.
struct TextStyle
{
    QFont font;
    double lineHeight = 1.0;
};

/// Everything the toolkit is told about the look for one brightness.
struct ThemeData
{
    bool light = false;
    QPalette palette;
    QFont baseFont;

    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, bodyLarge, bodyMedium, labelLarge;
    TextStyle brandTitle; // the app's name above the sign-in screens

    // Colour scheme.
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, background, onBackground;
    QColor windowBackground, dialogBackground;
};

/// Builds and installs the theme. Building either brightness sets the global palette flag.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont displayMedium READ displayMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont displaySmall READ displaySmall NOTIFY themeChanged)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY themeChanged)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont brandTitle READ brandTitle NOTIFY themeChanged)
    Q_PROPERTY(double displayLargeLineHeight READ displayLargeLineHeight CONSTANT)
    Q_PROPERTY(double displayMediumLineHeight READ displayMediumLineHeight CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER kFieldRadius CONSTANT)
    Q_PROPERTY(int fieldPadding MEMBER kFieldPadding CONSTANT)
    Q_PROPERTY(double fieldFocusBorder MEMBER kFieldFocusBorder CONSTANT)
    Q_PROPERTY(int snackRadius MEMBER kSnackRadius CONSTANT)
    // Type roles (pixel sizes, smallest first), spacings and corner radii, for pages to name
    // what a measure is for instead of writing a number.
    Q_PROPERTY(int captionSmallSize MEMBER kCaptionSmallSize CONSTANT)
    Q_PROPERTY(int captionSize MEMBER kCaptionSize CONSTANT)
    Q_PROPERTY(int labelSize MEMBER kLabelSize CONSTANT)
    Q_PROPERTY(int bodySize MEMBER kBodySize CONSTANT)
    Q_PROPERTY(int subtitleSize MEMBER kSubtitleSize CONSTANT)
    Q_PROPERTY(int bodyLargeSize MEMBER kBodyLargeSize CONSTANT)
    Q_PROPERTY(int titleSmallSize MEMBER kTitleSmallSize CONSTANT)
    Q_PROPERTY(int titleSize MEMBER kTitleSize CONSTANT)
    Q_PROPERTY(int pageTitleSize MEMBER kPageTitleSize CONSTANT)
    Q_PROPERTY(int titleLargeSize MEMBER kTitleLargeSize CONSTANT)
    Q_PROPERTY(int headlineSmallSize MEMBER kHeadlineSmallSize CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER kHeadlineSize CONSTANT)
    Q_PROPERTY(int headlineMediumSize MEMBER kHeadlineMediumSize CONSTANT)
    Q_PROPERTY(int headlineLargeSize MEMBER kHeadlineLargeSize CONSTANT)
    Q_PROPERTY(int displaySize MEMBER kDisplaySize CONSTANT)
    Q_PROPERTY(int heroSize MEMBER kHeroSize CONSTANT)
    Q_PROPERTY(int heroLargeSize MEMBER kHeroLargeSize CONSTANT)
    Q_PROPERTY(int spacingXxxs MEMBER kSpacingXxxs CONSTANT)
    Q_PROPERTY(int spacingXxs MEMBER kSpacingXxs CONSTANT)
    Q_PROPERTY(int spacingXs MEMBER kSpacingXs CONSTANT)
    Q_PROPERTY(int spacingS MEMBER kSpacingS CONSTANT)
    Q_PROPERTY(int spacingSm MEMBER kSpacingSm CONSTANT)
    Q_PROPERTY(int spacingM MEMBER kSpacingM CONSTANT)
    Q_PROPERTY(int spacingMl MEMBER kSpacingMl CONSTANT)
    Q_PROPERTY(int spacingL MEMBER kSpacingL CONSTANT)
    Q_PROPERTY(int spacingXl MEMBER kSpacingXl CONSTANT)
    Q_PROPERTY(int spacingXxl MEMBER kSpacingXxl CONSTANT)
    Q_PROPERTY(int spacingXxxl MEMBER kSpacingXxxl CONSTANT)
    Q_PROPERTY(int radiusXxs MEMBER kRadiusXxs CONSTANT)
    Q_PROPERTY(int radiusXs MEMBER kRadiusXs CONSTANT)
    Q_PROPERTY(int radiusS MEMBER kRadiusS CONSTANT)
    Q_PROPERTY(int radiusSm MEMBER kRadiusSm CONSTANT)
    Q_PROPERTY(int radiusM MEMBER kRadiusM CONSTANT)
    Q_PROPERTY(int radiusMl MEMBER kRadiusMl CONSTANT)
    Q_PROPERTY(int radiusL MEMBER kRadiusL CONSTANT)
    Q_PROPERTY(int radiusXl MEMBER kRadiusXl CONSTANT)
    Q_PROPERTY(int radiusXxl MEMBER kRadiusXxl CONSTANT)
    Q_PROPERTY(int radiusXxxl MEMBER kRadiusXxxl CONSTANT)
    // The pointer over things to click. Qt.PointingHandCursor in a binding would cost the first
    // page a lookup in the whole Qt namespace (several milliseconds at start-up).
    Q_PROPERTY(int handCursor MEMBER kHandCursor CONSTANT)

public:
    static constexpr int kFieldRadius = 12;
    static constexpr int kFieldPadding = 16;
    static constexpr double kFieldFocusBorder = 1.4;
    static constexpr int kSnackRadius = 12;
    static constexpr int kHandCursor = Qt::PointingHandCursor;
    static constexpr int kCaptionSmallSize = 11;   // badges, tab labels, small figures
    static constexpr int kCaptionSize = 12;        // captions under fields and items
    static constexpr int kLabelSize = 13;          // secondary lines, chips, links
    static constexpr int kBodySize = 14;           // running text
    static constexpr int kSubtitleSize = 15;       // buttons, emphasised lines
    static constexpr int kBodyLargeSize = 16;      // lead text, section labels
    static constexpr int kTitleSmallSize = 17;     // card titles
    static constexpr int kTitleSize = 18;          // greetings, row titles
    static constexpr int kPageTitleSize = 20;      // the title of a page's header
    static constexpr int kTitleLargeSize = 22;     // big figures, section titles
    static constexpr int kHeadlineSmallSize = 24;  // task and setup titles
    static constexpr int kHeadlineSize = 26;       // screen titles
    static constexpr int kHeadlineMediumSize = 28; // the projects page's greeting
    static constexpr int kHeadlineLargeSize = 30;  // a learner's name, a recommendation
    static constexpr int kDisplaySize = 40;        // a rating figure
    static constexpr int kHeroSize = 52;           // a lesson screen's emoji
    static constexpr int kHeroLargeSize = 56;      // a teaching card's prompt
    // One ladder for gaps, paddings and margins.
    static constexpr int kSpacingXxxs = 2;
    static constexpr int kSpacingXxs = 4;
    static constexpr int kSpacingXs = 6;
    static constexpr int kSpacingS = 8;
    static constexpr int kSpacingSm = 10;
    static constexpr int kSpacingM = 12;
    static constexpr int kSpacingMl = 14;
    static constexpr int kSpacingL = 16;
    static constexpr int kSpacingXl = 18;
    static constexpr int kSpacingXxl = 20;
    static constexpr int kSpacingXxxl = 24;
    // Corner radii on the same steps; an odd radius is half an item's height and stays a number.
    static constexpr int kRadiusXxs = 4;
    static constexpr int kRadiusXs = 6;
    static constexpr int kRadiusS = 8;
    static constexpr int kRadiusSm = 10;
    static constexpr int kRadiusM = 12;
    static constexpr int kRadiusMl = 14;
    static constexpr int kRadiusL = 16;
    static constexpr int kRadiusXl = 18;
    static constexpr int kRadiusXxl = 20;
    static constexpr int kRadiusXxxl = 24;

    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    /// Registers the bundled Inter faces; returns the family name ("Inter").
    static QString loadFonts();

    static ThemeData light();
    static ThemeData dark();
    /// Installs a theme as the application's palette and font and tells views to re-read.
    static void apply(const ThemeData &theme);
    /// Shortcut: build and install the theme for a brightness.
    Q_INVOKABLE static void use(bool light);

    static const ThemeData &current();

    /// The fonts the sign-in screens draw their texts in, and the application's own, which
    /// laying out their texts also asks for.
    static QList<QFont> signInFonts();
    /// Loads a font on the calling thread and shapes `sample` in it, so that the first page
    /// drawn in it finds it loaded. Font matching and shaping cost the first frame about a
    /// millisecond per font; start-up does this while the QML types are compiled.
    static void warmUp(const QFont &font, const QString &sample);

    QString fontFamily() const;
    QFont displayLarge() const { return current().displayLarge.font; }
    QFont displayMedium() const { return current().displayMedium.font; }
    QFont displaySmall() const { return current().displaySmall.font; }
    QFont headlineMedium() const { return current().headlineMedium.font; }
    QFont headlineSmall() const { return current().headlineSmall.font; }
    QFont titleLarge() const { return current().titleLarge.font; }
    QFont titleMedium() const { return current().titleMedium.font; }
    QFont bodyLarge() const { return current().bodyLarge.font; }
    QFont bodyMedium() const { return current().bodyMedium.font; }
    QFont labelLarge() const { return current().labelLarge.font; }
    QFont brandTitle() const { return current().brandTitle.font; }
    double displayLargeLineHeight() const { return 1.05; }
    double displayMediumLineHeight() const { return 1.08; }

signals:
    void themeChanged();

private:
    explicit AppTheme(QObject *parent = nullptr);
};

/// Timing of the staggered entrance and step connectors, for views.
class Entrance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Entrance(QObject *parent = nullptr);
    Q_INVOKABLE double staggerProgress(int index, int count, double t) const;
    Q_INVOKABLE double staggerOffset(double progress) const;
    Q_INVOKABLE double connectorProgress(int index, int count, double t) const;
};
