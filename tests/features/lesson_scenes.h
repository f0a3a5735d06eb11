#pragma once

// The scenes of the lesson pages, shared by the view test and the screenshot tool: the player on
// its plan and on each kind of screen, the block task while building and after a failure, and
// the learn-anything page empty, busy and with a lesson. The scripted AI writes the sample
// lesson for every topic, fails for topics with "Kaputt" and never answers for "Warten"; the
// picture service's stand-in has a photograph and a diagram for the sample's screens.

#include "image_scenes.h"
#include "lesson_samples.h"
#include "lesson_value.h"
#include "quick_fixture.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

namespace LessonScenes {

using namespace Qt::StringLiterals;

inline ScriptedProvider::Reply reply(const ProviderRequest &r)
{
    const QString topic = LessonSamples::topicOf(r);
    if (topic.contains(u"Kaputt"_s))
        return ScriptedProvider::error(500, u"down"_s);
    if (topic.contains(u"Warten"_s)) {
        ScriptedProvider::Reply hang;
        hang.hang = true;
        return hang;
    }
    return LessonSamples::lessonReply(r);
}

/// A course whose blocks build ("n0"), wait ("n1") and fail ("n2"); its id.
/// The stand-in of the picture service with the sample lesson's pictures, and the state's
/// picture search pointed at it.
inline bool startPictures(ImageScenes::World &world, AppState &state)
{
    if (!world.start())
        return false;
    world.commons.answer(u"camera aperture blades"_s,
                         CommonsStandIn::searchAnswer({{u"File:Aperture_blades.jpg"_s,
                                                        {},
                                                        world.file(u"Rosetta_Stone.JPG"_s),
                                                        u"Hans Hillewaert"_s,
                                                        u"CC BY-SA 4.0"_s}}));
    world.commons.answer(
        u"aperture diagram"_s,
        CommonsStandIn::searchAnswer({{u"File:Aperture_diagram.svg"_s,
                                       world.file(u"thumb/c/c3/Cellular_respiration_diagram.svg/"
                                                  u"800px-Cellular_respiration_diagram.svg.png"_s),
                                       u"https://upload.example/Aperture_diagram.svg"_s,
                                       u"Cburnett"_s, u"CC BY-SA 3.0"_s}}));
    state.images()->setBaseUrl(QUrl(world.commons.baseUrl()));
    return true;
}

inline QString storeCourse(AppState &state)
{
    Project::Fresh course;
    course.kind = u"general"_s;
    course.title = u"Fotografie lernen"_s;
    course.topic = u"Fotografie"_s;
    const QStringList titles{u"Die Blende verstehen"_s, u"Warten auf Licht"_s, u"Kaputte Linse"_s};
    for (int i = 0; i < titles.size(); ++i) {
        ProjectNode node;
        node.id = ProjectNode::idFor(i);
        node.title = titles.at(i);
        course.nodes.append(node);
    }
    return run(state.courses()->add(Project::fresh(course, QDateTime::currentDateTime())))->id;
}

inline QObject *controllerOf(QQuickItem *view)
{
    return objectProperty(view, "controller");
}

/// The player with the sample lesson, on page `index`.
inline bool playerOn(QQuickItem *view, int index)
{
    view->setProperty("title", u"Die Blende verstehen"_s);
    view->setProperty("lesson", QVariant::fromValue(LessonValue(LessonSamples::photoLesson())));
    QObject *c = controllerOf(view);
    for (int i = 0; i < index; ++i)
        QMetaObject::invokeMethod(c, "next");
    return c->property("index").toInt() == index;
}

inline bool learnAbout(QQuickItem *view, const QString &topic, bool wait)
{
    QObject *c = controllerOf(view);
    c->setProperty("topic", topic);
    QMetaObject::invokeMethod(c, "generate");
    if (!wait)
        return c->property("busy").toBool();
    return QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 20000) &&
           c->property("hasLesson").toBool();
}

/// A PDF with a long name and a photo attached on the learn-anything page.
inline bool attach(QQuickItem *view)
{
    const QString dir = QDir::temp().filePath(u"morvik-lesson-scenes"_s);
    QDir().mkpath(dir);
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QUrl();
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    };
    auto *list = objectProperty(controllerOf(view), "attachments");
    QMetaObject::invokeMethod(
        list, "addPdf",
        Q_ARG(QUrl, write(u"Biologie Arbeitsblatt Zellatmung Kapitel 4 und 5.pdf"_s, "%PDF-1.4")));
    QMetaObject::invokeMethod(list, "addPhoto", Q_ARG(QUrl, write(u"Tafel.PNG"_s, "\x89PNG")));
    return QTest::qWaitFor([list] { return list->property("count").toInt() == 2; }, 5000);
}

inline QList<Shot> all(const QString &projectId)
{
    const QString player = viewItem(u"LessonPlayer"_s);
    const QString learn = viewItem(u"LearnAnythingPage"_s);
    const auto task = [&projectId](const QString &nodeId) {
        return viewItem(u"NodeTaskPage"_s,
                        u"projectId: \"%1\"; nodeId: \"%2\""_s.arg(projectId, nodeId));
    };
    const QStringList screens{u"text"_s,    u"concept-photo"_s, u"steps-diagram"_s,
                              u"bullets"_s, u"compare"_s,       u"concept-plain"_s};
    QList<Shot> shots{{u"player-plan"_s, player, {}, [](QQuickWindow *, QQuickItem *view) {
                           return playerOn(view, 0);
                       }}};
    for (int i = 0; i < screens.size(); ++i)
        shots.append(
            {u"player-"_s + screens.at(i), player, {}, [i](QQuickWindow *, QQuickItem *view) {
                 if (!playerOn(view, i + 1))
                     return false;
                 // The photograph and the diagram are there once loaded.
                 if (i != 1 && i != 2)
                     return true;
                 return QTest::qWaitFor(
                     [view] {
                         QQuickItem *image = findItem(view, u"image"_s);
                         return image && image->isVisible() && image->height() > 100;
                     },
                     10000);
             }});
    shots.append({u"task-building"_s, task(u"n1"_s), {}, {}});
    shots.append({u"task-failed"_s, task(u"n2"_s), {}, [](QQuickWindow *, QQuickItem *view) {
                      return QTest::qWaitFor(
                          [view] {
                              QQuickItem *failed = findItem(view, u"failed"_s);
                              return failed && failed->isVisible();
                          },
                          20000);
                  }});
    shots.append({u"learn-empty"_s, learn, {}, {}});
    shots.append({u"learn-attachments"_s, learn, {}, [](QQuickWindow *, QQuickItem *view) {
                      return attach(view);
                  }});
    shots.append({u"learn-busy"_s, learn, {}, [](QQuickWindow *, QQuickItem *view) {
                      return learnAbout(view, u"Warten auf Morvik"_s, false);
                  }});
    shots.append(
        {u"learn-lesson"_s, learn, QSize(1280, 1200), [](QQuickWindow *, QQuickItem *view) {
             return learnAbout(view, u"Die Blende verstehen"_s, true);
         }});
    return shots;
}

} // namespace LessonScenes
