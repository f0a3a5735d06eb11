/*
 * Checks how shrinkForVision and shrinkForVisionAsync turn picture bytes into JPEG bytes. The
 * tests draw their pictures in memory, encode them as PNG or JPEG, pass the bytes through the call
 * and decode the answer to look at format, size and colours. The noise has a fixed seed, so a
 * failure shows up again with the same input on the next run. Bytes that hold no readable picture
 * must come back as they went in.
 */
#include "../support/run_task.h"
#include "image_shrink.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A photo-like picture: a soft gradient with grain of the given strength (0 to 255) in cells
// of 4 pixels, coarse enough to survive the scaling down.
QImage photo(int width, int height, int grain)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(4711);
    // Rounded up, so that x / 4 stays in range for widths that are no multiple of 4: width 5 gives
    // 2 cells, and x = 4 reads cell 1.
    QList<int> cells((width + 3) / 4);
    for (int y = 0; y < height; ++y) {
        if (y % 4 == 0) {
            // bounded(grain) yields 0 to grain - 1, so grain 255 gives noise from -127 to 127 and
            // grain 6 from -3 to 2.
            for (int &cell : cells)
                cell = grain > 0 ? int(random.bounded(grain)) - grain / 2 : 0;
        }
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = cells.at(x / 4);
            line[x] =
                qRgb(std::clamp(x * 255 / width + noise, 0, 255),
                     std::clamp(y * 255 / height + noise, 0, 255), std::clamp(128 - noise, 0, 255));
        }
    }
    return image;
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return out;
}

struct Decoded
{
    QByteArray format;
    QImage image;
};

Decoded decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Keeps the pixels as stored. With the transform on, the reader would turn a tagged photo
    // itself and hide whether the shrinking had done it.
    reader.setAutoTransform(false);
    Decoded d;
    // Asked before read(), which moves the device past the picture the format is detected from.
    d.format = reader.format();
    d.image = reader.read();
    return d;
}

} // namespace

class TestImageShrink : public QObject
{
    Q_OBJECT

private slots:
    void bigPhotosComeDownInSteps_data()
    {
        QTest::addColumn<int>("grain");
        QTest::addColumn<bool>("firstTryFits");

        QTest::newRow("smooth photo fits at 1100 px") << 6 << true;
        QTest::newRow("grainy photo needs smaller tries") << 255 << false;
    }

    void bigPhotosComeDownInSteps()
    {
        QFETCH(int, grain);
        QFETCH(bool, firstTryFits);
        const QByteArray input = encode(photo(4000, 3000, grain), "PNG");
        const QByteArray output = run(shrinkForVisionAsync(input));

        const Decoded result = decode(output);
        QCOMPARE(result.format, QByteArray("jpeg"));
        const int width = result.image.width();
        // The four tries, each 0.8 of the one before and cut to whole pixels: 1100, 880, 704, 563
        // (704 * 0.8 = 563.2).
        QVERIFY2(QList<int>({1100, 880, 704, 563}).contains(width),
                 qPrintable(QString::number(width)));
        QVERIFY(qAbs(result.image.height() - width * 3 / 4) <= 1); // the aspect ratio is kept
        QCOMPARE(width == 1100, firstTryFits);
        // Small enough, unless even the fourth try was not; then that one is kept.
        QVERIFY2(output.size() < 260000 || width == 563,
                 qPrintable(QString::number(output.size())));
        QCOMPARE(shrinkForVision(input), output);
    }

    void smallPicturesAreOnlyReencoded()
    {
        QImage picture(600, 400, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the picture is encoded. Only the left half is filled.
        QPainter(&picture).fillRect(0, 0, 300, 400, Qt::darkBlue);
        const QByteArray output = shrinkForVision(encode(picture, "PNG"));
        const Decoded result = decode(output);
        QCOMPARE(result.format, QByteArray("jpeg"));
        QCOMPARE(result.image.size(), QSize(600, 400));
        // See-through parts turn white, not black.
        QVERIFY(qGray(result.image.pixel(500, 200)) > 240);
        QVERIFY(qBlue(result.image.pixel(100, 200)) > qRed(result.image.pixel(100, 200)) + 60);
    }

    void sidewaysPhotosComeOutUpright()
    {
        // A JPEG stored landscape with the orientation tag "turn 90° clockwise", as cameras
        // write portrait photos.
        const QByteArray exif = QByteArray("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01"
                                           "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                                           "\0\0\0\0",
                                           32);
        QByteArray input = encode(photo(1600, 800, 6), "JPEG");
        // The segment length counts its own two bytes but not the marker: 32 + 2 = 34, written
        // high byte first as 0x00 0x22.
        const quint16 length = quint16(exif.size() + 2);
        // Offset 2 is right behind the two-byte start marker, where the Exif segment belongs.
        input.insert(2, QByteArray("\xff\xe1") + char(length >> 8) + char(length & 0xff) + exif);
        // The stored pixels are still landscape here, so the turn seen below can only come from
        // shrinkForVision.
        QCOMPARE(decode(input).image.size(), QSize(1600, 800));

        const Decoded result = decode(shrinkForVision(input));
        QCOMPARE(result.image.size(), QSize(800, 1600));
    }

    void whatIsNoPictureComesBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("Das ist kein Bild, nur ein Text.");
        // The signature and the start of the header chunk, without the picture's size. The
        // explicit length keeps the zero bytes, at which a plain C string would end.
        QTest::newRow("a broken PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("nothing") << QByteArray();
    }

    void whatIsNoPictureComesBackUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(run(shrinkForVisionAsync(bytes)), bytes);
    }
};

QTEST_MAIN(TestImageShrink)
#include "tst_image_shrink.moc"
