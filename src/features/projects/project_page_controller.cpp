/*
 * Turns one course into the rows of a mind map and a word list, and into the texts around them.
 * refresh finds the project by its id in the course store, rebuilds both row models and announces
 * the change; setting the store or the id leads to it, as do the store's signals. The text getters
 * read the project that refresh left in m_project, and the button for waiting areas also asks the
 * builder. openNode and openNext ask for a page with openPage, while buildNextArea waits for the
 * builder and then refreshes.
 */
#include "project_page_controller.h"

#include "follow.h"
#include "models/mindmap_rows.h"
#include "routes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString kindName(MindmapRowKind kind)
{
    switch (kind) {
    case MindmapRowKind::center:
        return u"center"_s;
    case MindmapRowKind::group:
        return u"group"_s;
    case MindmapRowKind::connector:
        return u"connector"_s;
    case MindmapRowKind::node:
        break;
    }
    return u"node"_s;
}

// What a map row is followed by: a block by its id, a connector or folder by the block it
// leads to or the folder's name, so a row keeps its delegate when the rows around it change.
QString keyOf(const QList<MindmapRow> &rows, qsizetype i)
{
    const MindmapRow &row = rows.at(i);
    switch (row.kind) {
    case MindmapRowKind::center:
        return u"center"_s;
    case MindmapRowKind::group:
        return u"group/"_s + row.label;
    case MindmapRowKind::connector:
        // The key is built from the key of the row below: a connector above the block "n7" becomes
        // "connector/node/n7". A connector in the last row has nothing below it and stays plain
        // "connector".
        return i + 1 < rows.size() ? u"connector/"_s + keyOf(rows, i + 1) : u"connector"_s;
    case MindmapRowKind::node:
        break;
    }
    // A block without an id is known by its position, such as "node#3", so its key changes when
    // blocks are put in before it. The "#" keeps it apart from a block whose id is "3".
    return row.node && !row.node->id.isEmpty() ? u"node/"_s + row.node->id
                                               : u"node#"_s + QString::number(row.index);
}

} // namespace

ProjectPageController::ProjectPageController(QObject *parent) : PageController(parent) {}

void ProjectPageController::setCourses(CourseStore *courses)
{
    if (!follow(m_courses, courses, this, &ProjectPageController::refresh,
                &CourseStore::projectsReset))
        return;
    // One loop can connect all three because the signals share a signature, with the project's id
    // as the argument that refreshIfMine compares.
    if (m_courses) {
        // Only this course's own changes redraw the map, not those of the others.
        for (const auto signal : {&CourseStore::projectAdded, &CourseStore::projectChanged,
                                  &CourseStore::projectRemoved})
            connect(m_courses, signal, this, &ProjectPageController::refreshIfMine);
    }
    refresh();
    emit coursesChanged();
}

void ProjectPageController::setBuilder(CourseBuilder *builder)
{
    // The builder only affects whether an area is being built, so its signal is passed on without
    // rebuilding the rows.
    if (follow(m_builder, builder, this, &ProjectPageController::pendingBuildingChanged,
               &CourseBuilder::pendingBuildChanged))
        emit builderChanged();
}

void ProjectPageController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &ProjectPageController::noticesChanged);
}

void ProjectPageController::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    m_projectId = id;
    refresh();
}

void ProjectPageController::refreshIfMine(const QString &id)
{
    if (!m_projectId.isEmpty() && id == m_projectId)
        refresh();
}

void ProjectPageController::refresh()
{
    std::shared_ptr<Project> project;
    if (m_courses) {
        // The search does not stop at a match, so of two projects with the same id the last one
        // counts. An empty id matches none.
        for (const auto &candidate : m_courses->projects()) {
            if (!m_projectId.isEmpty() && candidate->id == m_projectId)
                project = candidate;
        }
    }
    // Without a project the row lists below stay empty, so a course that was removed also clears
    // both models.
    m_project = project;
    QList<QVariantMap> rows;
    QList<QVariantMap> words;
    if (m_project) {
        const QString moreFolder = u"Weitere"_s;
        const QList<MindmapRow> mindmap = buildRows(*m_project);
        for (qsizetype i = 0; i < mindmap.size(); ++i) {
            const MindmapRow &row = mindmap.at(i);
            // Every row carries all the roles, with neutral values for those its kind does not
            // use. A folder closes only when all its blocks are done: 2/5 is open, 5/5 is closed,
            // and 0/0 counts as open. The badge counts from one, so index 0 shows "1".
            QVariantMap values{{u"key"_s, keyOf(mindmap, i)},
                               {u"kind"_s, kindName(row.kind)},
                               {u"label"_s, row.label},
                               {u"counts"_s, u"%1/%2"_s.arg(row.done).arg(row.total)},
                               {u"folderOpen"_s, !(row.total > 0 && row.done == row.total)},
                               {u"index"_s, row.index},
                               {u"badge"_s, QString::number(row.index + 1)},
                               {u"title"_s, QString()},
                               {u"goal"_s, QString()},
                               {u"vocabLabel"_s, QString()},
                               {u"done"_s, false},
                               {u"isCurrent"_s, row.isCurrent},
                               {u"isLocked"_s, row.isLocked},
                               {u"indented"_s, row.indented},
                               {u"canOpen"_s, row.kind == MindmapRowKind::node && row.canOpen()}};
            // Only the shown label is replaced; the key of a folder without a name stays "group/".
            if (row.kind == MindmapRowKind::group && row.label.isEmpty())
                values[u"label"_s] = moreFolder;
            if (row.node) {
                values[u"title"_s] = row.node->title;
                values[u"goal"_s] = row.node->goal;
                values[u"done"_s] = row.node->done;
                if (!row.node->words.isEmpty())
                    values[u"vocabLabel"_s] =
                        t(u"vocabCount"_s, {{u"n"_s, QString::number(row.node->words.size())}});
            }
            rows.append(values);
        }
        for (const VocabEntry &word : std::as_const(m_project->vocab))
            words.append({{u"term"_s, word.term},
                          {u"translation"_s, word.translation},
                          {u"example"_s, word.example}});
    }
    m_rows.setRows(rows);
    m_vocab.setRows(words);
    // Both signals are needed: the button text and the building state depend on the project too,
    // but their properties listen only to pendingBuildingChanged.
    emit projectChanged();
    emit pendingBuildingChanged();
}

