/*
 * Table-driven Qt tests feed the picture search's static helpers with fixed input, and further
 * tests send whole searches and downloads to a loopback server held by the test class. Qt Test
 * calls a slot whose name ends in _data first to build the table, then runs the slot of the same
 * name once per row. The server starts once and lives through the run, while the service is made
 * anew before each test or row, so no cached result carries over. A test scripts the server's
 * answer, runs the coroutine to its end through the search helper, then compares both the pictures
 * returned and the requests the server recorded.
 */
#include "../support/commons_standin.h"
#include "../support/run_task.h"
#include "image_search_service.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Leaves the artist empty, so an expected value built here also demands that the parser found no
// artist.
LessonImage image(const QString &url, const QString &title, const QString &license = {})
{
    LessonImage i;
    i.url = url;
    i.title = title;
    i.license = license;
    return i;
}

// The address names both ".svg" and ".png", and scoring counts the two separately: 10 + 4 for a
// diagram query.
const QString kSvgThumb = u"https://upload.example/thumb/a/ab/Cellular_respiration_diagram.svg/"
                          u"800px-Cellular_respiration_diagram.svg.png"_s;

// The text is wrapped in a list and its first element taken, so that a bare string such as
// "File:A.png" can be parsed too, not just an object or a list. Malformed text would give an empty
// list and so an undefined value, which makes a typing slip in a row look like a page without a
// picture.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

QStringList titles(const QList<LessonImage> &images)
{
    QStringList out;
    for (const LessonImage &i : images)
        out.append(i.title);
    return out;
}

} // namespace

// Test table columns carry their values through Qt's meta-type system, which these declarations
// tell about the two types. The macro has to stand at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(std::optional<LessonImage>)
Q_DECLARE_METATYPE(CommonsStandIn::Reply)

// The picture search: its ranking and reading rules on their own, then searches against a
// loopback stand-in of the picture service.
class TestImageSearch : public QObject
{
    Q_OBJECT

    CommonsStandIn m_commons;
    std::unique_ptr<ImageSearchService> m_service;

    // Blocks until the search has finished and hands back its list. It stays outside the slots
    // section because Qt Test would otherwise treat it as a candidate test function.
    QList<LessonImage> search(const QString &query, bool diagram = false)
    {
        return run(m_service->search(query, diagram));
    }

private slots:
    // Has to come before init(), which needs the address of a listening server. If listening
    // fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_commons.listen()); }

    // Runs before each test function and, for table-driven ones, before each row. The request log
    // is emptied and the service replaced, so counts such as "one request" hold for the current
    // row alone, and a query reused by several rows does not meet a cached result.
    void init()
    {
        m_commons.clearRequests();
        m_service = std::make_unique<ImageSearchService>(QUrl(m_commons.baseUrl()));
    }

