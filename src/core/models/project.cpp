/*
 * Reads and writes courses and works out their progress. Project::fromItem takes a stored record,
 * reads the course from its "data" object and builds nodes, vocabulary, exam and pending areas
 * through the fromJson of each type. toOrderedData is the way back; it leaves out the id, which
 * fromItem takes from the record around the data. Progress is not stored as a number: counts,
 * completion and the next node are worked out from the nodes' done flags at each call.
 */
#include "project.h"

#include "text/text_clean.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// VocabEntry::fromJson does no cleaning of its own; both callers pass values from JSON already
// stripped of bidi controls, and a new caller has to do the same.
QList<VocabEntry> vocabList(const QJsonValue &value, const QString &where)
{
    QList<VocabEntry> out;
    for (const QJsonObject &entry : RecordJson::objectList(value, where))
        out.append(VocabEntry::fromJson(entry));
    return out;
}

OrderedJsonArray vocabArray(const QList<VocabEntry> &entries)
{
    OrderedJsonArray out;
    for (const VocabEntry &entry : entries)
        out.append(entry.toOrderedJson());
    return out;
}

} // namespace

VocabEntry VocabEntry::fromJson(const QJsonObject &json)
{
    using RecordJson::newerOrOlder, RecordJson::plainText;
    VocabEntry v;
    v.term = plainText(json.value(u"term"_s));
    // The second key is only read, never written: an entry stored with "meaning" is written back
    // with "translation". The same goes for the other key pairs here.
    v.translation = plainText(newerOrOlder(json, u"translation"_s, u"meaning"_s));
    v.example = plainText(json.value(u"example"_s));
    v.pronunciation = plainText(newerOrOlder(json, u"pronunciation"_s, u"reading"_s));
    v.exampleTranslation =
        plainText(newerOrOlder(json, u"example_translation"_s, u"exampleTranslation"_s));
    v.imageQuery = plainText(newerOrOlder(json, u"image_query"_s, u"imageQuery"_s));
    return v;
}

OrderedJsonObject VocabEntry::toOrderedJson() const
{
    OrderedJsonObject out;
    out.insert(u"term"_s, term).insert(u"translation"_s, translation).insert(u"example"_s, example);
    // These three are dropped when empty and read back as empty texts, so nothing is lost; the
    // keys above are written even when empty.
    if (!pronunciation.isEmpty())
        out.insert(u"pronunciation"_s, pronunciation);
    if (!exampleTranslation.isEmpty())
        out.insert(u"example_translation"_s, exampleTranslation);
    if (!imageQuery.isEmpty())
        out.insert(u"image_query"_s, imageQuery);
    return out;
}

QJsonObject VocabEntry::toJson() const
{
    return toOrderedJson().toObject();
}

bool VocabEntry::hasImage() const
{
    // A search term of spaces alone counts as no image, although toOrderedJson still writes it,
    // because that tests the untrimmed text.
    return !imageQuery.trimmed().isEmpty();
}

QString ProjectNode::idFor(int number)
{
    // For example, 3 becomes "n3".
    return u"n"_s + QString::number(number);
}

ProjectNode ProjectNode::fromJson(const QJsonObject &raw)
{
    // Within fromItem the record has been cleaned already; doing it here as well covers a node
    // that is read on its own.
    const QJsonObject json = TextClean::withoutBidiControls(raw);
    using RecordJson::plainText, RecordJson::truncatedInt;
    ProjectNode n;
    n.title = plainText(json.value(u"title"_s));
    // The title must be read first, as it stands in for a missing id. Two nodes without ids but
    // with the same title therefore share one id.
    n.id = plainText(json.value(u"id"_s), n.title);
    n.goal = plainText(json.value(u"goal"_s));
    n.group = plainText(json.value(u"group"_s));
    n.words = vocabList(json.value(u"words"_s), u"ProjectNode.words"_s);
    n.done = RecordJson::isTrue(json.value(u"done"_s));
    n.day = truncatedInt(json.value(u"day"_s), 0, u"ProjectNode.day"_s);
    n.type = plainText(json.value(u"type"_s), n.type);
    n.minutes = truncatedInt(json.value(u"minutes"_s), 0, u"ProjectNode.minutes"_s);
    n.check = plainText(RecordJson::newerOrOlder(json, u"check"_s, u"done_when"_s));
    return n;
}

