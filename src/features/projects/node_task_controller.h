#pragma once

#include "course_store.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

/// One block of a course and the task that teaches it: the vocabulary drill for a block with
/// words, the word search for a language block, a lesson for a topic, or the screen task for
/// programs, code and build projects. A task whose page is not part of the app shows the
/// block itself and lets the learner mark it done; it never makes up a lesson.
class NodeTaskController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CourseStore *courses READ courses WRITE setCourses NOTIFY coursesChanged)
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY nodeChanged)
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY nodeChanged)
    /// Short lessons (exam plans).
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY nodeChanged)

    Q_PROPERTY(bool found READ found NOTIFY nodeChanged)
    /// "vocabDrill", "vocabLoader", "lesson" or "screen".
    Q_PROPERTY(QString route READ route NOTIFY nodeChanged)
    /// The page that does the task, or "" while the app has none for it.
    Q_PROPERTY(QString taskPage READ taskPage NOTIFY nodeChanged)
    Q_PROPERTY(QString title READ title NOTIFY nodeChanged)
    Q_PROPERTY(QString goal READ goal NOTIFY nodeChanged)
    Q_PROPERTY(QString check READ check NOTIFY nodeChanged)
    Q_PROPERTY(bool isBuild READ isBuild NOTIFY nodeChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY nodeChanged)
    /// The project's topic, or its title when it has none (the program the guide watches).
    Q_PROPERTY(QString topic READ topic NOTIFY nodeChanged)
    /// Titles of the other finished blocks.
    Q_PROPERTY(QStringList learned READ learned NOTIFY nodeChanged)
    /// What the live guide is asked to help with.
    Q_PROPERTY(QString guideGoal READ guideGoal NOTIFY nodeChanged)
    /// The live screen guide's page, or "" while the app has none.
    Q_PROPERTY(QString guidePage READ guidePage CONSTANT)

public:
    explicit NodeTaskController(QObject *parent = nullptr);

    CourseStore *courses() const { return m_courses; }
    void setCourses(CourseStore *courses);
    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);
    QString nodeId() const { return m_nodeId; }
    void setNodeId(const QString &id);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    bool found() const { return m_node != nullptr; }
    QString route() const;
    QString taskPage() const { return pageFor(route()); }
    QString title() const { return m_node ? m_node->title : QString(); }
    QString goal() const { return m_node ? m_node->goal : QString(); }
    QString check() const { return m_node ? m_node->check : QString(); }
    bool isBuild() const { return m_project && m_project->isBuild(); }
    QString kind() const { return m_project ? m_project->kind : QString(); }
    QString topic() const;
    QStringList learned() const;
    QString guideGoal() const;
    QString guidePage() const { return pageFor(QStringLiteral("guide")); }

    /// The page of a route ("vocabDrill", "vocabLoader", "lesson", "guide") when the app has
    /// it; the screen task is always there.
    static QString pageFor(const QString &route);

    /// Marks the block done (its words join the course's vocabulary) and saves the course;
    /// `finished` follows, or `failed` with the message.
    Q_INVOKABLE void markDone();
    QCoro::Task<void> markDoneAsync();

signals:
    void coursesChanged();
    void nodeChanged();
    void finished();
    void failed(const QString &message);

private:
    void find();

    QPointer<CourseStore> m_courses;
    QString m_projectId;
    QString m_nodeId;
    bool m_compact = false;
    std::shared_ptr<Project> m_project;
    const ProjectNode *m_node = nullptr;
    bool m_marking = false;
};
