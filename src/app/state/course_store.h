#pragma once

#include "firestore_service.h"
#include "models/project.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

/// The learner's courses. Screens share the project objects and change them in place, then
/// save them here. Every change is told as `projectsChanged` (for totals and flags), and also
/// as what it was: one course added, changed or removed, or the whole list read anew.
class CourseStore : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool loaded READ loaded NOTIFY projectsChanged)
    Q_PROPERTY(int count READ count NOTIFY projectsChanged)
    /// The last load failed: the empty list is not the learner's.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY projectsChanged)

public:
    explicit CourseStore(FirestoreService &db, QObject *parent = nullptr);

    /// Whose courses these are; a different learner (or none) empties the list, so nothing of
    /// one learner is shown to the next.
    void setOwner(const QString &userId);
    const QString &owner() const { return m_owner; }

    const QList<std::shared_ptr<Project>> &projects() const { return m_projects; }
    bool loaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    int count() const { return int(m_projects.size()); }
    /// Vocabulary entries over all loaded courses.
    int vocabCount() const;

    /// Fetches the owner's courses once; one unreadable record empties the list. A failure
    /// leaves the list empty and says so in `loadFailed`.
    QCoro::Task<void> load();
    /// Fetches them again after a failed load.
    QCoro::Task<void> reload();
    /// Stores a new course for the owner and puts it first in the list; a store error reaches
    /// the caller and leaves the list as it was.
    QCoro::Task<std::shared_ptr<Project>> add(Project project);
    /// Rewrites a stored course (nothing for one without id); store errors reach the caller.
    QCoro::Task<void> save(std::shared_ptr<Project> project);
    /// Takes the course off the list first, then deletes its record.
    QCoro::Task<void> remove(std::shared_ptr<Project> project);
    /// Marks a block done, adds its new words to the course's vocabulary and saves.
    QCoro::Task<void> completeNode(std::shared_ptr<Project> project, QString nodeId);

signals:
    /// Anything about the courses changed: the list, one course, `loaded` or `loadFailed`.
    void projectsChanged();
    /// The list was replaced as a whole (read, or emptied for another learner).
    void projectsReset();
    /// A course was put into the list (first, by `add`).
    void projectAdded(const QString &id);
    /// A course in the list was saved with new contents.
    void projectChanged(const QString &id);
    /// A course was taken off the list.
    void projectRemoved(const QString &id);

private:
    FirestoreService &m_db;
    QString m_owner;
    QList<std::shared_ptr<Project>> m_projects;
    bool m_loaded = false;
    bool m_loadFailed = false;
};
