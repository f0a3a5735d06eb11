/*
 * Builds one fixed German lesson about camera aperture as JSON and offers it in two forms: parsed
 * into a Lesson, or serialised as the chat reply to a lesson request. Both go through
 * photoLessonJson, so a change there reaches both. For a reply, topicOf takes the topic from the
 * request's first line and it becomes the lesson's title, while plan and screens stay the same.
 * LessonScenes depends on the order of the screens and on the exact image queries, so change those
 * together.
 */
#pragma once

// A lesson made up for the lesson pages' tests, screenshots and benchmark: every kind of screen,
// pictures of both kinds, and a quiz of mixed questions; and a scripted AI that writes it.

#include "../support/scripted_provider.h"
#include "models/lesson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LessonSamples {

using namespace Qt::StringLiterals;

// Assembles one entry of the lesson's screens array. The type decides which keys belong in `data`;
// nothing is checked here, so a wrong key goes unnoticed until the lesson is parsed or shown.
inline QJsonObject screen(const QString &type, const QString &title, const QJsonObject &data,
                          const QString &imageQuery = {}, const QString &imageKind = {},
                          const QString &caption = {})
{
    QJsonObject s{
        {u"title"_s, title},
        {u"type"_s, type},
        {u"narration"_s, u"Schau dir das genau an: %1 ist der Schlüssel zu hellen, scharfen Fotos. "
                         u"Danach probierst du es selbst aus."_s.arg(title)},
        {u"data"_s, data},
        {u"image_query"_s, imageQuery}};
    // An empty kind or caption leaves its key out altogether, whereas image_query is written even
    // when empty. The sample thus holds screens with a missing kind as well as one with it set.
    if (!imageKind.isEmpty())
        s.insert(u"image_kind"_s, imageKind);
    if (!caption.isEmpty())
        s.insert(u"image_caption"_s, caption);
    return s;
}

