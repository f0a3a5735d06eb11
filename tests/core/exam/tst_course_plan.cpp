/*
 * Checks the parts of course building that turn plain data into other plain data: mind map rows
 * from a project, the learner description for the prompt, and areas and nodes from the planner's
 * JSON. Projects are built from short marks by projectOf, and the resulting rows are folded into
 * one line of text by layout, so that a whole map can be compared as a single string. The
 * table-driven slots take their rows from the _data slot beside them.
 */
#include "ai/course_answers.h"
#include "ai/course_prompts.h"
#include "models/mindmap_rows.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Makes the type known to QMetaType, through which the install column of learnerContext_data is
// stored and fetched.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// "d" for done, "-" for not done; the group of each node after a colon ("d:Licht").
Project projectOf(const QStringList &nodes)
{
    // The id counts from 0 and the title from 1, both taken from the list size before the append:
    // the first node gets idFor(0) and "B1". section(':', 1) is empty for a mark without a colon,
    // which means no group.
    Project p;
    p.title = u"Fotografie"_s;
    for (const QString &mark : nodes) {
        ProjectNode n;
        n.id = ProjectNode::idFor(int(p.nodes.size()));
        n.title = u"B"_s + QString::number(p.nodes.size() + 1);
        n.done = mark.startsWith(u'd');
        n.group = mark.section(u':', 1);
        p.nodes.append(n);
    }
    return p;
}

// One letter per row: C centre, G group (with "label done/total"), | connector, and for nodes
// their number followed by ✓ done, ▶ current, 🔒 locked or · open.
QString layout(const QList<MindmapRow> &rows)
{
    // Node titles do not appear in the result, only positions. Example: "3▶>o" is the third node,
    // current, indented and openable.
    QStringList out;
    for (const MindmapRow &r : rows) {
        switch (r.kind) {
        case MindmapRowKind::center:
            out.append(u"C "_s + r.label);
            break;
        case MindmapRowKind::group:
            out.append(u"G %1 %2/%3"_s.arg(r.label).arg(r.done).arg(r.total));
            break;
        case MindmapRowKind::connector:
            out.append(u"|"_s);
            break;
        case MindmapRowKind::node:
            // The order of the conditions is a ranking: done hides current, and current hides
            // locked. node is dereferenced in this case alone, as the other kinds stand for no
            // node.
            out.append(QString::number(r.index + 1) +
                       (r.node->done  ? u"✓"_s
                        : r.isCurrent ? u"▶"_s
                        : r.isLocked  ? u"🔒"_s
                                      : u"·"_s) +
                       (r.indented ? u">"_s : QString()) + (r.canOpen() ? u"o"_s : QString()));
            break;
        }
    }
    return out.join(u' ');
}

} // namespace

// The pure parts of building a course: the mind map rows, the learner context, and how the
// planner's answers and the blocks become areas and nodes.
class TestCoursePlan : public QObject
{
    Q_OBJECT

private slots:
    void buildRows_data()
    {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("center");
        QTest::addColumn<QString>("rows");

        // An empty planCenter falls back to the project title. The first node not done is the
        // current one; those after it are locked and lack the "o".
        QTest::newRow("no folders: a connector before every node")
            << QStringList{u"d"_s, u"-"_s, u"-"_s} << QString()
            << u"C Fotografie | 1✓o | 2▶o | 3🔒"_s;
        // Licht holds nodes 1 and 3, one of them done, so both of its headers say 1/2 although a
        // single node follows each.
        QTest::newRow("alternating folders: a header at every change, whole-folder counts")
            << QStringList{u"d:Licht"_s, u"d:Farbe"_s, u"-:Licht"_s, u"-:Farbe"_s}
            << u"Sehen lernen"_s
            << u"C Sehen lernen G Licht 1/2 1✓>o G Farbe 1/2 2✓>o G Licht 1/2 3▶>o "
               u"G Farbe 1/2 4🔒>"_s;
        QTest::newRow("five nodes, two done")
            << QStringList{u"d:A"_s, u"d:A"_s, u"-:A"_s, u"-:B"_s, u"-:B"_s} << QString()
            << u"C Fotografie G A 2/3 1✓>o 2✓>o 3▶>o G B 0/2 4🔒> 5🔒>"_s;
        // Node 1 has no group, yet once any node has one it needs a header too. Its label is
        // empty, hence the two spaces after G.
        QTest::newRow("one node in a folder makes every node indented")
            << QStringList{u"-"_s, u"-:X"_s} << QString()
            << u"C Fotografie G  0/1 1▶>o G X 0/1 2🔒>"_s;
        QTest::newRow("all done: nothing locked, all open")
            << QStringList{u"d"_s, u"d"_s} << QString() << u"C Fotografie | 1✓o | 2✓o"_s;
        QTest::newRow("no nodes") << QStringList() << u"Mitte"_s << u"C Mitte"_s;
    }

    void buildRows()
    {
        QFETCH(QStringList, nodes);
        QFETCH(QString, center);
        QFETCH(QString, rows);
        Project project = projectOf(nodes);
        project.planCenter = center;
        // The :: is needed because this slot has the same name and would hide the free function.
        QCOMPARE(layout(::buildRows(project)), rows);
    }