    // Each query word found in the candidate brings 10 and a licence 2. The remaining points
    // depend on the diagram flag: schematic terms and ".svg" or ".png" raise a diagram candidate,
    // while a photo search rewards JPEG and punishes schematic terms.
    void score_data()
    {
        QTest::addColumn<LessonImage>("candidate");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("diagram");
        QTest::addColumn<int>("expected");
        // Three words (30), "diagram" (14), ".svg" (10), ".png" (4), licence (2).
        QTest::newRow("vector diagram for a diagram query")
            << image(kSvgThumb, u"Cellular respiration diagram"_s, u"CC BY-SA 3.0"_s)
            << u"cellular respiration diagram"_s << true << 60;
        // No query word matches, so only the JPEG cost and the licence remain: -4 + 2 = -2. Scores
        // may go below zero.
        QTest::newRow("licensed photo for a diagram query")
            << image(u"https://upload.example/a/Mitochondrion.jpg"_s, u"Mitochondrion"_s,
                     u"CC BY 2.0"_s)
            << u"cellular respiration diagram"_s << true << -2;
        // Two words and a JPEG address: 20 + 6 = 26. The extension is in capitals here and must
        // count all the same.
        QTest::newRow("photo") << image(u"https://upload.example/Amazon.JPG"_s,
                                        u"Amazon rainforest"_s)
                               << u"Amazon rainforest"_s << false << 26;
        // The same 26 as the row above, less 25 for "map" in the title, leaves 1.
        QTest::newRow("photo titled map")
            << image(u"https://upload.example/Amazon.jpg"_s, u"Amazon rainforest map"_s)
            << u"Amazon rainforest"_s << false << 1;
        // "map" is found inside "mapping" as well, so the cost of 25 applies to parts of words: 20
        // + 6 - 25 = 1. The ".jpeg" spelling earns the same 6 as ".jpg".
        QTest::newRow("map inside mapping") << image(u"https://upload.example/Amazon.jpeg"_s,
                                                     u"Amazon rainforest mapping project"_s)
                                            << u"Amazon rainforest"_s << false << 1;
        // One word and a JPEG make 16, and "coat of arms" costs 25, which gives -9.
        QTest::newRow("coat of arms")
            << image(u"https://upload.example/Bayern.jpg"_s, u"Coat of arms of Bavaria"_s)
            << u"Bavaria"_s << false << -9;
        // 10 for "cell", 2 for the licence and -25 for "diagram" give -13. The PNG address adds
        // nothing here, unlike in a diagram search.
        QTest::newRow("schematic for a photo query")
            << image(u"https://upload.example/Cell.png"_s, u"Cell diagram"_s, u"PD"_s) << u"cell"_s
            << false << -13;
        // Only "field" is long enough to count: 10 + 6 = 16. If "Ox" and "in" counted as well, the
        // result would be 36.
        QTest::newRow("words of two letters do not count")
            << image(u"https://upload.example/Ox.jpg"_s, u"Ox in a field"_s) << u"Ox in a field"_s
            << false << 16;
        // The hyphen separates two words and "ö" does not, so "Kölner" and "Dom" both match: 20 +
        // 6 = 26. The second word also shows that three letters are enough.
        QTest::newRow("umlauts are part of words")
            << image(u"https://upload.example/Dom.jpg"_s, u"Kölner Dom"_s) << u"Kölner-Dom"_s
            << false << 26;
        // Words 30, "diagram", "labeled" and "structure" 42, ".svg" 10, ".png" 4.
        QTest::newRow("several schematic terms")
            << image(u"https://upload.example/thumb/Atom.svg/800px-Atom.svg.png"_s,
                     u"Atom structure diagram labeled"_s)
            << u"atom structure diagram"_s << true << 86;
        // The address contains both ".jpeg" and ".jpg", yet 4 is taken off a single time: 10 for
        // "neuron" - 4 = 6.
        QTest::newRow("a JPEG costs a diagram four, once")
            << image(u"https://upload.example/Neuron.jpeg.jpg"_s, u"Neuron"_s)
            << u"neuron labeled diagram"_s << true << 6;
    }
    void score()
    {
        QFETCH(LessonImage, candidate);
        QFETCH(QString, query);
        QFETCH(bool, diagram);
        QFETCH(int, expected);
        QCOMPARE(ImageSearchService::score(candidate, query, diagram), expected);
    }

