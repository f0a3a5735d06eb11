/*
 * Converts lessons between JSON and the structs, in both directions. Lesson::fromJson cleans the
 * whole tree first, then reads the plan, the screens through LessonScreen::fromJson, and the quiz
 * questions that can be asked. Writing goes through toOrderedJson, which fixes the key order;
 * toJson converts that result, so both forms come from one list of keys.
 */
#include "lesson.h"

#include "exercise.h"
#include "text/text_clean.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

LessonScreen LessonScreen::fromJson(const QJsonObject &json)
{
    using RecordJson::newerOrOlder, RecordJson::plainText;
    LessonScreen s;
    s.title = plainText(json.value(u"title"_s));
    // The member's own default is the fallback, so a screen without a "type" stays "concept".
    s.type = plainText(json.value(u"type"_s), s.type);
    s.narration = plainText(json.value(u"narration"_s));
    s.speak = plainText(json.value(u"speak"_s));
    // Any object is kept as it is; "data" of another kind costs the screen its content, not
    // the whole lesson its 6000-token build.
    const QJsonValue data = json.value(u"data"_s);
    s.data = data.isObject() ? data.toObject() : QJsonObject();
    s.imageQuery = plainText(newerOrOlder(json, u"image_query"_s, u"imageQuery"_s));
    s.imageKind = plainText(newerOrOlder(json, u"image_kind"_s, u"imageKind"_s), s.imageKind);
    s.imageCaption = plainText(newerOrOlder(json, u"image_caption"_s, u"imageCaption"_s));
    return s;
}

OrderedJsonObject LessonScreen::toOrderedJson() const
{
    OrderedJsonObject out;
    out.insert(u"title"_s, title)
        .insert(u"type"_s, type)
        .insert(u"narration"_s, narration)
        .insert(u"data"_s, data)
        .insert(u"image_query"_s, imageQuery);
    // "photo" can be left out because fromJson starts from that default; if the default changes,
    // this test must change with it, or stored screens would read back as another kind.
    if (imageKind != u"photo"_s)
        out.insert(u"image_kind"_s, imageKind);
    if (!imageCaption.isEmpty())
        out.insert(u"image_caption"_s, imageCaption);
    if (!speak.isEmpty())
        out.insert(u"speak"_s, speak);
    return out;
}

QJsonObject LessonScreen::toJson() const
{
    return toOrderedJson().toObject();
}

bool LessonScreen::wantsDiagram() const
{
    return imageKind == u"diagram"_s;
}

Lesson Lesson::fromJson(const QJsonObject &raw)
{
    // This covers the nested screens too: LessonScreen::fromJson does no cleaning itself, so a
    // caller that reads a single screen directly gets its texts uncleaned.
    const QJsonObject json = TextClean::withoutBidiControls(raw);
    Lesson l;
    l.title = RecordJson::plainText(json.value(u"title"_s));
    const QJsonObject plan = RecordJson::object(json.value(u"plan"_s), u"Lesson.plan"_s);
    // The title has to be read before this line, as it is the fallback for the centre.
    l.center = RecordJson::plainText(plan.value(u"center"_s), l.title);
    l.branches = RecordJson::objectList(plan.value(u"branches"_s), u"Lesson.plan.branches"_s);
    for (const QJsonObject &screen :
         RecordJson::objectList(json.value(u"screens"_s), u"Lesson.screens"_s))
        l.screens.append(LessonScreen::fromJson(screen));
    for (const QJsonObject &question :
         RecordJson::objectList(json.value(u"quiz"_s), u"Lesson.quiz"_s)) {
        // A question the runner cannot ask would hold the quiz, and the block, up for good.
        if (QuizQuestion::askable(question))
            l.quiz.append(question);
    }
    return l;
}

OrderedJsonObject Lesson::toOrderedJson() const
{
    // Branches and quiz questions are held as raw objects, so keys unknown to this code survive a
    // round trip; a screen keeps only the keys that LessonScreen reads.
    QJsonArray branchList;
    for (const QJsonObject &branch : branches)
        branchList.append(branch);
    OrderedJsonObject plan;
    plan.insert(u"center"_s, center).insert(u"branches"_s, branchList);
    OrderedJsonArray screenList;
    for (const LessonScreen &screen : screens)
        screenList.append(screen.toOrderedJson());
    QJsonArray quizList;
    for (const QJsonObject &question : quiz)
        quizList.append(question);
    OrderedJsonObject out;
    out.insert(u"title"_s, title)
        .insert(u"plan"_s, plan)
        .insert(u"screens"_s, screenList)
        .insert(u"quiz"_s, quizList);
    return out;
}

QJsonObject Lesson::toJson() const
{
    return toOrderedJson().toObject();
}