OrderedJsonObject ProjectNode::toOrderedJson() const
{
    OrderedJsonObject out;
    out.insert(u"id"_s, id)
        .insert(u"title"_s, title)
        .insert(u"goal"_s, goal)
        .insert(u"group"_s, group)
        .insert(u"done"_s, done);
    // 0 stands for no day, the same value fromJson falls back to, so leaving the key out changes
    // nothing on reading. "minutes" below follows the same rule.
    if (day > 0)
        out.insert(u"day"_s, day);
    if (type != u"lesson"_s)
        out.insert(u"type"_s, type);
    if (minutes > 0)
        out.insert(u"minutes"_s, minutes);
    if (!check.isEmpty())
        out.insert(u"check"_s, check);
    out.insert(u"words"_s, vocabArray(words));
    return out;
}

QJsonObject ProjectNode::toJson() const
{
    return toOrderedJson().toObject();
}

bool ProjectNode::isTest() const
{
    // A final test is a test too, so code that treats the two differently has to ask isFinalTest
    // first.
    return type == u"test"_s || type == u"final_test"_s;
}

bool ProjectNode::isFinalTest() const
{
    return type == u"final_test"_s;
}

PendingArea PendingArea::fromJson(const QJsonObject &raw)
{
    const QJsonObject json = TextClean::withoutBidiControls(raw);
    PendingArea a;
    a.title = RecordJson::plainText(json.value(u"title"_s));
    a.description = RecordJson::plainText(json.value(u"description"_s));
    a.ownCourse = RecordJson::isTrue(json.value(u"own_course"_s));
    a.ownCourseReason = RecordJson::plainText(json.value(u"own_course_reason"_s));
    return a;
}

OrderedJsonObject PendingArea::toOrderedJson() const
{
    OrderedJsonObject out;
    out.insert(u"title"_s, title);
    if (!description.isEmpty())
        out.insert(u"description"_s, description);
    if (ownCourse)
        out.insert(u"own_course"_s, true);
    if (!ownCourseReason.isEmpty())
        out.insert(u"own_course_reason"_s, ownCourseReason);
    return out;
}

QJsonObject PendingArea::toJson() const
{
    return toOrderedJson().toObject();
}

