/*
 * Holds one learner's courses in memory and keeps the stored records in step with them. setOwner
 * decides whose list it is, load fills it, and the other coroutines add, rewrite or remove a
 * course. Since the owner can change while a coroutine waits for the store, load and add note the
 * owner first and compare it before they touch the list. Where a change has its own signal,
 * projectsChanged follows it.
 */
#include "course_store.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

CourseStore::CourseStore(FirestoreService &db, QObject *parent) : QObject(parent), m_db(db) {}

void CourseStore::setOwner(const QString &userId)
{
    if (userId == m_owner)
        return;
    m_owner = userId;
    // A failed load also sets m_loaded, so changing the owner after one still tells the screens
    // that loadFailed is cleared, although the list was already empty.
    const bool hadAny = m_loaded || !m_projects.isEmpty();
    // A new list, so nothing of this learner is shown to the next one.
    m_projects = {};
    m_loaded = false;
    m_loadFailed = false;
    if (hadAny) {
        emit projectsReset();
        emit projectsChanged();
    }
}

int CourseStore::vocabCount() const
{
    int count = 0;
    for (const auto &project : m_projects)
        count += int(project->vocab.size());
    return count;
}

QCoro::Task<void> CourseStore::load()
{
    // After a failure m_loaded is true as well, so calling this again does nothing; only reload
    // opens the way for another fetch.
    if (m_loaded || m_owner.isEmpty())
        co_return;
    const QString uid = m_owner;
    QList<std::shared_ptr<Project>> loaded;
    bool failed = false;
    try {
        const QJsonArray rows = co_await m_db.getItems(uid, u"projects"_s);
        const QDateTime now = QDateTime::currentDateTime();
        for (const QJsonValue &row : rows)
            loaded.append(std::make_shared<Project>(Project::fromItem(row.toObject(), now)));
    } catch (...) {
        // A failed read or one unreadable record shows no courses rather than some of them,
        // and says that the empty list is not the learner's.
        loaded.clear();
        failed = true;
    }
    if (m_owner != uid) // someone else signed in meanwhile
        co_return;
    m_projects = loaded;
    m_loaded = true;
    m_loadFailed = failed;
    emit projectsReset();
    emit projectsChanged();
}

QCoro::Task<void> CourseStore::reload()
{
    if (!m_loadFailed)
        co_return;
    // Without this load would return at once. The signal below shows the cleared flags while the
    // new fetch runs.
    m_loaded = false;
    m_loadFailed = false;
    emit projectsChanged();
    co_await load();
}

QCoro::Task<std::shared_ptr<Project>> CourseStore::add(Project project)
{
    const QString uid = m_owner;
    const QJsonObject data = project.toData();
    const QString id = co_await m_db.saveItem(uid, u"projects"_s, data);
    auto stored = std::make_shared<Project>(std::move(project));
    // The id exists only once the store has answered. The caller gets the stored course even when
    // the owner has changed; only the list is then left alone.
    stored->id = id;
    if (m_owner == uid) { // nobody else signed in meanwhile
        m_projects.prepend(stored);
        emit projectAdded(id);
        emit projectsChanged();
    }
    co_return stored;
}

QCoro::Task<void> CourseStore::save(std::shared_ptr<Project> project)
{
    if (!project || project->id.isEmpty())
        co_return;
    // Set before toData, so that the written record carries the new time.
    project->updatedAt = Project::timeText(QDateTime::currentDateTime());
    const QString id = project->id;
    const QJsonObject data = project->toData();
    co_await m_db.updateItem(id, data);
    emit projectChanged(id);
    emit projectsChanged();
}

QCoro::Task<void> CourseStore::remove(std::shared_ptr<Project> project)
{
    if (!project)
        co_return;
    const QString id = project->id;
    // Another object with the same id counts as the same course. Empty ids are not compared, or
    // removing one course without id would take all such courses with it.
    const qsizetype removed =
        m_projects.removeIf([&id, &project](const std::shared_ptr<Project> &p) {
            return p == project || (!id.isEmpty() && p->id == id);
        });
    if (removed > 0 && !id.isEmpty())
        emit projectRemoved(id);
    else if (removed > 0) // a course without id cannot be named
        emit projectsReset();
    emit projectsChanged();
    if (!id.isEmpty())
        co_await m_db.deleteItem(id);
}

QCoro::Task<void> CourseStore::completeNode(std::shared_ptr<Project> project, QString nodeId)
{
    if (!project)
        co_return;
    ProjectNode *node = nullptr;
    for (ProjectNode &n : project->nodes) {
        if (n.id == nodeId)
            node = &n;
    }
    // A block already done is left alone, so completing it twice neither adds words nor saves
    // again.
    if (!node || node->done)
        co_return;
    node->done = true;
    for (const VocabEntry &word : node->words) {
        if (word.term.isEmpty())
            continue;
        // The search includes words appended earlier in this loop, so "Haus" and "haus" in one
        // block give a single entry, the first.
        const bool known = std::any_of(
            project->vocab.cbegin(), project->vocab.cend(), [&word](const VocabEntry &v) {
                return v.term.compare(word.term, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            project->vocab.append(word);
    }
    co_await save(project);
}