bool ProjectPageController::showVocabButton() const
{
    // A language course shows the button even before it has its first word.
    return m_project && (!m_project->vocab.isEmpty() || m_project->isLanguage());
}

QString ProjectPageController::progressText() const
{
    if (!m_project)
        return {};
    return u"%1 / %2 %3"_s.arg(m_project->doneCount())
        .arg(m_project->nodes.size())
        .arg(t(isBuild() ? u"milestonesLabel"_s : u"blocksLabel"_s));
}

QString ProjectPageController::percentText() const
{
    // Rounds to the nearest whole number: a progress of 0.333 shows 33%, and 0.996 already shows
    // 100%.
    return u"%1%"_s.arg(std::lround(progress() * 100));
}

QString ProjectPageController::pendingTitle() const
{
    // A count above zero also means that m_project is set, so it can be used here without a check
    // of its own.
    return pendingCount() > 0 ? m_project->pendingAreas.first().title : QString();
}

QString ProjectPageController::pendingMoreText() const
{
    // The first area is named by its title, so this text counts only the others: with three
    // waiting it says 2, and with one it is empty.
    if (pendingCount() < 2)
        return {};
    return t(u"pendingAreaMore"_s, {{u"n"_s, QString::number(pendingCount() - 1)}});
}

QString ProjectPageController::pendingBodyText() const
{
    if (pendingCount() == 0)
        return {};
    return t(u"pendingAreaBody"_s, {{u"title"_s, pendingTitle()}});
}

bool ProjectPageController::pendingBuilding() const
{
    return m_project && m_builder && m_builder->isBuildingPending(m_project.get());
}

QString ProjectPageController::pendingButtonText() const
{
    if (pendingCount() == 0)
        return {};
    if (pendingBuilding())
        return t(u"pendingAreaBuilding"_s, {{u"title"_s, pendingTitle()}});
    return t(u"pendingAreaBuild"_s) + u" · "_s + pendingTitle();
}

QString ProjectPageController::bottomText() const
{
    if (!m_project)
        return {};
    if (complete())
        return t(isBuild() ? u"buildDone"_s : u"projectDone"_s);
    // At index 0 the first block is still the next one, so the text says start; from index 1 on it
    // says continue.
    const bool started = m_project->nextIndex() > 0;
    if (isBuild())
        return t(started ? u"continueBuilding"_s : u"startBuilding"_s);
    return t(started ? u"continueLearning"_s : u"startLearning"_s);
}

void ProjectPageController::openNode(int index)
{
    if (!m_project || index < 0 || index >= m_project->nodes.size())
        return;
    const int next = m_project->nextIndex();
    // If the next index is 2, block 2 opens, as does any block that is done, while an unfinished
    // block 3 stays shut. An index of -1 means there is no next block, and then every block opens.
    const bool open = m_project->nodes.at(index).done || next == -1 || index == next;
    if (!open)
        return;
    emit openPage(Routes::url(Routes::NodeTaskPage),
                  {{u"projectId"_s, m_project->id}, {u"nodeId"_s, m_project->nodes.at(index).id}});
}

void ProjectPageController::openNext()
{
    if (!hasNodes())
        return;
    const int next = m_project->nextIndex();
    openNode(next < 0 ? 0 : next);
}

void ProjectPageController::buildNextArea()
{
    buildNextAreaAsync();
}

QCoro::Task<void> ProjectPageController::buildNextAreaAsync()
{
    // The last check keeps a second press from starting another build while this project's area is
    // still being built.
    if (!m_project || !m_builder || pendingCount() == 0 || pendingBuilding())
        co_return;
    // The page can be closed while the builder works. The notices, the text and the project are
    // therefore held apart from it, so a failure is still told, and only the refresh needs the
    // page itself.
    const QPointer<ProjectPageController> self(this);
    const QPointer<Notices> notices = m_notices;
    const QString failed = t(u"pendingAreaFailed"_s);
    const std::shared_ptr<Project> project = m_project;
    const int added = co_await m_builder->buildNextPendingArea(project);
    // The builder's answer is taken as the number of blocks added, and zero is treated as a
    // failure. The refresh follows in either case.
    if (added == 0 && notices)
        notices->show(failed);
    if (self)
        refresh();
}
