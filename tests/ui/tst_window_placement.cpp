/*
 * Checks the rectangle worked out for the first window from the saved place, the free areas of the
 * screens, a preferred size and a minimum size. All of these are passed in as plain values, so the
 * cases need no real screen.
 */
#include "window_placement.h"

#include <QTest>

// Where the first window goes on screens of every size, and when the last place is kept.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initial_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("expected");
        const QRect fullHd(0, 0, 1920, 1040);
        const QRect right(1920, 0, 1280, 984);
        const QSize preferred(1200, 800);
        // Centred means half the spare room on each side: (1920 - 1200) / 2 = 360 and (1040 - 800)
        // / 2 = 120.
        QTest::newRow("first start: centred")
            << QRect() << QList<QRect>{fullHd} << QRect(QPoint(360, 120), preferred);
        QTest::newRow("first start on a small screen: fitted")
            << QRect() << QList<QRect>{QRect(0, 32, 1024, 568)} << QRect(0, 32, 1024, 568);
        QTest::newRow("last place kept")
            << QRect(100, 50, 900, 700) << QList<QRect>{fullHd} << QRect(100, 50, 900, 700);
        QTest::newRow("last place on the second screen")
            << QRect(2000, 100, 800, 600) << QList<QRect>{fullHd, right}
            << QRect(2000, 100, 800, 600);
        QTest::newRow("its screen is gone: centred on the first")
            << QRect(2000, 100, 800, 600) << QList<QRect>{fullHd}
            << QRect(QPoint(360, 120), preferred);
        // The lower half, from 0 to 300, would still be visible, but the top edge is out of reach,
        // so the saved place is dropped.
        QTest::newRow("title bar above the screen: centred")
            << QRect(100, -300, 800, 600) << QList<QRect>{fullHd}
            << QRect(QPoint(360, 120), preferred);
        QTest::newRow("larger than its screen now: shrunk into it")
            << QRect(50, 10, 2400, 1400) << QList<QRect>{fullHd} << fullHd;
        // The minimum of 360 x 560 wins over the area of 320 x 480, and the window starts at the
        // area's top left corner.
        QTest::newRow("screen smaller than the window may be: the minimum")
            << QRect() << QList<QRect>{QRect(0, 0, 320, 480)} << QRect(0, 0, 360, 560);
    }
    void initial()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::initial(saved, areas, QSize(1200, 800), QSize(360, 560)),
                 expected);
    }
};

// Rectangles need no GUI application.
QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
