/*
 * Looks up one block of one project in the course store and derives the learner's task from it. A
 * change of the store or of either id runs find, which sets the project and node pointers and
 * emits nodeChanged; the getters compute their answers from those two. route picks the task from
 * the block's words and the project's kind, and pageFor turns it into a page URL. markDone
 * completes the block through the store and ends in finished or failed.
 */
#include "node_task_controller.h"

#include "follow.h"
#include "routes.h"

#include <QHash>

using namespace Qt::StringLiterals;

NodeTaskController::NodeTaskController(QObject *parent) : PageController(parent) {}

void NodeTaskController::setCourses(CourseStore *courses)
{
    if (!follow(m_courses, courses, this, &NodeTaskController::find, &CourseStore::projectsChanged))
        return;
    find();
    emit coursesChanged();
}

void NodeTaskController::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    m_projectId = id;
    find();
}

void NodeTaskController::setNodeId(const QString &id)
{
    if (m_nodeId == id)
        return;
    m_nodeId = id;
    find();
}

void NodeTaskController::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    emit nodeChanged();
}

void NodeTaskController::find()
{
    // m_node is a raw pointer into the project's node list: m_project keeps that list alive, but a
    // change to the list can move its entries, so projectsChanged leads here again. Both start as
    // null, so a failed search leaves found false.
    m_project = nullptr;
    m_node = nullptr;
    if (m_courses) {
        for (const auto &project : m_courses->projects()) {
            if (project->id != m_projectId || m_projectId.isEmpty())
                continue;
            m_project = project;
            for (const ProjectNode &node : std::as_const(project->nodes)) {
                if (node.id == m_nodeId)
                    m_node = &node;
            }
        }
    }
    emit nodeChanged();
}

QString NodeTaskController::route() const
{
    if (!m_node)
        return {};
    // Words win over the kind: a block with words gets the drill even in a "program" project, and
    // a "language" block comes to the word search only while it has none.
    if (!m_node->words.isEmpty())
        return u"vocabDrill"_s;
    const QString kind = m_project->kind;
    if (kind == u"language"_s)
        return u"vocabLoader"_s;
    // An unknown or empty kind ends here too and gets a lesson.
    if (kind != u"program"_s && kind != u"coding"_s && kind != u"build"_s)
        return u"lesson"_s;
    return u"screen"_s;
}

QString NodeTaskController::pageFor(const QString &route)
{
    // The page of each task; a task whose page is not built yet shows the block.
    static const QHash<QString, Routes::Page> pages{{u"vocabDrill"_s, Routes::VocabDrillTask},
                                                    {u"vocabLoader"_s, Routes::VocabLoaderTask},
                                                    {u"lesson"_s, Routes::LessonTask},
                                                    {u"guide"_s, Routes::LiveGuidePage},
                                                    {u"screen"_s, Routes::ProgramTask}};
    const auto page = pages.constFind(route);
    // A route that is not in the table, such as the empty one of a block that was not found, gives
    // an empty page.
    return page == pages.cend() ? QString() : Routes::url(*page);
}

QString NodeTaskController::topic() const
{
    if (!m_project)
        return {};
    return m_project->topic.isEmpty() ? m_project->title : m_project->topic;
}

QStringList NodeTaskController::learned() const
{
    QStringList titles;
    if (!m_project)
        return titles;
    for (const ProjectNode &node : std::as_const(m_project->nodes)) {
        if (node.done && node.id != m_nodeId)
            titles.append(node.title);
    }
    return titles;
}

QString NodeTaskController::guideGoal() const
{
    if (!m_node)
        return {};
    QString text = m_node->title;
    if (!m_node->goal.isEmpty())
        text += u" – "_s + m_node->goal;
    if (isBuild() && !m_node->check.isEmpty())
        text += u"\n"_s + t(u"doneWhenLabel"_s) + u" "_s + m_node->check;
    return text;
}

void NodeTaskController::markDone()
{
    markDoneAsync();
}

QCoro::Task<void> NodeTaskController::markDoneAsync()
{
    if (!m_node || !m_courses || m_marking)
        co_return;
    // Set before the wait, so a second call while the store is still working returns at once.
    m_marking = true;
    const QPointer<NodeTaskController> self(this);
    const QString failure = t(u"somethingFailed"_s);
    // The ids and the project may change during the wait, so the call works on its own copies. The
    // page may even be gone by then, which is why self is checked before any member is touched.
    const std::shared_ptr<Project> project = m_project;
    const QString nodeId = m_nodeId;
    QString message;
    try {
        co_await m_courses->completeNode(project, nodeId);
    } catch (...) {
        // The block stays done in memory; the next save of the course writes it.
        message = failure;
    }
    if (!self)
        co_return;
    m_marking = false;
    if (message.isEmpty())
        emit finished();
    else
        emit failed(message);
}
