#include "image_scenes.h"
#include "lesson_image_controller.h"
#include "morvik_qml_plugins.h"
#include "rounded_picture.h"
#include "state_over_backend.h"

#include <QAccessible>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The picture view: its controller over the picture service and a loopback stand-in of it, and
// the view itself in both palettes and three languages, with pictures that load and pictures
// that do not.
class TestLessonImages : public QObject, private QuickViewFixture
{
    Q_OBJECT

    ImageScenes::World m_world;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    std::unique_ptr<ImageSearchService> m_images;

    AppState &state() { return *m_session->state; }

    std::unique_ptr<QQuickWindow> load(const QString &content, QSize size = QSize(480, 620))
    {
        return createScene(*engine,
                           {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Images"_s},
                           content, size, QUrl(u"qrc:/test/ImagesScene.qml"_s));
    }

    static QObject *controllerOf(QQuickItem *view)
    {
        for (QObject *child : view->children()) {
            if (qobject_cast<LessonImageController *>(child))
                return child;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_world.start());
        m_backend = std::make_unique<Backend>(roomyBackendSettings());
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"images@example.org"_s));
        state().images()->setBaseUrl(QUrl(m_world.commons.baseUrl()));
        // The scenes of a search that never ends hold a connection each until the limit; a short
        // one keeps them from filling the connections the later tests need.
        state().images()->setTimeLimitMs(1500);
        AppState::setInstance(m_session->state.get());
        startQuick();
    }

    void cleanupTestCase()
    {
        stopQuick();
        AppState::setInstance(nullptr);
    }

    void init()
    {
        clearWarnings();
        m_world.commons.clearRequests();
        // A service of its own per controller test: nothing found before is kept.
        m_images = std::make_unique<ImageSearchService>(QUrl(m_world.commons.baseUrl()));
    }

    // The candidates come ranked; the picture, its line and the name a screen reader hears.
    void controllerShowsTheBestCandidate()
    {
        LessonImageController c;
        c.setImages(m_images.get());
        c.setCaption(u"  Aufbau der Zellatmung "_s);
        c.setDiagram(true);
        c.setQuery(ImageScenes::kDiagram);
        QVERIFY(c.loading());
        QVERIFY(!c.hasPicture());
        QVERIFY(QTest::qWaitFor([&] { return c.pictureReady(); }, 10000));
        QCOMPARE(c.shown(), 0);
        QCOMPARE(c.candidateList().size(), 2);
        QCOMPARE(c.pictureSize(), QSize(800, 520));
        QCOMPARE(c.title(), u"Cellular respiration diagram"_s);
        QVERIFY(c.source().toString().endsWith(u"800px-Cellular_respiration_diagram.svg.png"_s));
        QCOMPARE(c.creditLine(), u"Cellular respiration diagram — Regis Frey · CC BY-SA 3.0"_s);
        QCOMPARE(c.captionText(), u"Aufbau der Zellatmung"_s);
        QCOMPARE(c.accessibleName(), u"Aufbau der Zellatmung"_s);
        QCOMPARE(c.candidates().at(1).toMap().value(u"title"_s).toString(), u"Mitochondrion"_s);
        c.setCaption(u"   "_s);
        QCOMPARE(c.accessibleName(), u"Cellular respiration diagram"_s);
        // The picture is fetched with the service's user agent.
        const CommonsRequest file = m_world.commons.requests().constLast();
        QVERIFY(file.path.endsWith(u".svg.png"_s));
        QCOMPARE(file.headers.value("user-agent"), ImageSearchService::kUserAgent);

        // A credit line without a credit is the title alone.
        c.setDiagram(false);
        c.setQuery(ImageScenes::kPanorama);
        QVERIFY(!c.pictureReady());
        QVERIFY(QTest::qWaitFor([&] { return c.pictureReady(); }, 10000));
        QCOMPARE(c.creditLine(), u"Alps panorama"_s);
    }

    // A missing file and bytes that are no picture give way to the next candidate; past the
    // last, nothing is shown. Another picture kind starts over at the first candidate.
    void controllerWalksDownTheCandidates()
    {
        LessonImageController c;
        c.setImages(m_images.get());
        c.setQuery(ImageScenes::kThirdLoads);
        QVERIFY(QTest::qWaitFor([&] { return c.pictureReady(); }, 10000));
        QCOMPARE(c.shown(), 2);
        QCOMPARE(c.title(), u"Codex Sinaiticus manuscript leaf"_s);
        QStringList files;
        for (const CommonsRequest &r : m_world.commons.requests()) {
            if (r.path.startsWith(u"/files/"_s))
                files.append(r.path);
        }
        QCOMPARE(files, (QStringList{u"/files/Missing.jpg"_s, u"/files/Broken.jpg"_s,
                                     u"/files/Codex_leaf.jpg"_s}));

        c.setQuery(ImageScenes::kNoneLoads);
        QCOMPARE(c.shown(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !c.loading() && !c.hasPicture(); }, 10000));
        QCOMPARE(c.shown(), 3);
        QVERIFY(!c.pictureReady());
        QCOMPARE(c.source(), QUrl());
        QCOMPARE(c.creditLine(), QString());
        c.advance();
        QCOMPARE(c.shown(), 3);

        // The stand-in answers the diagram search alike: the walk starts again at the first.
        c.setDiagram(true);
        QCOMPARE(c.shown(), 0);
        QVERIFY(c.loading());
        QVERIFY(QTest::qWaitFor([&] { return !c.loading() && c.hasPicture(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !c.hasPicture(); }, 10000));
        QCOMPARE(c.shown(), 3);
    }

    // Only the latest term counts: a slow answer to an older one is dropped.
    void controllerFollowsItsLatestQuery()
    {
        CommonsStandIn::Reply slow = CommonsStandIn::searchAnswer(
            {{u"File:Slow.jpg"_s, {}, m_world.file(u"Alps.jpg"_s), {}, {}}});
        slow.delayMs = 300;
        m_world.commons.answer(u"slow answer"_s, slow);
        LessonImageController c;
        c.setImages(m_images.get());
        c.setQuery(u"slow answer"_s);
        QVERIFY(c.loading());
        c.setQuery(ImageScenes::kPhoto);
        QVERIFY(QTest::qWaitFor([&] { return c.pictureReady(); }, 10000));
        QCOMPARE(c.title(), u"Rosetta Stone"_s);
        QTest::qWait(500);
        QCOMPARE(c.title(), u"Rosetta Stone"_s);
        QCOMPARE(c.pictureSize(), QSize(800, 600));
        QCOMPARE(m_world.commons.searches(), (QStringList{u"slow answer"_s, ImageScenes::kPhoto}));

        // A controller gone while its search and its picture are under way is simply forgotten.
        auto gone = std::make_unique<LessonImageController>();
        gone->setImages(m_images.get());
        gone->setQuery(u"slow answer"_s);
        gone.reset();
        auto going = std::make_unique<LessonImageController>();
        going->setImages(m_images.get());
        going->setQuery(ImageScenes::kThirdLoads);
        QVERIFY(QTest::qWaitFor([&] { return going->shown() == 1; }, 10000));
        going.reset();
        QTest::qWait(500);
    }

    // Pictures wider than the view ever shows them are read smaller; bytes that are no
    // picture read as none.
    void decoding()
    {
        const QImage wide =
            LessonImageController::decode(CommonsStandIn::picture("PNG", QSize(3200, 800), false));
        QCOMPARE(wide.size(), QSize(1600, 400));
        QCOMPARE(
            LessonImageController::decode(CommonsStandIn::picture("JPEG", QSize(640, 480), true))
                .size(),
            QSize(640, 480));
        QVERIFY(LessonImageController::decode(QByteArray("<html>not found</html>")).isNull());
        QVERIFY(LessonImageController::decode(QByteArray()).isNull());
    }

    // A blank term asks nothing and shows nothing; without a service nothing is asked either.
    void controllerWithoutATerm()
    {
        LessonImageController c;
        c.setImages(m_images.get());
        c.setQuery(u"   "_s);
        QVERIFY(!c.loading());
        QVERIFY(!c.hasPicture());
        LessonImageController alone;
        alone.setQuery(ImageScenes::kPhoto);
        QVERIFY(!alone.loading());
        QTest::qWait(20);
        QVERIFY(m_world.commons.requests().isEmpty());
    }

    void viewsLoadCleanly_data() { addSceneRows(ImageScenes::all()); }
    void viewsLoadCleanly()
    {
        QFETCH(QString, scene);
        QFETCH(bool, light);
        QFETCH(QString, lang);
        setLearnerLanguage(state(), lang);
        AppTheme::use(light);
        Shot shot;
        for (const Shot &s : ImageScenes::all()) {
            if (s.name == scene)
                shot = s;
        }
        auto window = load(shot.view, shot.size);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *v = view(window.get());
        QVERIFY(v);
        QVERIFY(shot.prepare(window.get(), v));
        QTest::qWait(50);
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(noWarnings());
    }

    // Of three candidates, a missing file and bytes that are no picture give way to the third;
    // the frame is then named by the caption, or by the title without one.
    void viewShowsTheFirstPictureThatLoads_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("with caption")
            << u"Ein Blatt des Codex Sinaiticus"_s << u"Ein Blatt des Codex Sinaiticus"_s;
        QTest::newRow("without caption") << QString() << u"Codex Sinaiticus manuscript leaf"_s;
    }
    void viewShowsTheFirstPictureThatLoads()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        auto window = load(ImageScenes::viewOf(ImageScenes::kThirdLoads, 180, false, caption));
        QVERIFY(window && QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *v = view(window.get());
        QVERIFY(ImageScenes::settled(v));
        QObject *c = controllerOf(v);
        QCOMPARE(c->property("shown").toInt(), 2);
        QVERIFY(v->isVisible());
        QQuickItem *frame = findItem(v, u"pictureFrame"_s);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(frame);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Graphic);
        QCOMPARE(a->text(QAccessible::Name), name);
        // The leaf stands upright: at full width it would be higher than the box, so the box
        // holds it, cropped.
        QCOMPARE(frame->height(), 180.0);
        QCOMPARE(findItem(v, u"picture"_s)->width(), v->width());
        QCOMPARE(findItem(v, u"pictureCaption"_s)->isVisible(), !caption.isEmpty());
        QVERIFY(findItem(v, u"pictureCredit"_s)->isVisible());
        QCOMPARE(findItem(v, u"pictureCreditText"_s)->property("text").toString(),
                 u"Codex Sinaiticus manuscript leaf — Unknown scribe · Public domain"_s);
        QVERIFY(qFuzzyCompare(v->implicitHeight(), findItem(v, u"pictureCredit"_s)->y() +
                                                       findItem(v, u"pictureCredit"_s)->height()));
        QVERIFY(noWarnings());
    }

    // When no candidate loads, and when nothing is found, the view takes no room at all.
    void viewShowsNothingWhenNothingLoads_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("every candidate fails") << ImageScenes::kNoneLoads;
        QTest::newRow("nothing found") << u"Nothing at all"_s;
        QTest::newRow("no term") << u"  "_s;
    }
    void viewShowsNothingWhenNothingLoads()
    {
        QFETCH(QString, query);
        auto window = load(ImageScenes::viewOf(query, 260, false, u"Ein Fresko"_s));
        QVERIFY(window && QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *v = view(window.get());
        QVERIFY(QTest::qWaitFor([v] { return !v->isVisible(); }, 10000));
        QCOMPARE(v->implicitHeight(), 0.0);
        QCOMPARE(v->height(), 0.0);
        QVERIFY(noWarnings());
    }

    // At full width and at most the box's height: a wide photograph is lower than the box, a
    // diagram is fitted whole and centred.
    void viewSizesThePicture()
    {
        auto window = load(ImageScenes::viewOf(ImageScenes::kPanorama, 260, false, QString()));
        QVERIFY(window && QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *v = view(window.get());
        QVERIFY(ImageScenes::settled(v));
        QCOMPARE(findItem(v, u"pictureFrame"_s)->height(), v->width() / 4);

        auto diagram = load(ImageScenes::viewOf(ImageScenes::kDiagram, 180, true, QString()));
        QVERIFY(diagram && QTest::qWaitForWindowExposed(diagram.get()));
        QQuickItem *d = view(diagram.get());
        QVERIFY(ImageScenes::settled(d));
        auto *picture = qobject_cast<RoundedPicture *>(findItem(d, u"picture"_s));
        QVERIFY(picture);
        QCOMPARE(findItem(d, u"pictureFrame"_s)->height(), 180.0);
        const QRectF drawn = picture->pictureRect();
        QCOMPARE(drawn.height(), 180.0);
        QCOMPARE(drawn.width(), 180.0 * 800 / 520);
        QCOMPARE(drawn.x(), (d->width() - drawn.width()) / 2);
        QCOMPARE(picture->fillMode(), RoundedPicture::FillMode::Fit);
        QCOMPARE(picture->backdrop(), QColor(Qt::white));

        // A photograph higher than the box fills it at full width, cut top and bottom.
        auto photo = load(ImageScenes::viewOf(ImageScenes::kThirdLoads, 180, false, QString()));
        QVERIFY(photo && QTest::qWaitForWindowExposed(photo.get()));
        QQuickItem *p = view(photo.get());
        QVERIFY(ImageScenes::settled(p));
        auto *leaf = qobject_cast<RoundedPicture *>(findItem(p, u"picture"_s));
        QCOMPARE(leaf->height(), 180.0);
        QCOMPARE(leaf->pictureRect().width(), p->width());
        QVERIFY(leaf->pictureRect().height() > 180.0);
        QCOMPARE(leaf->fillMode(), RoundedPicture::FillMode::Crop);
        QVERIFY(noWarnings());
    }
};

QTEST_MAIN(TestLessonImages)
#include "tst_lesson_images.moc"
