#pragma once

// The picture service of the picture view's tests and screenshot tool: a loopback stand-in with
// real picture files (a photograph in JPEG, a vector diagram's PNG rendering, a wide panorama)
// and searches whose candidates load, fail to load (a missing file, bytes that are no picture)
// or never answer; and the scenes both show.

#include "../support/commons_standin.h"
#include "quick_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace ImageScenes {

// Used both as the key of a registered answer and as the text of a view's query, so go through the
// constants rather than repeating the strings.
inline const QString kPhoto = QStringLiteral("Rosetta Stone");
inline const QString kDiagram = QStringLiteral("cellular respiration diagram");
inline const QString kPanorama = QStringLiteral("Alps panorama");
/// Three candidates: a missing file, bytes that are no picture, then a photograph.
inline const QString kThirdLoads = QStringLiteral("Codex Sinaiticus manuscript");
/// Three candidates, none of which loads.
inline const QString kNoneLoads = QStringLiteral("Council of Nicaea fresco");
inline const QString kNeverAnswers = QStringLiteral("Hagia Sophia");

/// The stand-in with its files and searches.
class World
{
public:
    bool start()
    {
        if (!commons.listen())
            return false;
        // Kept in a variable because the same path is needed twice, for adding the file and for
        // the thumbnail address in the diagram's search answer.
        const QString svgThumb = QStringLiteral("thumb/c/c3/Cellular_respiration_diagram.svg/"
                                                "800px-Cellular_respiration_diagram.svg.png");
        commons.addFile(
            QStringLiteral("Rosetta_Stone.JPG"),
            CommonsStandIn::picture("JPEG", QSize(800, 600), false, QColor(70, 120, 200)),
            "image/jpeg");
        commons.addFile(svgThumb, CommonsStandIn::picture("PNG", QSize(800, 520), true),
                        "image/png");
        // A photograph that loads without trouble, listed ahead of the diagram in that search. If
        // a view picks it, the choice itself was wrong, not hidden by a failed load.
        commons.addFile(QStringLiteral("Mitochondrion.jpg"),
                        CommonsStandIn::picture("JPEG", QSize(800, 600), false), "image/jpeg");
        commons.addFile(
            QStringLiteral("Alps.jpg"),
            CommonsStandIn::picture("JPEG", QSize(1600, 400), false, QColor(90, 160, 220)),
            "image/jpeg");
        commons.addFile(
            QStringLiteral("Codex_leaf.jpg"),
            CommonsStandIn::picture("JPEG", QSize(640, 800), false, QColor(170, 120, 60)),
            "image/jpeg");
        // Served under a picture's content type, so the download succeeds and the failure comes
        // when the bytes are decoded, unlike a missing file.
        commons.addFile(QStringLiteral("Broken.jpg"), QByteArray("these bytes are no picture"),
                        "image/jpeg");
        // A genuine TIFF rather than broken bytes; it is the first candidate of the photograph's
        // search, ahead of the JPEG.
        commons.addFile(QStringLiteral("Old_scan.tif"),
                        CommonsStandIn::picture("TIFF", QSize(400, 300), false), "image/tiff");

        // Holds a link and an escaped ampersand, so it is markup and not plain text; shown as it
        // stands, tags and `&amp;` would appear in the credit.
        const QString artist = QStringLiteral(
            "<a href=\"//commons.wikimedia.org/wiki/User:Hans_Hillewaert\" title=\"User:Hans "
            "Hillewaert\">Hans Hillewaert</a> &amp; the British Museum");
        // The fields of a candidate are the title, the thumbnail address, the file address, the
        // author and the licence. Here the thumbnails are empty, so the file address is all there
        // is to load from.
        commons.answer(kPhoto, CommonsStandIn::searchAnswer({
                                   {QStringLiteral("File:Rosetta_Stone_scan.tif"),
                                    {},
                                    file(QStringLiteral("Old_scan.tif")),
                                    {},
                                    {}},
                                   {QStringLiteral("File:Rosetta_Stone.JPG"),
                                    {},
                                    file(QStringLiteral("Rosetta_Stone.JPG")),
                                    artist,
                                    QStringLiteral("CC BY-SA 4.0")},
                               }));
        // The second candidate's thumbnail is served here, but its file address lies on a reserved
        // example host, so the PNG rendering is the one that can load.
        commons.answer(
            kDiagram,
            CommonsStandIn::searchAnswer({
                {QStringLiteral("File:Mitochondrion.jpg"),
                 {},
                 file(QStringLiteral("Mitochondrion.jpg")),
                 {},
                 QStringLiteral("PD")},
                {QStringLiteral("File:Cellular_respiration_diagram.svg"), file(svgThumb),
                 QStringLiteral("https://upload.example/Cellular_respiration_diagram.svg"),
                 QStringLiteral("Regis Frey"), QStringLiteral("CC BY-SA 3.0")},
            }));
        // A single candidate without author or licence. At 1600 by 400 it is four times as wide as
        // high: across a column of 388 it is 97 high, far below the 260 of the scene's box.
        commons.answer(kPanorama,
                       CommonsStandIn::searchAnswer({{QStringLiteral("File:Alps_panorama.jpg"),
                                                      {},
                                                      file(QStringLiteral("Alps.jpg")),
                                                      {},
                                                      {}}}));
        // The order is the point: Missing.jpg was never added, Broken.jpg does not decode, and the
        // third is good. A view has to get past two different failures to show it.
        commons.answer(kThirdLoads,
                       CommonsStandIn::searchAnswer({
                           {QStringLiteral("File:Codex_Sinaiticus_manuscript_page.jpg"),
                            {},
                            file(QStringLiteral("Missing.jpg")),
                            {},
                            QStringLiteral("Public domain")},
                           {QStringLiteral("File:Codex_Sinaiticus_manuscript_copy.jpg"),
                            {},
                            file(QStringLiteral("Broken.jpg")),
                            {},
                            QStringLiteral("Public domain")},
                           {QStringLiteral("File:Codex_Sinaiticus_manuscript_leaf.jpg"),
                            {},
                            file(QStringLiteral("Codex_leaf.jpg")),
                            QStringLiteral("Unknown scribe"),
                            QStringLiteral("Public domain")},
                       }));
        // Missing.jpg and Gone.jpg were never added and Broken.jpg does not decode, so the
        // candidates run out without a picture.
        commons.answer(kNoneLoads, CommonsStandIn::searchAnswer({
                                       {QStringLiteral("File:Council_of_Nicaea_fresco.jpg"),
                                        {},
                                        file(QStringLiteral("Missing.jpg")),
                                        {},
                                        {}},
                                       {QStringLiteral("File:Council_of_Nicaea_fresco_2.jpg"),
                                        {},
                                        file(QStringLiteral("Broken.jpg")),
                                        {},
                                        {}},
                                       {QStringLiteral("File:Council_of_Nicaea_fresco_3.jpg"),
                                        {},
                                        file(QStringLiteral("Gone.jpg")),
                                        {},
                                        {}},
                                   }));
        // Leaves the search open with neither an answer nor an error, which holds a view in its
        // searching state.
        CommonsStandIn::Reply hang;
        hang.hang = true;
        commons.answer(kNeverAnswers, hang);
        return true;
    }