/// The lesson in its JSON form, titled `title`: six screens (text, concept, steps, bullets,
/// compare, and a concept without emoji and term) and `questions` quiz questions.
inline QJsonObject photoLessonJson(const QString &title = u"Die Blende verstehen"_s,
                                   int questions = 8)
{
    // Three paragraphs separated by blank lines, long enough to give the text screen real reading
    // matter.
    const QString reading =
        u"Die Blende ist eine verstellbare Öffnung im Objektiv. Sie bestimmt, wie viel Licht auf "
        u"den Sensor fällt, und zugleich, wie viel von deinem Bild scharf erscheint.\n\n"
        u"Eine weit geöffnete Blende lässt viel Licht durch. Das hilft in dunklen Räumen und "
        u"macht den Hintergrund weich und unscharf – ideal für Porträts. Eine kleine Öffnung "
        u"lässt wenig Licht durch, dafür ist vom Vordergrund bis zum Horizont alles scharf.\n\n"
        u"Die Größe der Öffnung wird als Blendenzahl angegeben, zum Beispiel f/2 oder f/11. "
        u"Kleine Zahlen bedeuten eine große Öffnung, große Zahlen eine kleine."_s;
    // LessonScenes opens these by position: page 0 is the plan, so screen i is page i + 1, and it
    // expects a loaded picture at i = 1 and i = 2. The queries "camera aperture blades" and
    // "aperture diagram" must match the ones startPictures answers. The first quote is blank on
    // purpose of contrast with the real one beside it.
    const QJsonArray screens{
        screen(u"text"_s, u"Was die Blende tut"_s,
               {{u"text"_s, reading},
                {u"quotes"_s, QJsonArray{u"  "_s, u"„Licht ist alles.“ (Ansel Adams)"_s}}}),
        screen(u"concept"_s, u"Die Blendenzahl"_s,
               {{u"term"_s, u"Blendenzahl"_s},
                {u"definition"_s, u"Das Verhältnis von Brennweite zu Öffnung: f/2 ist weit "
                                  u"offen, f/16 fast geschlossen."_s},
                {u"emoji"_s, u"🔍"_s}},
               u"camera aperture blades"_s, {}, u"Die Lamellen einer Kamerablende"_s),
        screen(u"steps"_s, u"Blende einstellen"_s,
               {{u"steps"_s, QJsonArray{u"Stell das Moduswahlrad auf A oder Av."_s,
                                        u"Dreh am Einstellrad, bis f/2.8 angezeigt wird."_s,
                                        u"Mach ein Foto von einer Blume aus der Nähe."_s,
                                        u"Wiederhole es mit f/11 und vergleiche."_s}}},
               u"aperture diagram"_s, u"diagram"_s, u"Blendenöffnungen von f/1.4 bis f/22"_s),
        screen(u"bullets"_s, u"Wann welche Blende?"_s,
               {{u"points"_s, QJsonArray{u"Porträt: f/1.8 bis f/4"_s, u"Landschaft: f/8 bis f/11"_s,
                                         u"Wenig Licht: so weit offen wie möglich"_s}}}),
        screen(u"compare"_s, u"Offen oder geschlossen"_s,
               {{u"left_title"_s, u"Offene Blende"_s},
                {u"left"_s, QJsonArray{u"Viel Licht"_s, u"Weicher Hintergrund"_s}},
                {u"right_title"_s, u"Geschlossene Blende"_s},
                {u"right"_s, QJsonArray{u"Wenig Licht"_s, u"Alles scharf"_s}}}),
        screen(u"concept"_s, u"Schärfentiefe"_s,
               {{u"definition"_s, u"Der Bereich vor und hinter dem Motiv, der scharf wirkt."_s}}),
    };
    QJsonArray quiz;
    // The type of `answer` depends on the kind: an option index for choice (0 is "Größere
    // Öffnung"), a string for gap and short, and no key at all for open.
    const QList<QJsonObject> kinds{
        {{u"question"_s, u"Was bedeutet f/2 im Vergleich zu f/16?"_s},
         {u"kind"_s, u"choice"_s},
         {u"options"_s, QJsonArray{u"Größere Öffnung"_s, u"Kleinere Öffnung"_s,
                                   u"Längere Belichtung"_s, u"Mehr Zoom"_s}},
         {u"answer"_s, 0},
         {u"explanation"_s, u"Kleine Blendenzahlen bedeuten eine große Öffnung."_s}},
        {{u"question"_s, u"Die ___ bestimmt, wie viel Licht auf den Sensor fällt."_s},
         {u"kind"_s, u"gap"_s},
         {u"answer"_s, u"Blende"_s}},
        {{u"question"_s, u"Erkläre, warum eine offene Blende den Hintergrund weich macht."_s},
         {u"kind"_s, u"open"_s},
         {u"explanation"_s, u"Die Schärfentiefe wird klein."_s}},
        {{u"question"_s, u"Wie heißt der scharfe Bereich im Bild?"_s},
         {u"kind"_s, u"short"_s},
         {u"answer"_s, u"Schärfentiefe"_s}},
    };
    // Cycles through the four kinds, so 8 questions give two of each and 6 give two choice, two
    // gap, one open and one short. Repeats are identical copies, and a count of zero or less
    // leaves the quiz empty.
    for (int i = 0; i < questions; ++i)
        quiz.append(kinds.at(i % kinds.size()));
    // The six points follow the six screens in order, two to a branch, with some titles shortened.
    // Reordering the screens calls for the same change here.
    const QJsonArray branches{
        QJsonObject{{u"title"_s, u"Grundlagen"_s},
                    {u"points"_s, QJsonArray{u"Was die Blende tut"_s, u"Blendenzahl"_s}}},
        QJsonObject{{u"title"_s, u"Praxis"_s},
                    {u"points"_s, QJsonArray{u"Einstellen"_s, u"Wann welche Blende"_s}}},
        QJsonObject{{u"title"_s, u"Wirkung"_s},
                    {u"points"_s, QJsonArray{u"Offen oder geschlossen"_s, u"Schärfentiefe"_s}}}};
    return {{u"title"_s, title},
            {u"plan"_s, QJsonObject{{u"center"_s, u"Blende"_s}, {u"branches"_s, branches}}},
            {u"screens"_s, screens},
            {u"quiz"_s, quiz}};
}

// Goes through the JSON form instead of filling a Lesson by hand, so the sample takes the path of
// Lesson::fromJson.
inline Lesson photoLesson(const QString &title = u"Die Blende verstehen"_s, int questions = 8)
{
    return Lesson::fromJson(photoLessonJson(title, questions));
}

/// The topic line of a lesson request: its task without "Thema: ".
inline QString topicOf(const ProviderRequest &r)
{
    // Takes the first line and cuts 7 characters, the length of "Thema: ", so "Thema: Kaputte
    // Linse" gives "Kaputte Linse". The prefix is not checked: another first line loses its first
    // 7 characters too, and one of 7 or fewer yields an empty topic.
    return r.user().section(u'\n', 0, 0).mid(7).trimmed();
}

/// The scripted AI's lesson for a request: the sample lesson titled after the topic.
inline ScriptedProvider::Reply lessonReply(const ProviderRequest &r)
{
    // Asks for 12 questions whatever the request says, which makes three of each kind.
    const QJsonObject lesson = photoLessonJson(topicOf(r), 12);
    return ScriptedProvider::chat(QString::fromUtf8(QJsonDocument(lesson).toJson()), 4000);
}

} // namespace LessonSamples
