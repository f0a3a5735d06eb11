/*
 * Loads small QML scenes into real windows and checks them from C++ through properties,
 * accessibility interfaces, synthetic input and the pixels of grabbed frames. Usually load() wraps
 * a snippet in a Window, the test looks its items up by objectName, acts on them and compares. The
 * scenes share one engine, whose warnings gather in m_warnings, and the palette is global as well,
 * so init() resets both before each test function and data row. Tests that send input or count
 * frames first wait until the window is exposed.
 */
#include "app_colors.h"
#include "app_theme.h"
#include "morvik_qml_plugins.h"
#include "motion.h"

#include <QAccessible>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The shared components load and render without QML warnings in both palettes and in both
// text directions, and behave as the views rely on.
class TestComponents : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Filled only by the engine's warnings signal; a message printed with qWarning() from C++ does
    // not land here.
    QList<QQmlError> m_warnings;

    // Builds the scene from `body` and hands the window to the caller, or prints the component's
    // errors and returns null, which is why callers check the result first. The window must go
    // before the engine does; as a local of a test function it does. `taps` on the window is the
    // counter that snippets raise from their handlers.
    std::unique_ptr<QQuickWindow> load(const QString &body, bool rightToLeft = false)
    {
        // The multi-argument arg() fills both places in one pass, so a percent sign followed by a
        // digit inside `body` is left as it is. Mirroring is set on the Item around the body and
        // inherited by everything below it.
        const QString source = uR"(
import QtQuick
import QtQuick.Controls
import Morvik.Ui
Window {
    width: 640; height: 480; visible: true
    property int taps: 0
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: %1
        LayoutMirroring.childrenInherit: true
        %2
    }
})"_s.arg(rightToLeft ? u"true"_s : u"false"_s, body);
        QQmlComponent component(&m_engine);
        // The URL names no real file: setData() needs one to resolve relative URLs and to label
        // warnings.
        component.setData(source.toUtf8(), QUrl(u"qrc:/test/Scene.qml"_s));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        if (!window)
            qWarning().noquote() << component.errorString();
        return window;
    }

    // Searches the whole object tree below the window; null when no object has both that name and
    // type T.
    template<typename T = QQuickItem> T *find(QQuickWindow *window, const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first scene imports QtQuick.Controls, as the style cannot be
        // changed after that.
        QQuickStyle::setStyle(u"Basic"_s);
        // Lets the engine look for QML modules in the resources too.
        m_engine.addImportPath(u"qrc:/"_s);
        m_engine.setOutputWarningsToStandardError(true);
        connect(&m_engine, &QQmlEngine::warnings, this,
                [this](const QList<QQmlError> &warnings) { m_warnings.append(warnings); });
    }

    void init()
    {
        // Qt Test calls init() before each data row as well, so a row never sees the warnings of
        // the one before.
        m_warnings.clear();
        // Dark is the starting point. Tests that switch to light need not switch back.
        AppTheme::use(false);
    }

    // What a screen reader finds: the icon button by its name, the texts by theirs; pressing
    // through accessibility does what a click does.
    void pageKitSpeaks()
    {
        auto window = load(u"Column { AppText { objectName: \"text\"; text: \"Hallo\" } "
                           u"Heading { objectName: \"heading\"; text: \"Geräte\" } "
                           u"AppIcon { objectName: \"icon\"; source: \"qrc:/icons/mail.svg\" } "
                           u"IconButton { objectName: \"button\"; name: \"Zurück\"; "
                           u"iconSource: \"qrc:/icons/arrow-back.svg\"; onClicked: taps++ } "
                           u"ErrorView { objectName: \"error\"; width: 300; text: \"Weg\"; "
                           u"retryText: \"Nochmal\"; retryAction: () => taps += 10 } }"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Asks for the interface by item, the way the accessibility layer does, so what is checked
        // is what the item exposes and not its QML properties.
        const auto accessible = [&window](const char *name) {
            return QAccessible::queryAccessibleInterface(
                window->findChild<QQuickItem *>(QString::fromLatin1(name)));
        };
        QCOMPARE(accessible("text")->role(), QAccessible::StaticText);
        QCOMPARE(accessible("text")->text(QAccessible::Name), u"Hallo"_s);
        QCOMPARE(accessible("heading")->role(), QAccessible::Heading);
        QAccessibleInterface *button = accessible("button");
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"Zurück"_s);
        // No mouse event is involved: the action goes through the accessibility interface and must
        // still reach onClicked.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window->property("taps").toInt(), 1);
        // This item is not in the snippet; it is found by name inside ErrorView.
        QQuickItem *retry = window->findChild<QQuickItem *>(u"retry"_s);
        QVERIFY(retry);
        QAccessibleInterface *retryButton = QAccessible::queryAccessibleInterface(retry);
        QCOMPARE(retryButton->text(QAccessible::Name), u"Nochmal"_s);
        retryButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The two handlers add different amounts, so the total tells them apart: 1 from the icon
        // button and 10 from the retry button make 11.
        QCOMPARE(window->property("taps").toInt(), 11);
    }

    void loadsCleanly_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("rtl");
        // Each scene becomes the body of load(). Many put one component into several states at
        // once, such as the GlowButton with an action, without one, loading and expanded, or the
        // SvgIcon mirrored and without a source.
        const QList<std::pair<const char *, QString>> scenes = {
            {"GlassCard", u"GlassCard { width: 240; glow: true; interactive: true; "
                          u"Text { text: \"Hallo\" } }"_s},
            {"GlowButton", u"Column { GlowButton { text: \"Weiter\"; tapAction: () => {} } "
                           u"GlowButton { text: \"Aus\" } "
                           u"GlowButton { text: \"Lädt\"; loading: true; tapAction: () => {} } "
                           u"Item { width: 300; height: 52; GlowButton { text: \"Breit\"; "
                           u"expand: true; tapAction: () => {} } } }"_s},
            {"GradientText", u"GradientText { text: \"Morvik\"; font: AppTheme.displayLarge }"_s},
            {"ParticleBackground", u"ParticleBackground { anchors.fill: parent }"_s},
            {"glyphs", u"Row { Repeater { model: 9; MorvikGlyph { required property int index; "
                       u"width: 40; height: 40; glyph: index } } MorvikMark {} }"_s},
            {"MorphingLoader", u"Row { MorphingLoader {} MorphingLoader { running: false; t: 0.45; "
                               u"width: 8; height: 8 } }"_s},
            {"ProgressRing", u"ProgressRing { value: 0.6; strokeWidth: 7; "
                             u"Text { anchors.centerIn: parent; text: \"60\" } }"_s},
            {"LevelBars", u"LevelBars { width: 120; height: 40; levels: [0.2, 0.9, 0.4] }"_s},
            {"StepConnector", u"StepConnector { progress: 0.95; done: true }"_s},
            {"StaggeredEntrance", u"StaggeredEntrance { index: 1; count: 3; progress: 0.4; "
                                  u"Rectangle { width: 46; height: 60 } }"_s},
            {"AppTextField", u"Column { AppTextField { width: 300; label: \"E-Mail\"; "
                             u"placeholderText: \"du@beispiel.de\" } AppTextField { width: 300; "
                             u"label: \"Passwort\"; errorText: \"Zu kurz\" } }"_s},
            {"AppDialog", u"AppDialog { title: \"Konto löschen\"; visible: true; "
                          u"Text { text: \"Sicher?\" } }"_s},
            {"SnackBar", u"SnackBar { Component.onCompleted: show(\"Gespeichert\") }"_s},
            {"BoxShadow",
             u"BoxShadow { width: 100; height: 60; shadows: AppColors.raisedShadows }"_s},
            {"AssetImage",
             u"AssetImage { width: 92; height: 92; source: \"qrc:/assets/logo.png\" }"_s},
            {"SvgIcon", u"Row { SvgIcon { source: \"qrc:/icons/mail.svg\" } SvgIcon { width: 40; "
                        u"height: 20; source: \"qrc:/icons/send.svg\"; mirrored: true } "
                        u"SvgIcon { source: \"qrc:/icons/none.svg\" } SvgIcon {} "
                        u"GlowButton { text: \"Senden\"; iconSource: \"qrc:/icons/send.svg\"; "
                        u"mirrorIcon: true; tapAction: () => {} } }"_s},
            {"page kit",
             u"Column { width: 400; spacing: 8; Heading { width: 400; text: \"Geräte\" } "
             u"AppText { text: \"Hallo\" } Row { AppIcon { source: \"qrc:/icons/mail.svg\" } "
             u"IconButton { name: \"Zurück\"; iconSource: \"qrc:/icons/arrow-back.svg\"; "
             u"mirrorIcon: true } } LoadingView { width: 400; text: \"Lädt\" } "
             u"EmptyView { width: 400; text: \"Noch nichts\" } "
             u"ErrorView { width: 400; text: \"Nicht erreichbar\"; retryText: \"Nochmal\"; "
             u"retryAction: () => {} } }"_s},
        };
        for (const auto &[name, body] : scenes) {
            // Four rows for each scene, one per pair of palette and direction, with names such as
            // "GlassCard light rtl" that can be given on the command line to run a single case.
            for (bool light : {false, true}) {
                for (bool rtl : {false, true}) {
                    QTest::addRow("%s %s %s", name, light ? "light" : "dark", rtl ? "rtl" : "ltr")
                        << body << light << rtl;
                }
            }
        }
    }
    void loadsCleanly()
    {
        QFETCH(QString, body);
        QFETCH(bool, light);
        QFETCH(bool, rtl);
        // Set before loading, so the first frame is already in the row's palette.
        AppTheme::use(light);
        auto window = load(body, rtl);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Grabbing forces a frame to be rendered, so warnings that only arise while painting are
        // caught too.
        QVERIFY(!window->grabWindow().isNull()); // paints every item once
        AppTheme::use(!light);                   // and again after a palette switch
        QVERIFY(!window->grabWindow().isNull());
        // Printed first, because the check below would only say that the list is not empty.
        for (const auto &warning : std::as_const(m_warnings))
            qWarning().noquote() << warning.toString();
        QVERIFY(m_warnings.isEmpty());
    }

    // A button without a tapAction is disabled and dimmed; a loading one is disabled but keeps
    // full opacity; only the third accepts clicks and the Return key.
    void glowButtonActsOnlyWithAnAction()
    {
        auto window = load(uR"(
            Column {
                GlowButton { objectName: "plain"; text: "A" }
                GlowButton { objectName: "busy"; text: "B"; loading: true
                             tapAction: () => Window.window.taps++ }
                GlowButton { objectName: "live"; text: "C"; tapAction: () => Window.window.taps++ }
            })"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *plain = find(window.get(), "plain");
        auto *busy = find(window.get(), "busy");
        auto *live = find(window.get(), "live");
        QVERIFY(plain && busy && live);
        QVERIFY(!plain->isEnabled());
        QCOMPARE(plain->opacity(), 0.5);
        QVERIFY(!busy->isEnabled());
        QCOMPARE(busy->opacity(), 1.0);
        QVERIFY(live->isEnabled());

        // All three get a real click at their centre, in window coordinates. "busy" has an action
        // that would count, so a total of 1 shows that loading blocks it and that "live" fired
        // exactly once.
        for (QQuickItem *button : {plain, busy, live}) {
            const QPointF centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        }
        QCOMPARE(window->property("taps").toInt(), 1);

        // Key events go to the item with active focus, so the button needs it before Return can
        // raise the count from 1 to 2.
        live->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(window->property("taps").toInt(), 2);
    }

    // A card that can be tapped answers a press with a ripple where it was pressed and reports
    // the tap; a plain card has neither.
    void onlyAnInteractiveCardRipplesAndTaps()
    {
        auto window = load(uR"(
            Column {
                GlassCard { objectName: "plain"; width: 200; height: 100
                            onTapped: Window.window.taps++ }
                GlassCard { objectName: "tappable"; width: 200; height: 100; interactive: true
                            onTapped: Window.window.taps++ }
            })"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Both cards have the same onTapped handler, so the final count of 1 also proves that the
        // plain card reported nothing.
        for (const char *name : {"plain", "tappable"}) {
            QQuickItem *card = find(window.get(), name);
            QVERIFY(card);
            // Beside the card's centre at (100, 50), so a ripple is looked for where the press
            // happens.
            const QPoint at = card->mapToScene(QPointF(60, 50)).toPoint();
            QTest::mouseMove(window.get(), at); // the hover tint first, so only the ripple differs
            // Gives the hover change time to show before the reference pixel is taken.
            QTest::qWait(50);
            const QRgb before = window->grabWindow().pixel(at);
            QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
            // The button is still held here. The grab has to come before the release, while the
            // ripple is spreading from the pressed point.
            QTest::qWait(150);
            const bool rippled = window->grabWindow().pixel(at) != before;
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
            QCOMPARE(rippled, qstrcmp(name, "tappable") == 0);
        }
        QCOMPARE(window->property("taps").toInt(), 1);
        QVERIFY(m_warnings.isEmpty());
    }

    // The arc keeps the accent colour until the animated value arrives at 1.0 and only then turns
    // to the success colour. Values above the range are limited: 3 is stored as 1.0.
    void progressRingEndsInSuccessColour()
    {
        auto window = load(uR"(
            Row {
                ProgressRing { objectName: "full"; value: 1.0 }
                ProgressRing { objectName: "empty"; value: 0 }
                ProgressRing { objectName: "over"; value: 3 }
            })"_s);
        QVERIFY(window);
        auto *full = find(window.get(), "full");
        // Read straight after loading, before the animation has had time to finish; any wait in
        // front of this line could miss the accent colour.
        QCOMPARE(full->property("arcColor").value<QColor>(), AppColors::accent());
        QTRY_COMPARE(full->property("animatedValue").toDouble(), 1.0);
        QCOMPARE(full->property("arcColor").value<QColor>(), AppColors::success());
        QCOMPARE(find(window.get(), "empty")->property("animatedValue").toDouble(), 0.0);
        QCOMPARE(find(window.get(), "over")->property("value").toDouble(), 1.0);
        AppTheme::use(true);
        // A literal and not AppColors::success(), so the check also pins the light palette's
        // value.
        QCOMPARE(full->property("arcColor").value<QColor>(), QColor::fromRgba(0xFF1B7B31));
    }

    // The scene is loaded once and never rebuilt: the new colours must reach existing items
    // through their bindings. Expected values are literals, so a changed palette entry shows up
    // here as well.
    void paletteSwitchRecoloursOpenViews()
    {
        auto window = load(uR"(
            Column {
                GlassCard { objectName: "card"; width: 100; height: 60 }
                MorvikGlyph { objectName: "glyph" }
                Text { objectName: "label"; color: AppColors.textPrimary; text: "x" }
            })"_s);
        QVERIFY(window);
        auto *glyph = find(window.get(), "glyph");
        auto *label = find(window.get(), "label");
        QCOMPARE(glyph->property("color").value<QColor>(), QColor::fromRgba(0xFFE0A030));
        QCOMPARE(label->property("color").value<QColor>(), QColor::fromRgba(0xFFECECEC));
        AppTheme::use(true);
        QCOMPARE(glyph->property("color").value<QColor>(), QColor::fromRgba(0xFFAF7211));
        QCOMPARE(label->property("color").value<QColor>(), QColor::fromRgba(0xFF16161A));
        // A card samples its border right where nothing covers it: the palette's border colour.
        const QImage shot = window->grabWindow();
        auto *card = find(window.get(), "card");
        // The middle of the top edge of the 100 wide card, away from its corners.
        const QPoint edge = card->mapToScene(QPointF(50, 0)).toPoint();
        // Item positions are logical while the image has device pixels: at a ratio of 2, (50, 0)
        // becomes (100, 0). rgb() leaves transparency out of the comparison.
        QCOMPARE(shot.pixelColor(edge * shot.devicePixelRatio()).rgb(),
                 QColor::fromRgba(0xFFE0DED7).rgb());
    }

    // The icon's shapes in the item's colour, nothing else; mirrored it points the other way.
    // The send arrow's upper-left arm is at (4, 5) of its 24 x 24 grid, and (20, 5) is empty.
    void svgIconPaintsItsShapeInItsColour()
    {
        auto window = load(uR"(
            Rectangle {
                width: 96; height: 48; color: "black"
                SvgIcon { objectName: "plain"; width: 48; height: 48; color: "red"
                          source: "qrc:/icons/send.svg" }
                SvgIcon { objectName: "mirrored"; x: 48; width: 48; height: 48; color: "red"
                          source: "qrc:/icons/send.svg"; mirrored: true }
            })"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Grabs a new frame on each call, so a property set just before is already visible in the
        // result.
        const auto pixel = [&window](int x, int y) {
            const QImage shot = window->grabWindow();
            return shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()).rgb();
        };
        const QRgb red = qRgb(255, 0, 0);
        const QRgb black = qRgb(0, 0, 0);
        // The 24 unit grid is drawn at 48 pixels, so everything doubles: (4, 5) lands on (8, 10)
        // and the empty (20, 5) on (40, 10). The mirrored icon starts at x = 48 and swaps the two,
        // with its arm at 48 + 40 and its gap at 48 + 8.
        QCOMPARE(pixel(8, 10), red);
        QCOMPARE(pixel(40, 10), black);
        QCOMPARE(pixel(48 + 40, 10), red);
        QCOMPARE(pixel(48 + 8, 10), black);

        // Changing the colour of a live icon must repaint it; the source stays the same.
        find(window.get(), "plain")->setProperty("color", QColor(Qt::green));
        QCOMPARE(pixel(8, 10), qRgb(0, 255, 0));
        QVERIFY(m_warnings.isEmpty());
    }

    // A shadow is handed to the scene graph cut down to its corners and drawn in slices; on
    // screen that must be the whole shadow, as blurring every layer at full size gives it.
    void boxShadowDrawsTheWholeShadow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("light");
        QTest::newRow("card, dark") << QSize(360, 260) << false << false;
        // Odd width and height, so the slices cannot split the item into equal whole-pixel halves.
        QTest::newRow("card, light") << QSize(301, 217) << false << true;
        QTest::newRow("logo tile, nothing to cut") << QSize(158, 158) << true << false;
    }
    void boxShadowDrawsTheWholeShadow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, raised);
        QFETCH(bool, light);
        // Comes before both the load and the AppColors calls below, since the scene and the
        // expected layers must use the same palette.
        AppTheme::use(light);
        auto window =
            load(uR"(
            Rectangle {
                width: 400; height: 300; color: "white"
                BoxShadow { objectName: "shadow"; x: 20; y: 20; width: %1; height: %2
                            radius: 16; shadows: %3 }
            })"_s.arg(size.width())
                     .arg(size.height())
                     .arg(raised ? u"AppColors.raisedShadows"_s : u"AppColors.cardShadows"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *shadow = find(window.get(), "shadow");
        // The item's size includes this border on each side, which leaves room for the blur; the
        // box casting the shadow is the item less the margin all round.
        const double margin = shadow->property("margin").toDouble();
        QList<Motion::ShadowLayer> layers;
        const QVariantList shadows = raised ? AppColors::raisedShadows() : AppColors::cardShadows();
        // Turns the maps that QML receives into the layers that shadowImage() takes, so both
        // pictures start from the same values.
        for (const QVariant &v : shadows) {
            const QVariantMap m = v.toMap();
            layers.append({m.value(u"color"_s).value<QColor>(), m.value(u"offsetY"_s).toDouble(),
                           m.value(u"blur"_s).toDouble(), m.value(u"spread"_s).toDouble()});
        }
        // The window against the full-size blur of a shadow of this size, channel by channel.
        const auto worstAt = [&](QSize at) {
            const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            // Same size, format and white ground as the grabbed window, so any difference comes
            // from the shadow alone.
            QImage expected(shot.size(), QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                // The inner block ends the painter before the image is read.
                QPainter p(&expected);
                // Drawn at (20, 20), where the scene places the item.
                p.drawImage(20, 20,
                            Motion::shadowImage(at, 1.0,
                                                QRectF(margin, margin, at.width() - 2 * margin,
                                                       at.height() - 2 * margin),
                                                16, layers, false));
            }
            int worst = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb a = shot.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    // Keeps the largest difference of any channel at any pixel: (200, 200, 200)
                    // against (198, 201, 200) counts as 2. One bad seam is therefore enough to
                    // fail, where an average would hide it.
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            return worst;
        };
        // The reference is drawn at scale 1, so the comparison by pixel only holds on a window
        // with that ratio.
        QCOMPARE(window->grabWindow().devicePixelRatio(), 1.0);
        // Up to 3 of 255 steps per channel are accepted as rounding between the two ways of
        // drawing.
        QVERIFY2(worstAt(size) <= 3, qPrintable(QString::number(worstAt(size))));
        const QImage shot = window->grabWindow();
        // And it is a shadow: darker under the box than far from it.
        QVERIFY(qRed(shot.pixel(20 + size.width() / 2, 20 + size.height() / 2)) < 250);
        // The largest item ends at (380, 280), so this corner must have stayed pure white.
        QCOMPARE(shot.pixel(399, 299), qRgb(255, 255, 255));
        // A new size gets a new picture, not the one made for the old size.
        const QSize smaller = size - QSize(30, 20);
        // Resizes the live item, for instance from 360 x 260 to 330 x 240; worstAt() then grabs a
        // new frame and blurs a new reference of that size.
        shadow->setSize(smaller);
        QVERIFY2(worstAt(smaller) <= 3, qPrintable(QString::number(worstAt(smaller))));
        QVERIFY(m_warnings.isEmpty());
    }

    // A spinner turns (and so keeps the window drawing) only while it can be seen; every idle
    // button holds a hidden one.
    void spinnerTurnsOnlyWhileShown()
    {
        auto window = load(uR"(
            Spinner { objectName: "spinner"; visible: false })"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        int frames = 0;
        // With `this` as context the counter changes on the test's thread, even if the frames are
        // swapped on a render thread.
        connect(window.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(300);
        // One late frame from showing the window is allowed; a running animation would give many
        // in 300 ms.
        QVERIFY2(frames <= 1, qPrintable(QString::number(frames)));

        find(window.get(), "spinner")->setVisible(true);
        // Waits for the count instead of a fixed time, so a slow machine only takes longer.
        QTRY_VERIFY(frames > 5);
        find(window.get(), "spinner")->setVisible(false);
        // Lets frames that were already under way finish before the count is taken.
        QTest::qWait(100);
        const int stopped = frames;
        QTest::qWait(300);
        // Again one straggler is tolerated, but no steady drawing.
        QVERIFY(frames <= stopped + 1);
    }

    // The logo is decoded in the background at the item's size and then drawn; a missing file
    // says so and draws nothing.
    void assetImageShowsThePictureWhenDecoded()
    {
        // Registered before loading, because the message may come at any time after that. Qt Test
        // also fails the test if the message never appears, so this line is a check as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot read :/assets/none.png"_s));
        auto window = load(uR"(
            Rectangle {
                width: 200; height: 100; color: "black"
                AssetImage { objectName: "logo"; width: 100; height: 100
                             source: "qrc:/assets/logo.png" }
                AssetImage { objectName: "missing"; x: 100; width: 100; height: 100
                             source: "qrc:/assets/none.png" }
            })"_s);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *logo = find(window.get(), "logo");
        // Decoding ends at some later turn of the event loop, so the state has to be polled.
        QTRY_VERIFY(logo->property("ready").toBool());
        // Read directly, past the component, to confirm below that the picture's middle is opaque
        // and the pixel check means something.
        const QImage picture(u":/assets/logo.png"_s);
        // The tile's middle is drawn (the picture is opaque there), the missing one leaves black.
        QTRY_VERIFY(window->grabWindow().pixelColor(50, 50).rgb() != QColor(Qt::black).rgb());
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 255);
        auto *missing = find(window.get(), "missing");
        QTRY_VERIFY(missing->property("failed").toBool());
        QVERIFY(!missing->property("ready").toBool());
        QVERIFY(!logo->property("failed").toBool());
        // The middle of the right half, where only the missing image could have drawn over the
        // black rectangle.
        QCOMPARE(window->grabWindow().pixelColor(150, 50).rgb(), QColor(Qt::black).rgb());
        QVERIFY(m_warnings.isEmpty());
    }
};

// Supplies main() with an application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file, and its generated code must see that definition.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