    void prettyTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("underscores and extension") << u"Rosetta_Stone.JPG"_s << u"Rosetta Stone"_s;
        // Cutting at the last dot removes ".png" but keeps "St." and ".v2". Cutting at the first
        // would leave just "St".
        QTest::newRow("only the last dot")
            << u"St._Peter's_Basilica.v2.png"_s << u"St. Peter's Basilica.v2"_s;
        // A dot in first position does not start an extension; cutting there would leave an empty
        // title.
        QTest::newRow("a leading dot stays") << u".htaccess"_s << u".htaccess"_s;
        QTest::newRow("no extension") << u"Ada_Lovelace"_s << u"Ada Lovelace"_s;
        // Trimming has to come after the extension is cut and the underscores are replaced:
        // "_Codex_Sinaiticus_.jpg" becomes " Codex Sinaiticus " on the way, and only then are
        // there outer spaces to remove.
        QTest::newRow("trimmed") << u"_Codex_Sinaiticus_.jpg"_s << u"Codex Sinaiticus"_s;
    }
    void prettyTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(ImageSearchService::prettyTitle(text), title);
    }

    void stripHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("link around a name")
            << u"<a href=\"//commons.wikimedia.org/wiki/User:Hans\" title=\"User:Hans\">Hans "
               u"&amp; Grete</a>"_s
            << u"Hans & Grete"_s;
        QTest::newRow("quotes") << u"&quot;Quoted&quot; and &#039;single&#039;"_s
                                << u"\"Quoted\" and 'single'"_s;
        // Line breaks and tabs count as white space like blanks do: a run shrinks to one space,
        // and what is left at either end goes.
        QTest::newRow("white space")
            << u"<div>\n  <p>Unknown\t\tauthor</p>\n</div>"_s << u"Unknown author"_s;
        // An opening bracket without its closing one drops the rest of the text, so half a link
        // does not show up in the credit.
        QTest::newRow("tag cut off at the end")
            << u"<span class=\"fn\">Jane Doe</span><a href=\"https://exa"_s << u"Jane Doe"_s;
        QTest::newRow("unclosed inner tag") << u"Jane <b>Doe"_s << u"Jane Doe"_s;
        QTest::newRow("a lone closing bracket stays") << u"a > b"_s << u"a > b"_s;
        // The result of decoding "&amp;" must not be decoded again. Replacing "&amp;" before
        // "&quot;" would turn this text into a plain quotation mark.
        QTest::newRow("decoded once") << u"&amp;quot;"_s << u"&quot;"_s;
        QTest::newRow("other entities stay") << u"Tom&nbsp;Cat &lt;3"_s << u"Tom&nbsp;Cat &lt;3"_s;
    }
    void stripHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(ImageSearchService::stripHtml(html), text);
    }

    // The expected value is an optional: empty means the page offers no usable picture, which
    // differs from a picture that merely lacks artist or licence.
    void parsePage_data()
    {
        QTest::addColumn<QJsonValue>("page");
        QTest::addColumn<std::optional<LessonImage>>("expected");
        LessonImage full;
        full.url = kSvgThumb;
        full.title = u"Cellular respiration diagram"_s;
        full.artist = u"Hans & Grete"_s;
        full.license = u"CC BY-SA 3.0"_s;
        // The thumbnail wins over the file's own address, so an SVG drawing arrives as a PNG. The
        // title loses "File:", its underscores and its extension, and the artist loses the link
        // markup.
        QTest::newRow("vector drawing through its thumbnail")
            << json("{\"title\":\"File:Cellular_respiration_diagram.svg\",\"imageinfo\":[{"
                    "\"thumburl\":"
                    "\"https://upload.example/thumb/a/ab/Cellular_respiration_diagram.svg/"
                    "800px-Cellular_respiration_diagram.svg.png\","
                    "\"url\":\"https://upload.example/a/ab/Cellular_respiration_diagram.svg\","
                    "\"extmetadata\":{\"Artist\":{\"value\":\"<a href='x'>Hans &amp; Grete</a>\"},"
                    "\"LicenseShortName\":{\"value\":\"CC BY-SA 3.0\"}}}]}")
            << std::optional(full);
        QTest::newRow("no thumbnail: the file")
            << json("{\"title\":\"File:Rosetta_Stone.JPG\",\"imageinfo\":[{\"url\":"
                    "\"https://upload.example/Rosetta_Stone.JPG\"}]}")
            << std::optional(
                   image(u"https://upload.example/Rosetta_Stone.JPG"_s, u"Rosetta Stone"_s));
        // An empty thumbnail address counts as an absent one; taking it as it stands would give a
        // picture without an address.
        QTest::newRow("empty thumbnail: the file")
            << json("{\"title\":\"File:A.gif\",\"imageinfo\":[{\"thumburl\":\"\",\"url\":\"https://"
                    "u/A.gif\"}]}")
            << std::optional(image(u"https://u/A.gif"_s, u"A"_s));
        QTest::newRow("TIFF without thumbnail")
            << json("{\"title\":\"File:Scan.tif\",\"imageinfo\":[{\"url\":\"https://upload.example/"
                    "Scan.tif\"}]}")
            << std::optional<LessonImage>();
        // Whether the format is usable is judged by the address finally chosen, here one ending in
        // ".jpg", and not by the ".tif" in the title. The row before has the same title but only
        // the TIFF address, and is refused.
        QTest::newRow("TIFF with a JPEG thumbnail")
            << json("{\"title\":\"File:Scan.tif\",\"imageinfo\":[{\"thumburl\":"
                    "\"https://upload.example/thumb/Scan.tif/lossy-page1-800px-Scan.tif.jpg\","
                    "\"url\":\"https://upload.example/Scan.tif\"}]}")
            << std::optional(
                   image(u"https://upload.example/thumb/Scan.tif/lossy-page1-800px-Scan.tif.jpg"_s,
                         u"Scan"_s));
        QTest::newRow("PDF")
            << json(
                   "{\"title\":\"File:Book.pdf\",\"imageinfo\":[{\"url\":\"https://u/Book.pdf\"}]}")
            << std::optional<LessonImage>();
        QTest::newRow("no address") << json("{\"title\":\"File:A.png\",\"imageinfo\":[{}]}")
                                    << std::optional<LessonImage>();
        QTest::newRow("without imageinfo")
            << json("{\"title\":\"File:A.png\",\"missing\":\"\"}") << std::optional<LessonImage>();
        QTest::newRow("empty imageinfo")
            << json("{\"title\":\"File:A.png\",\"imageinfo\":[]}") << std::optional<LessonImage>();
        // The address is there but sits in an object where a list is expected, so the page is
        // refused instead of being read leniently.
        QTest::newRow("imageinfo not a list")
            << json("{\"title\":\"File:A.png\",\"imageinfo\":{\"url\":\"https://u/A.png\"}}")
            << std::optional<LessonImage>();
        QTest::newRow("imageinfo of texts")
            << json("{\"title\":\"File:A.png\",\"imageinfo\":[\"https://u/A.png\"]}")
            << std::optional<LessonImage>();
        QTest::newRow("page not an object")
            << json("\"File:A.png\"") << std::optional<LessonImage>();
        // Artist is a text instead of an object with a value, and the licence value is null. Both
        // fields stay empty, but the picture itself is kept.
        QTest::newRow("metadata of the wrong kinds")
            << json(
                   "{\"title\":\"File:A.png\",\"imageinfo\":[{\"url\":\"https://u/A.png\","
                   "\"extmetadata\":{\"Artist\":\"Hans\",\"LicenseShortName\":{\"value\":null}}}]}")
            << std::optional(image(u"https://u/A.png"_s, u"A"_s));
    }
    void parsePage()
    {
        QFETCH(QJsonValue, page);
        QFETCH(std::optional<LessonImage>, expected);
        QCOMPARE(ImageSearchService::parsePage(page), expected);
    }

    // The separator appears only between two filled parts, so a lone artist or licence has no
    // dangling dot.
    void credit_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("license");
        QTest::addColumn<QString>("credit");
        QTest::newRow("both") << u"Hans"_s << u"CC BY 4.0"_s << u"Hans · CC BY 4.0"_s;
        QTest::newRow("artist") << u"Hans"_s << QString() << u"Hans"_s;
        QTest::newRow("licence") << QString() << u"PD"_s << u"PD"_s;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void credit()
    {
        QFETCH(QString, artist);
        QFETCH(QString, license);
        QFETCH(QString, credit);
        LessonImage i;
        i.artist = artist;
        i.license = license;
        QCOMPARE(i.credit(), credit);
    }

    // One GET with the parameters in their order, the query as given and the user agent.
    void requestShape()
    {
        QCOMPARE(search(u" Rosetta Stone & friends=1 "_s), QList<LessonImage>());
        QCOMPARE(m_commons.requests().size(), 1);
        const CommonsRequest r = m_commons.requests().constFirst();
        QCOMPARE(r.path, u"/w/api.php"_s);
        const QList<std::pair<QString, QString>> expected{
            {u"action"_s, u"query"_s},
            {u"generator"_s, u"search"_s},
            {u"gsrsearch"_s, u" Rosetta Stone & friends=1 "_s},
            {u"gsrnamespace"_s, u"6"_s},
            {u"gsrlimit"_s, u"8"_s},
            {u"prop"_s, u"imageinfo"_s},
            {u"iiprop"_s, u"url|extmetadata"_s},
            {u"iiurlwidth"_s, u"800"_s},
            {u"format"_s, u"json"_s},
            {u"origin"_s, u"*"_s}};
        QCOMPARE(r.parameters, expected);
        // The header arrives as raw bytes and holds an "ü", so it is decoded as UTF-8 before the
        // comparison.
        QCOMPARE(QString::fromUtf8(r.headers.value("user-agent")),
                 u"MorvikLearning/1.0 (Lern-App; Kontakt über die App)"_s);
        // Under a base address with a path, the API is below it.
        QCOMPARE(ImageSearchService::requestUrl(QUrl(u"https://mirror.example/commons/"_s), u"x"_s)
                     .toString(QUrl::RemoveQuery),
                 u"https://mirror.example/commons/w/api.php"_s);
    }

    // Ranked best first; equal scores keep the order of the answer (whose page keys do not
    // run in sorted order); pages without a usable picture drop out.
    void ranking()
    {
        const QString q = u"Rosetta Stone"_s;
        // By the photo rules the coloured picture gets 20 + 6 + 2 = 28, and "BW" and "replica" 26
        // each, so those two keep the order they have here. The map falls to the end through the
        // cost of "map". The TIFF has no thumbnail and the last page no address, so neither
        // appears.
        m_commons.answer(
            q, CommonsStandIn::searchAnswer({
                   {u"File:Rosetta_Stone_location_map.png"_s, {}, u"https://u/Map.png"_s, {}, {}},
                   {u"File:Rosetta_Stone_BW.jpeg"_s, {}, u"https://u/BW.jpeg"_s, {}, {}},
                   {u"File:Rosetta_Stone.JPG"_s,
                    {},
                    u"https://u/Rosetta_Stone.JPG"_s,
                    u"<a href=\"//commons.example/wiki/User:Hans\">Hans &amp; Grete</a>"_s,
                    u"CC BY-SA 4.0"_s},
                   {u"File:Rosetta_Stone_scan.tif"_s, {}, u"https://u/Scan.tif"_s, {}, {}},
                   {u"File:Rosetta_Stone_replica.jpg"_s, {}, u"https://u/Replica.jpg"_s, {}, {}},
                   {u"File:Rosetta_Stone_lost.jpg"_s, {}, {}, {}, {}, true},
               }));
        const QList<LessonImage> found = search(q);
        QCOMPARE(titles(found),
                 (QStringList{u"Rosetta Stone"_s, u"Rosetta Stone BW"_s, u"Rosetta Stone replica"_s,
                              u"Rosetta Stone location map"_s}));
        QCOMPARE(found.first().artist, u"Hans & Grete"_s);
        QCOMPARE(found.first().credit(), u"Hans & Grete · CC BY-SA 4.0"_s);
        QCOMPARE(found.first().url, u"https://u/Rosetta_Stone.JPG"_s);
        QCOMPARE(run(m_service->first(q))->title, u"Rosetta Stone"_s);
    }

    // Queries that differ only in capitals share one entry; the diagram flag has its own.
    void cacheEntries()
    {
        m_commons.answer(u"Rosetta Stone"_s,
                         CommonsStandIn::searchAnswer(
                             {{u"File:Rosetta_Stone.JPG"_s, {}, u"https://u/R.jpg"_s, {}, {}}}));
        const QList<LessonImage> first = search(u"Rosetta Stone"_s);
        QCOMPARE(first.size(), 1);
        QCOMPARE(search(u"rosetta stone"_s), first);
        QCOMPARE(search(u"ROSETTA STONE"_s), first);
        // Three searches but one recorded request: the other two were answered from the cache. The
        // request carries the spelling of the first query, since lower case is used for the key
        // and not for what is sent.
        QCOMPARE(m_commons.searches(), QStringList{u"Rosetta Stone"_s});
        // Asked as a diagram it is a search of its own (which the stand-in answers with
        // nothing, as the lower-case query is not scripted).
        QCOMPARE(search(u"rosetta stone"_s, true), QList<LessonImage>());
        QCOMPARE(m_commons.searches(), (QStringList{u"Rosetta Stone"_s, u"rosetta stone"_s}));
        // The key joins the lower-case query, the result limit that is also sent as gsrlimit, and
        // the diagram flag. Leaving out the flag would let a photo search return a ranking made
        // for diagrams.
        QCOMPARE(ImageSearchService::cacheKey(u"Rosetta Stone"_s, true), u"rosetta stone|8|true"_s);
        // An empty result that came as a proper answer is kept too.
        m_commons.answer(u"Nothing"_s, CommonsStandIn::searchAnswer({}));
        QCOMPARE(search(u"Nothing"_s), QList<LessonImage>());
        QCOMPARE(search(u"nothing"_s), QList<LessonImage>());
        // The two searches above plus "Nothing". The lower-case "nothing" came from the cache,
        // although the kept list is empty.
        QCOMPARE(m_commons.searches().size(), 3);
    }

    void blankQueryAsksNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"    "_s;
        QTest::newRow("white space") << u" \t\n "_s;
    }
    void blankQueryAsksNothing()
    {
        QFETCH(QString, query);
        QCOMPARE(search(query), QList<LessonImage>());
        QCOMPARE(search(query, true), QList<LessonImage>());
        QVERIFY(!run(m_service->first(query)));
        QCOMPARE(m_commons.requests().size(), 0);
    }

    // Whatever goes wrong gives an empty list that is not kept: the next search asks again.
    void failuresAreNotKept_data()
    {
        QTest::addColumn<CommonsStandIn::Reply>("failure");
        QTest::newRow("no query") << CommonsStandIn::Reply{200, "{\"batchcomplete\":\"\"}"};
        QTest::newRow("query without pages")
            << CommonsStandIn::Reply{200, "{\"query\":{\"searchinfo\":{}}}"};
        QTest::newRow("pages a list") << CommonsStandIn::Reply{200, "{\"query\":{\"pages\":[]}}"};
        QTest::newRow("not JSON") << CommonsStandIn::Reply{200, "<html>busy</html>", "text/html"};
        QTest::newRow("a list") << CommonsStandIn::Reply{200, "[]"};
        // The body is a valid answer with a usable picture, so this row fails unless the status is
        // checked as well as the content.
        QTest::newRow("status 503") << [] {
            CommonsStandIn::Reply r = CommonsStandIn::searchAnswer(
                {{u"File:Volcano.jpg"_s, {}, u"https://u/V.jpg"_s, {}, {}}});
            r.status = 503;
            return r;
        }();
        QTest::newRow("no answer in time") << CommonsStandIn::Reply{200, {}, {}, 0, true};
    }
    void failuresAreNotKept()
    {
        QFETCH(CommonsStandIn::Reply, failure);
        // Keeps the row whose answer does not come short; the limit has to be set before the
        // search starts.
        m_service->setTimeLimitMs(400);
        m_commons.answer(u"Volcano"_s, failure);
        QCOMPARE(search(u"Volcano"_s), QList<LessonImage>());
        QCOMPARE(m_commons.searches().size(), 1);

        // Scripting the same query again replaces the failure. The next search must reach the
        // server and find the picture, and the one after it comes from the cache, which makes two
        // requests in total and not three.
        m_commons.answer(u"Volcano"_s,
                         CommonsStandIn::searchAnswer(
                             {{u"File:Volcano.jpg"_s, {}, u"https://u/V.jpg"_s, {}, {}}}));
        QCOMPARE(titles(search(u"Volcano"_s)), QStringList{u"Volcano"_s});
        QCOMPARE(titles(search(u"Volcano"_s)), QStringList{u"Volcano"_s});
        QCOMPARE(m_commons.searches().size(), 2);
    }

    // A service that cannot be reached gives an empty list at once.
    void unreachableService()
    {
        // Borrows a free port from the system and gives it back, which leaves an address where
        // nothing listens and a connection is refused. The port is read before close(), as a
        // closed server reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl nowhere(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        closed.close();
        m_service->setBaseUrl(nowhere);
        QCOMPARE(search(u"Volcano"_s), QList<LessonImage>());
    }

    // A candidate's file comes as sent, with the service's user agent; what cannot be had
    // comes empty.
    void fetch()
    {
        const QByteArray photo = CommonsStandIn::picture("JPEG", QSize(80, 60), false);
        m_commons.addFile(u"Photo.jpg"_s, photo, "image/jpeg");
        // One byte above the limit, the smallest size that must be refused. The server does have
        // this file, so the empty result below comes from its size and not from a missing file.
        m_commons.addFile(u"Huge.png"_s,
                          QByteArray(int(ImageSearchService::kMaxPictureBytes + 1), 'x'),
                          "image/png");
        QCOMPARE(run(m_service->fetch(QUrl(m_commons.fileUrl(u"Photo.jpg"_s)))), photo);
        QCOMPARE(m_commons.requests().constLast().headers.value("user-agent"),
                 ImageSearchService::kUserAgent);
        QCOMPARE(run(m_service->fetch(QUrl(m_commons.fileUrl(u"Missing.jpg"_s)))), QByteArray());
        QCOMPARE(run(m_service->fetch(QUrl(m_commons.fileUrl(u"Huge.png"_s)))), QByteArray());
        QCOMPARE(run(m_service->fetch(QUrl(u"Photo.jpg"_s))), QByteArray());
        QCOMPARE(run(m_service->fetch(QUrl())), QByteArray());
    }

    // A service that goes while its search waits leaves the search to end quietly.
    void serviceGoneDuringSearch()
    {
        // The answer is held back, so the search is still waiting when the service is destroyed
        // below.
        m_commons.answer(u"Slow"_s, CommonsStandIn::Reply{200, "{\"batchcomplete\":\"\"}",
                                                          "application/json", 200});
        bool ended = false;
        // The service and the flag are passed as parameters because a coroutine's frame keeps its
        // parameters, while captures would stay in the lambda object. After the wait only the flag
        // is touched, as the service no longer exists by then.
        auto follow = [](ImageSearchService *service, bool &ended) -> QCoro::Task<void> {
            co_await service->search(u"Slow"_s, false);
            ended = true;
        };
        // A QCoro task starts running when it is called, so the request is already under way
        // before reset() destroys the service. The flag is set only if the waiting coroutine is
        // resumed, and QTRY_VERIFY keeps the event loop turning until that happens or its time
        // runs out.
        auto task = follow(m_service.get(), ended);
        m_service.reset();
        QTRY_VERIFY(ended);
    }
};

// The variant without a GUI is enough, as the tests need an event loop and the network but no
// display. The moc include after it is required because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestImageSearch)
#include "tst_image_search.moc"