QString Project::timeText(const QDateTime &when)
{
    // The text has milliseconds but no zone offset, so the same instant gives different texts on
    // machines in different time zones.
    return when.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

Project Project::fresh(const Fresh &parts, const QDateTime &now)
{
    // The id and the vocabulary are not set here and keep their defaults. Both times come from the
    // same `now`, so a new project starts with equal times.
    Project p;
    p.kind = parts.kind;
    p.nodes = parts.nodes;
    p.planCenter = parts.planCenter;
    p.title = parts.title;
    p.topic = parts.topic;
    p.buildDepth = parts.buildDepth;
    p.exam = parts.exam;
    p.pendingAreas = parts.pendingAreas;
    p.setupContext = parts.setupContext;
    p.createdAt = p.updatedAt = timeText(now);
    return p;
}

Project Project::fromItem(const QJsonObject &raw, const QDateTime &now)
{
    const QJsonObject record = TextClean::withoutBidiControls(raw);
    using RecordJson::plainText;
    const QJsonObject data = RecordJson::object(record.value(u"data"_s), u"Project.data"_s);
    Project p;
    p.id = plainText(record.value(u"id"_s));
    p.title = plainText(data.value(u"title"_s));
    p.topic = plainText(data.value(u"topic"_s));
    p.kind = plainText(data.value(u"kind"_s), p.kind);
    // This relies on the title being read above: a course without a centre text uses its title.
    p.planCenter = plainText(data.value(u"plan_center"_s), p.title);
    for (const QJsonObject &node :
         RecordJson::objectList(data.value(u"nodes"_s), u"Project.nodes"_s))
        p.nodes.append(ProjectNode::fromJson(node));
    p.vocab = vocabList(data.value(u"vocab"_s), u"Project.vocab"_s);
    // An exam that is not an object leaves the optional empty instead of failing the load, whereas
    // "nodes" or "vocab" of a wrong kind throw from objectList.
    if (const QJsonValue exam = data.value(u"exam"_s); exam.isObject())
        p.exam = ExamInfo::fromJson(exam.toObject());
    const QString nowText = timeText(now);
    // The creation time is looked for in the data, then in the record around it, and last set to
    // now. The update time below skips the record.
    p.createdAt =
        plainText(data.value(u"created_at"_s), plainText(record.value(u"created_at"_s), nowText));
    p.updatedAt = plainText(data.value(u"updated_at"_s), nowText);
    for (const QJsonObject &area :
         RecordJson::objectList(data.value(u"pending_areas"_s), u"Project.pending_areas"_s))
        p.pendingAreas.append(PendingArea::fromJson(area));
    p.buildDepth = plainText(data.value(u"build_depth"_s), p.buildDepth);
    p.setupContext = plainText(data.value(u"setup_context"_s));
    return p;
}

OrderedJsonObject Project::toOrderedData() const
{
    OrderedJsonArray nodeList;
    for (const ProjectNode &node : nodes)
        nodeList.append(node.toOrderedJson());
    OrderedJsonObject out;
    out.insert(u"title"_s, title)
        .insert(u"topic"_s, topic)
        .insert(u"kind"_s, kind)
        .insert(u"plan_center"_s, planCenter)
        .insert(u"nodes"_s, nodeList)
        .insert(u"vocab"_s, vocabArray(vocab));
    if (exam)
        out.insert(u"exam"_s, exam->toOrderedJson());
    if (!pendingAreas.isEmpty()) {
        OrderedJsonArray areas;
        for (const PendingArea &area : pendingAreas)
            areas.append(area.toOrderedJson());
        out.insert(u"pending_areas"_s, areas);
    }
    // Leaving this value out relies on fromItem falling back to the member's default, so this text
    // and that default must stay the same.
    if (buildDepth != u"komplett"_s)
        out.insert(u"build_depth"_s, buildDepth);
    if (!setupContext.isEmpty())
        out.insert(u"setup_context"_s, setupContext);
    out.insert(u"created_at"_s, createdAt).insert(u"updated_at"_s, updatedAt);
    return out;
}

QJsonObject Project::toData() const
{
    return toOrderedData().toObject();
}

int Project::doneCount() const
{
    return int(std::count_if(nodes.begin(), nodes.end(), [](const auto &n) { return n.done; }));
}

double Project::progress() const
{
    // Without this test an empty project would divide 0 by 0. It counts as not started, and
    // isComplete likewise returns false for it.
    if (nodes.isEmpty())
        return 0.0;
    return double(doneCount()) / double(nodes.size());
}

bool Project::isComplete() const
{
    return !nodes.isEmpty() && doneCount() == nodes.size();
}

int Project::nextIndex() const
{
    // This finds the first open node, not the one after the last finished: done, open, done gives
    // 1. An empty project also gives -1, so -1 alone does not prove completion.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].done)
            return int(i);
    }
    return -1;
}

QStringList Project::learnedTitles() const
{
    QStringList out;
    for (const ProjectNode &n : nodes) {
        // Trimming serves only the blank test; the title is added as stored, and equal titles are
        // all kept.
        if (n.done && !n.isTest() && !n.title.trimmed().isEmpty())
            out.append(n.title);
    }
    return out;
}

QList<int> Project::examDays() const
{
    QList<int> days;
    for (const ProjectNode &n : nodes) {
        // Nodes on days 3, 1, 3 and 0 give 1, 3: 0 means no day, repeats are dropped, and the sort
        // below is needed because nodes may be in another order.
        if (n.day > 0 && !days.contains(n.day))
            days.append(n.day);
    }
    std::sort(days.begin(), days.end());
    return days;
}

QList<ProjectNode> Project::nodesOfDay(int day) const
{
    QList<ProjectNode> out;
    for (const ProjectNode &n : nodes) {
        // Unlike examDays, this does not leave out 0: asking for day 0 returns the nodes without a
        // day.
        if (n.day == day)
            out.append(n);
    }
    return out;
}

bool Project::isLanguage() const
{
    return kind == u"language"_s;
}

bool Project::isBuild() const
{
    return kind == u"build"_s;
}

bool Project::isExam() const
{
    return kind == u"exam"_s;
}
