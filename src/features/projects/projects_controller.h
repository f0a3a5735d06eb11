#pragma once

#include "composer_images.h"
#include "course_ai.h"
#include "course_store.h"
#include "learner_state.h"
#include "notices.h"
#include "page_controller.h"
#include "row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The projects page: the greeting, the request box that turns a sentence (or a photo) into
/// the right setup page, and the learner's courses with their progress.
class ProjectsController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CourseStore *courses READ courses WRITE setCourses NOTIFY coursesChanged)
    Q_PROPERTY(CourseAi *courseAi READ courseAi WRITE setCourseAi NOTIFY courseAiChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)
    Q_PROPERTY(ComposerImages *images READ images CONSTANT)

    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(QString requestText READ requestText WRITE setRequestText NOTIFY requestTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// The request box's status line: what Morvik is doing, or how many pictures are attached.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

    Q_PROPERTY(bool loaded READ loaded NOTIFY projectsChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY projectsChanged)
    Q_PROPERTY(int projectCount READ projectCount NOTIFY projectsChanged)
    /// One card per course in list order: `projectId`, `title`, `icon`, `kindLabel`,
    /// `highlighted` (an exam still ahead), `progress` (0–1), `percent`, `lastMock`.
    Q_PROPERTY(RowListModel *projects READ projects CONSTANT)

    /// The course waiting for the learner's confirmation to delete it ("" for none).
    Q_PROPERTY(QString pendingDeleteId READ pendingDeleteId NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString pendingDeleteText READ pendingDeleteText NOTIFY pendingDeleteChanged)

public:
    explicit ProjectsController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    CourseStore *courses() const { return m_courses; }
    void setCourses(CourseStore *courses);
    CourseAi *courseAi() const { return m_courseAi; }
    void setCourseAi(CourseAi *courseAi);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);
    ComposerImages *images() { return &m_images; }

    QString greeting() const;
    QString requestText() const { return m_requestText; }
    void setRequestText(const QString &text);
    bool busy() const { return m_busy; }
    QString statusLine() const;
    bool canSend() const;

    bool loaded() const { return m_courses && m_courses->loaded(); }
    bool loadFailed() const { return m_courses && m_courses->loadFailed(); }
    int projectCount() const { return m_courses ? m_courses->count() : 0; }
    RowListModel *projects() { return &m_rows; }

    QString pendingDeleteId() const { return m_pendingDeleteId; }
    QString pendingDeleteText() const;

    /// The page a request of this intention opens ("learn", "practice" or "build").
    static QString setupPageFor(const QString &mode);
    /// The page a course card opens, with its properties: `url`, `properties`.
    Q_INVOKABLE QVariantMap openTarget(const QString &projectId) const;

    /// Loads the courses (once per learner), or again after a failed load.
    Q_INVOKABLE void load();
    Q_INVOKABLE void reload();
    /// Sends the request: reads an attached photo, asks what the learner means, and hands
    /// the topic to the matching setup page (`openPage`).
    Q_INVOKABLE void send();
    QCoro::Task<void> sendAsync();

    Q_INVOKABLE void askDelete(const QString &projectId);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    QCoro::Task<void> confirmDeleteAsync();

signals:
    void learnerChanged();
    void coursesChanged();
    void courseAiChanged();
    void noticesChanged();
    void greetingChanged();
    void requestTextChanged();
    void busyChanged();
    void statusLineChanged();
    void canSendChanged();
    void projectsChanged();
    void pendingDeleteChanged();
    /// Opens a page on top of the projects page.
    void openPage(const QString &url, const QVariantMap &properties);

protected:
    void onLanguageChanged() override;

private:
    void rebuildRows();
    /// Brings the card of one course in line with the store: added, changed or gone.
    void updateRow(const QString &id);
    void onCoursesChanged();
    void setBusy(bool busy, const QString &status = {});
    std::shared_ptr<Project> projectById(const QString &id) const;
    QVariantMap rowOf(const Project &project, const QDateTime &now) const;

    QPointer<LearnerState> m_learner;
    QPointer<CourseStore> m_courses;
    QPointer<CourseAi> m_courseAi;
    QPointer<Notices> m_notices;
    ComposerImages m_images;
    QString m_requestText;
    bool m_busy = false;
    QString m_status;
    QString m_pendingDeleteId;
    RowListModel m_rows{{QStringLiteral("projectId"), QStringLiteral("title"),
                         QStringLiteral("icon"), QStringLiteral("kindLabel"),
                         QStringLiteral("highlighted"), QStringLiteral("progress"),
                         QStringLiteral("percent"), QStringLiteral("lastMock")},
                        QStringLiteral("projectId")};
};