    QString file(const QString &name) const { return commons.fileUrl(name); }

    CommonsStandIn commons;
};

/// A picture view of `width` for `query` on a card, as a lesson screen has it.
inline QString viewOf(const QString &query, int boxHeight, bool diagram, const QString &caption,
                      int width = 420)
{
    // The column is 32 narrower than the card, so 420 gives 388. Query and caption are pasted in
    // unescaped: a double quote or backslash would break the QML, and a percent sign followed by a
    // digit could be taken for a placeholder by a later `arg`. The flag is written out as a word
    // because QML needs a boolean literal.
    return QStringLiteral("GlassCard {\n"
                          "    x: 24; y: 24; width: %1\n"
                          "    Column {\n"
                          "        width: %2; spacing: 12\n"
                          "        LessonImageView {\n"
                          "            objectName: \"view\"; width: parent.width\n"
                          "            query: \"%3\"; boxHeight: %4; diagram: %5; caption: \"%6\"\n"
                          "        }\n"
                          "        AppText { width: parent.width; wrapMode: Text.Wrap; text: \"Die "
                          "Zellatmung gewinnt Energie aus Glucose.\" }\n"
                          "    }\n"
                          "}")
        .arg(width)
        .arg(width - 32)
        .arg(query)
        .arg(boxHeight)
        .arg(diagram ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(caption);
}

/// Waits until the view shows a loaded picture, or shows nothing at all.
inline bool settled(QQuickItem *view)
{
    // Both endings count as success, so true does not mean that a picture is there; check the
    // view's visibility to tell them apart. False means that ten seconds passed with the view
    // visible and no picture shown.
    return QTest::qWaitFor(
        [view] {
            // Looked up afresh at every check and tested for null, since the item need not exist
            // yet when the waiting starts.
            QQuickItem *picture = findItem(view, QStringLiteral("picture"));
            return !view->isVisible() || (picture && picture->isVisible());
        },
        10000);
}

// Needs a started `World` behind the picture search. There is no scene for kNoneLoads, and the
// panorama's caption is two spaces, which tries a caption that is not empty but has nothing to
// read.
inline QList<Shot> all()
{
    // Not usable for the searching scene: that search never ends, so this would wait the full ten
    // seconds and fail. That scene checks just that the view is visible.
    const auto ready = [](QQuickWindow *, QQuickItem *view) { return settled(view); };
    // The card starts at 24 and is 420 wide, so it ends at 444 and leaves 36 free at the right
    // edge.
    const QSize size(480, 620);
    return {
        {QStringLiteral("photo"),
         viewOf(kPhoto, 260, false, QStringLiteral("Der Stein von Rosette im British Museum")),
         size, ready},
        {QStringLiteral("diagram"),
         viewOf(kDiagram, 320, true,
                QStringLiteral("Zellatmung: von der Glucose zum ATP in den Mitochondrien")),
         size, ready},
        {QStringLiteral("runner"), viewOf(kThirdLoads, 180, false, QString()), size, ready},
        {QStringLiteral("panorama"), viewOf(kPanorama, 260, false, QStringLiteral("  ")), size,
         ready},
        {QStringLiteral("searching"),
         viewOf(kNeverAnswers, 260, false, QStringLiteral("Die Hagia Sophia in Istanbul")), size,
         [](QQuickWindow *, QQuickItem *view) { return view->isVisible(); }},
    };
}

} // namespace ImageScenes
