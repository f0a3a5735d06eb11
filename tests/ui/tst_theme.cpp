/*
 * Checks the colours, fonts, shadows and width steps of the user interface against fixed values.
 * AppTheme::light() and AppTheme::dark() return a ThemeData and also switch the palette that the
 * static functions of AppColors read, so a test has to call one of them before it looks at a
 * colour. That palette is shared by the tests and outlives each of them. The Responsive checks
 * depend on the width alone.
 */
#include "app_colors.h"
#include "app_theme.h"
#include "responsive.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void buildingAThemeSetsThePaletteFlag()
    {
        // The count of 2 further down needs the palette to be dark at this point: light() then
        // changes it once and dark() once more. Were it light already, the first call would have
        // nothing to tell.
        QSignalSpy changed(AppColors::instance(), &AppColors::paletteChanged);
        const ThemeData light = AppTheme::light();
        QVERIFY(AppColors::isLight());
        QCOMPARE(AppColors::accent(), QColor::fromRgba(0xFFAF7211));
        QCOMPARE(AppColors::bgDarkest(), QColor::fromRgba(0xFFF6F5F2));
        QCOMPARE(light.onPrimary, QColor(Qt::white));
        QCOMPARE(light.background, QColor(Qt::white));

        const ThemeData dark = AppTheme::dark();
        QVERIFY(!AppColors::isLight());
        QCOMPARE(AppColors::accent(), QColor::fromRgba(0xFFE0A030));
        QCOMPARE(AppColors::textPrimary(), QColor::fromRgba(0xFFECECEC));
        QCOMPARE(dark.surface, QColor::fromRgba(0xFF161618));
        QCOMPARE(dark.background, QColor::fromRgba(0xFF121212));
        QCOMPARE(dark.onError, QColor(Qt::black));
        QCOMPARE(changed.count(), 2);

        AppTheme::dark(); // no change, no signal
        QCOMPARE(changed.count(), 2);
        // On accent-filled controls the foreground is the same in both palettes.
        QCOMPARE(AppColors::onAccent(), QColor::fromRgba(0xFF17140C));
    }

    void applyInstallsPaletteAndFont()
    {
        // The argument is built first, so the palette of AppColors is already light when apply()
        // runs and when the accent is read below.
        AppTheme::apply(AppTheme::light());
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF6F5F2));
        QCOMPARE(QGuiApplication::palette().color(QPalette::Highlight), AppColors::accent());
        // QFontInfo reports the font really in use, not the family asked for, so this fails when
        // Inter cannot be found and another font steps in.
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), u"Inter"_s);
        AppTheme::apply(AppTheme::dark());
        // The window colour is not the background of the dark ThemeData, 0xFF121212, while Base
        // has the same value as its surface.
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFF0A0A0B));
        QCOMPARE(QGuiApplication::palette().color(QPalette::Base), QColor::fromRgba(0xFF161618));
    }

    void textStylesAreInter()
    {
        const ThemeData t = AppTheme::dark();
        QCOMPARE(QFontInfo(t.displayLarge.font).family(), u"Inter"_s);
        QCOMPARE(t.displayLarge.font.weight(), QFont::ExtraBold);
        // Letter spacing is kept in 1/64 pixel steps.
        QVERIFY(std::abs(t.displayLarge.font.letterSpacing() + 1.2) < 1.0 / 64);
        // Line height stands beside the font in the style because QFont has no such property.
        QCOMPARE(t.displayLarge.lineHeight, 1.05);
        QCOMPARE(t.displayMedium.lineHeight, 1.08);
        // The spacing is negative, so adding the wanted 0.3 must leave almost nothing. 0.3 pixels
        // are 19.2 steps, and 19 whole steps give 0.297, which is within the tolerance of one
        // step.
        QVERIFY(std::abs(t.headlineSmall.font.letterSpacing() + 0.3) < 1.0 / 64);
        QCOMPARE(t.titleLarge.font.weight(), QFont::Bold);
        QCOMPARE(QFontInfo(t.bodyMedium.font).family(), u"Inter"_s);
    }

    void shadowsFollowThePalette()
    {
        // Called for its effect on the palette; the returned theme is not needed.
        AppTheme::dark();
        const QVariantList dark = AppColors::cardShadows();
        QCOMPARE(dark.size(), 2);
        // The first byte is alpha: 0x66 is 102 of 255, a black at 40 percent. fromRgba() keeps it,
        // whereas the QColor constructor taking a QRgb would make it opaque.
        QCOMPARE(dark[0].toMap().value(u"color"_s).value<QColor>(), QColor::fromRgba(0x66000000));
        QCOMPARE(dark[0].toMap().value(u"spread"_s).toDouble(), -8.0);
        AppTheme::light();
        QCOMPARE(AppColors::cardShadows()[0].toMap().value(u"offsetY"_s).toDouble(), 12.0);
        QCOMPARE(AppColors::raisedShadows()[0].toMap().value(u"blur"_s).toDouble(), 14.0);
        // Leaves the shared palette dark, as it was at the start of this test.
        AppTheme::dark();
    }

    // The widths lie on both sides of each limit. 700 and 1100 belong to the wider form, and the
    // sidebar comes with the step to Tablet.
    void formFactors_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("factor");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 360.0 << int(FormFactor::Mobile) << false << 560 << 1;
        QTest::newRow("699") << 699.0 << int(FormFactor::Mobile) << false << 560 << 1;
        // A fractional width must not be rounded to the nearest pixel first: 699.5 would become
        // 700 and count as Tablet.
        QTest::newRow("699.5") << 699.5 << int(FormFactor::Mobile) << false << 560 << 1;
        QTest::newRow("700") << 700.0 << int(FormFactor::Tablet) << true << 820 << 2;
        QTest::newRow("1099") << 1099.0 << int(FormFactor::Tablet) << true << 820 << 2;
        QTest::newRow("1100") << 1100.0 << int(FormFactor::Desktop) << true << 1180 << 3;
    }
    void formFactors()
    {
        QFETCH(double, width);
        QFETCH(int, factor);
        QFETCH(bool, sidebar);
        QFETCH(int, maxWidth);
        QFETCH(int, columns);
        QCOMPARE(int(Responsive::formFactor(width)), factor);
        QCOMPARE(Responsive::sidebar(width), sidebar);
        // Mobile and sidebar have to be exact opposites at each width, so a layout never gets both
        // or neither.
        QCOMPARE(Responsive::mobile(width), !sidebar);
        QCOMPARE(Responsive::maxContentWidth(width), maxWidth);
        QCOMPARE(Responsive::columns(width), columns);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
