/*
 * Turns lesson JSON into the values a page draws, for a single screen and for the branches of the
 * plan. The data may lack fields or hold other types than expected, so values pass through textOf
 * and textList, which return empty instead of failing. A screen's type decides which fields are
 * filled; toMap then hands over the same set of keys whatever the type.
 */
#include "screen_display.h"

#include <QJsonArray>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// A plain value as text; lists and objects are no text to show.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

// The entries of a list of texts; anything else (no list, or an entry that is not a text) is
// left out as a whole rather than shown half.
QStringList textList(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &entry : value.toArray()) {
        // One entry of another type empties the result: ["a", 3] gives nothing, not "a".
        if (!entry.isString())
            return {};
        out.append(entry.toString());
    }
    return out;
}

} // namespace

ScreenDisplay ScreenDisplay::of(const LessonScreen &screen)
{
    ScreenDisplay d;
    const QJsonObject &data = screen.data;
    if (screen.type == u"steps"_s) {
        d.kind = screen.type;
        d.items = textList(data.value(u"steps"_s));
    } else if (screen.type == u"bullets"_s) {
        d.kind = screen.type;
        d.items = textList(data.value(u"points"_s));
    } else if (screen.type == u"compare"_s) {
        d.kind = screen.type;
        d.leftTitle = textOf(data.value(u"left_title"_s));
        d.left = textList(data.value(u"left"_s));
        d.rightTitle = textOf(data.value(u"right_title"_s));
        d.right = textList(data.value(u"right"_s));
    } else if (screen.type == u"text"_s) {
        d.kind = screen.type;
        d.text = textOf(data.value(u"text"_s));
        // Blank quotes are skipped one by one, but an entry that is not a string drops them all,
        // through textList.
        for (const QString &quote : textList(data.value(u"quotes"_s))) {
            if (!quote.trimmed().isEmpty())
                d.quotes.append(quote);
        }
    } else {
        // Every other type lands here, so an unknown one still has something to show: a missing
        // emoji becomes a light bulb, and a blank term becomes the screen's title.
        d.emoji = textOf(data.value(u"emoji"_s)).trimmed();
        if (d.emoji.isEmpty())
            d.emoji = u"💡"_s;
        d.term = textOf(data.value(u"term"_s));
        if (d.term.trimmed().isEmpty())
            d.term = screen.title;
        d.definition = textOf(data.value(u"definition"_s));
    }
    // The image does not depend on the type. With a blank query the diagram flag, height and
    // caption keep their defaults.
    d.imageQuery = screen.imageQuery.trimmed();
    if (!d.imageQuery.isEmpty()) {
        d.diagram = screen.wantsDiagram();
        d.imageHeight = d.diagram ? 320 : 260;
        d.caption = screen.imageCaption;
    }
    return d;
}

QVariantMap ScreenDisplay::toMap() const
{
    return {{u"kind"_s, kind},
            {u"items"_s, items},
            {u"leftTitle"_s, leftTitle},
            {u"left"_s, left},
            {u"rightTitle"_s, rightTitle},
            {u"right"_s, right},
            {u"text"_s, text},
            {u"quotes"_s, quotes},
            {u"emoji"_s, emoji},
            {u"term"_s, term},
            {u"definition"_s, definition},
            {u"imageQuery"_s, imageQuery},
            {u"imageHeight"_s, imageHeight},
            {u"diagram"_s, diagram},
            {u"caption"_s, caption}};
}

QVariantList planBranches(const Lesson &lesson)
{
    QVariantList out;
    for (const QJsonObject &branch : lesson.branches) {
        QStringList points;
        // Unlike textList, this drops single entries and accepts numbers: ["a", 3, " ", {}] gives
        // "a" and "3". A branch left without points still appears with its title.
        for (const QJsonValue &point : branch.value(u"points"_s).toArray()) {
            const QString text = textOf(point);
            if (!text.trimmed().isEmpty())
                points.append(text);
        }
        out.append(
            QVariantMap{{u"title"_s, textOf(branch.value(u"title"_s))}, {u"points"_s, points}});
    }
    return out;
}
