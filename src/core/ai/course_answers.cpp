/*
 * Turns the AI's JSON answers into course structures. Block lists pass from `blocks` through
 * `withGroup` to `appendBlockNodes`, which reads back the group stamped on them. A malformed block
 * or milestone list throws, since no course can be built from it, whereas an intent, an examiner's
 * verdict or a picture's description falls back to something usable.
 */
#include "course_answers.h"

#include "json_repair.h"
#include "models/column_map.h"
#include "models/record_json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace CourseAnswers {

QList<QJsonObject> blocks(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw DataFormatError(u"The block list answer is not a JSON object"_s);
    return RecordJson::objectList(answer.toObject().value(u"blocks"_s), u"blocks"_s);
}

QList<QJsonObject> missing(const QJsonValue &answer)
{
    // An answer that is no object reads as an empty one here, so it does not count as complete and
    // goes on to the list check.
    const QJsonObject o = answer.toObject();
    if (RecordJson::isTrue(o.value(u"complete"_s)))
        return {};
    try {
        return RecordJson::objectList(o.value(u"missing"_s), u"missing"_s);
    } catch (const DataFormatError &) {
        // The examiner only adds to a list; a malformed verdict adds nothing.
        return {};
    }
}

QStringList titles(const QList<QJsonObject> &blocks)
{
    QStringList out;
    for (const QJsonObject &block : blocks) {
        const QString title = RecordJson::text(block.value(u"title"_s));
        if (!title.isEmpty())
            out.append(title);
    }
    return out;
}

QList<QJsonObject> withGroup(QList<QJsonObject> blocks, const QString &group)
{
    // The list is taken by value, so the caller's blocks stay as they were; a group already
    // present is overwritten.
    for (QJsonObject &block : blocks)
        block.insert(u"group"_s, group);
    return blocks;
}

int appendBlockNodes(QList<ProjectNode> &nodes, const QList<QJsonObject> &blocks,
                     const QString &fallbackGroup)
{
    int added = 0;
    for (const QJsonObject &block : blocks) {
        ProjectNode node;
        node.title = RecordJson::text(block.value(u"title"_s));
        if (node.title.isEmpty())
            continue;
        // The id comes from the list's length at this moment, so ids continue after existing nodes
        // and a skipped block leaves no gap. With 3 nodes present, blocks "A", "" and "B" get
        // `idFor(3)` and `idFor(4)`, and 2 is returned.
        node.id = ProjectNode::idFor(int(nodes.size()));
        node.goal = RecordJson::text(block.value(u"goal"_s));
        const QString group = RecordJson::text(block.value(u"group"_s));
        node.group = group.isEmpty() ? fallbackGroup : group;
        nodes.append(node);
        ++added;
    }
    return added;
}

TopicPlan TopicPlan::read(const QJsonObject &plan, const QString &topic)
{
    using RecordJson::text;
    TopicPlan p;
    p.kind = text(plan.value(u"kind"_s), u"program"_s);
    p.title = text(plan.value(u"title"_s), topic);
    p.center = text(plan.value(u"center"_s), topic);
    // Trimmed before the test, so a subject of mere spaces also gives way to `topic`.
    const QString subject = text(plan.value(u"subject"_s)).trimmed();
    p.subject = subject.isEmpty() ? topic : subject;
    for (const QJsonValue &value : plan.value(u"areas"_s).toArray()) {
        const PendingArea area = PendingArea::fromJson(value.toObject());
        if (!area.title.isEmpty())
            p.areas.append(area);
    }
    return p;
}

Intent Intent::read(const QJsonValue &answer)
{
    Intent intent;
    if (!answer.isObject())
        return intent;
    const QJsonObject o = answer.toObject();
    // Case and outer spaces do not matter: " Build " counts as "build". A mode other than the two
    // below leaves the default of `Intent` in place.
    const QString mode = RecordJson::text(o.value(u"mode"_s), u"learn"_s).trimmed().toLower();
    if (mode == u"practice"_s || mode == u"build"_s)
        intent.mode = mode;
    intent.subject = RecordJson::text(o.value(u"subject"_s)).trimmed();
    intent.reason = RecordJson::text(o.value(u"reason"_s)).trimmed();
    return intent;
}

ImageReading ImageReading::read(const QString &answer)
{
    ImageReading reading;
    try {
        const QJsonValue value = extractJson(answer);
        // Valid JSON that is no object, such as a list, falls through as well, and the whole
        // answer becomes the context with the topic left unset.
        if (value.isObject()) {
            reading.topic = RecordJson::text(value.toObject().value(u"topic"_s)).trimmed();
            reading.context = RecordJson::text(value.toObject().value(u"context"_s)).trimmed();
            return reading;
        }
    } catch (const JsonFormatError &) {
        // Prose instead of JSON still describes the picture; it becomes the context below.
    }
    reading.context = answer.trimmed();
    return reading;
}

BuildBlueprint BuildBlueprint::read(const QJsonObject &answer, const QString &idea,
                                    const QString &programName)
{
    using RecordJson::text;
    BuildBlueprint b;
    // The list may come under either key; "blocks" counts only when "milestones" is absent, so a
    // malformed "milestones" is not covered up by it.
    const QJsonValue list = RecordJson::isAbsent(answer.value(u"milestones"_s))
                                ? answer.value(u"blocks"_s)
                                : answer.value(u"milestones"_s);
    for (const QJsonObject &milestone : RecordJson::objectList(list, u"milestones"_s)) {
        ProjectNode node;
        node.title = text(milestone.value(u"title"_s));
        if (node.title.isEmpty())
            continue;
        // Counts the nodes kept so far, so milestones without a title use up no id.
        node.id = ProjectNode::idFor(int(b.nodes.size()));
        node.goal = text(milestone.value(u"goal"_s));
        node.group = text(milestone.value(u"group"_s));
        node.check = text(RecordJson::newerOrOlder(milestone, u"check"_s, u"done_when"_s));
        b.nodes.append(node);
    }
    const QString program = text(answer.value(u"program"_s)).trimmed();
    // The answer's program wins over the caller's `programName`, and `idea` is the last resort for
    // the topic. With a blank "program" and `programName` "X" the topic is "X"; with both empty it
    // is the idea.
    const QString tool = program.isEmpty() ? programName : program;
    const QString title = text(answer.value(u"title"_s)).trimmed();
    b.title = title.isEmpty() ? idea : title;
    b.center = text(answer.value(u"center"_s), idea);
    b.topic = tool.isEmpty() ? idea : tool;
    return b;
}

} // namespace CourseAnswers
