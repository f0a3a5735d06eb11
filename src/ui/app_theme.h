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
    // The pointer over things to click. Qt.PointingHandCursor in a binding would cost the first
    // page a lookup in the whole Qt namespace (several milliseconds at start-up).
    Q_PROPERTY(int handCursor MEMBER kHandCursor CONSTANT)

public:
    static constexpr int kFieldRadius = 12;
    static constexpr int kFieldPadding = 16;
    static constexpr double kFieldFocusBorder = 1.4;
    static constexpr int kSnackRadius = 12;
    static constexpr int kHandCursor = Qt::PointingHandCursor;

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