    void learnerContext_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<bool>>("installed");
        QTest::addColumn<QString>("experience");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("context");

        // Detail and photo text are trimmed. The detail gets a full stop added, while the photo
        // text brings its own and must not end up with two.
        QTest::newRow("program installed, some experience with detail and photo")
            << u"program"_s << std::optional<bool>(true) << u"etwas"_s << u"  Ebenen  "_s
            << u" Ein Screenshot. "_s
            << u"Der Nutzer hat Blender bereits installiert/geöffnet. Vorerfahrung des Nutzers: "
               u"etwas Vorerfahrung. Er kennt sich schon aus mit: Ebenen. Der Nutzer hat ein "
               u"Bild mitgeschickt; darauf ist zu sehen: Ein Screenshot."_s;
        // false and unset differ: false asks the planner for a setup block, unset adds no sentence
        // at all.
        QTest::newRow("coding not installed, a lot")
            << u"coding"_s << std::optional<bool>(false) << u"viel"_s << QString() << QString()
            << u"Der Nutzer hat Blender NOCH NICHT installiert – plane einen "
               u"Installations-/Setup-Block ein. Vorerfahrung des Nutzers: viel Vorerfahrung."_s;
        QTest::newRow("unanswered install question says nothing")
            << u"program"_s << std::optional<bool>() << u"keine"_s << QString() << QString()
            << u"Vorerfahrung des Nutzers: keine Vorerfahrung."_s;
        // The install flag is set here but must be ignored for this kind, and the detail is
        // dropped because "keine" contradicts it.
        QTest::newRow("no experience drops the typed detail; no install question for topics")
            << u"general"_s << std::optional<bool>(true) << u"keine"_s << u"Ebenen"_s << QString()
            << u"Vorerfahrung des Nutzers: keine Vorerfahrung."_s;
    }

    void learnerContext()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<bool>, installed);
        QFETCH(QString, experience);
        QFETCH(QString, detail);
        QFETCH(QString, photo);
        QFETCH(QString, context);
        QCOMPARE(
            CoursePrompts::learnerContext(kind, u"Blender"_s, installed, experience, detail, photo),
            context);
    }

    void topicPlan_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("summary"); // kind|title|center|subject|areas

        // Centre and subject fall back to the text passed to read(), not to the title "UE5" found
        // in the answer.
        QTest::newRow("no kind, no areas: a program without areas")
            << QByteArray("{\"title\":\"UE5\"}") << u"program|UE5|ue5 lernen|ue5 lernen|"_s;
        // The empty title and the 7 are dropped. Ethik has the string "true" instead of the
        // boolean, so it gets no star, the mark for ownCourse.
        QTest::newRow("areas without titles are dropped, flags read strictly")
            << QByteArray("{\"kind\":\"general\",\"subject\":\"  Medizin \",\"center\":\"Körper\","
                          "\"areas\":[{\"title\":\"\"},{\"title\":\"Anatomie\",\"own_course\":"
                          "true},{\"title\":\"Ethik\",\"own_course\":\"true\"},7]}")
            << u"general|ue5 lernen|Körper|Medizin|Anatomie*,Ethik"_s;
        // The object holds a usable title but is still not read as a single area.
        QTest::newRow("areas that are no list give none")
            << QByteArray("{\"kind\":\"coding\",\"areas\":{\"title\":\"A\"}}")
            << u"coding|ue5 lernen|ue5 lernen|ue5 lernen|"_s;
    }

    void topicPlan()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, summary);
        const CourseAnswers::TopicPlan p =
            CourseAnswers::TopicPlan::read(QJsonDocument::fromJson(plan).object(), u"ue5 lernen"_s);
        QStringList areas;
        for (const PendingArea &a : p.areas)
            areas.append(a.title + (a.ownCourse ? u"*"_s : QString()));
        // Without areas the last part is empty, so such a summary ends in "|".
        QCOMPARE(QStringList({p.kind, p.title, p.center, p.subject, areas.join(u',')}).join(u'|'),
                 summary);
    }

    void blockNodesContinueTheNumbering()
    {
        // Twelve nodes occupy n0 to n11. The block with the empty title is skipped without using
        // up a number, so the other two become n12 and n13.
        QList<ProjectNode> nodes = projectOf(QStringList(12, u"-"_s)).nodes;
        const QList<QJsonObject> blocks{{{u"title"_s, u"Shader"_s}, {u"goal"_s, u"g"_s}},
                                        {{u"title"_s, u""_s}},
                                        {{u"title"_s, 5}, {u"group"_s, u"Eigenes"_s}}};
        // Comparing the count first protects the at(12) and at(13) calls below, since a failed
        // QCOMPARE leaves the slot.
        QCOMPARE(CourseAnswers::appendBlockNodes(nodes, blocks, u"Bereich"_s), 2);
        QCOMPARE(nodes.at(12).id, u"n12"_s);
        QCOMPARE(nodes.at(12).group, u"Bereich"_s);
        QCOMPARE(nodes.at(13).id, u"n13"_s);
        QCOMPARE(nodes.at(13).title, u"5"_s);
        // A group named in the block wins over the one passed in, which serves as the fallback.
        QCOMPARE(nodes.at(13).group, u"Eigenes"_s);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCoursePlan)
#include "tst_course_plan.moc"
