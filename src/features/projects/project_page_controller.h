#pragma once

#include "course_builder.h"
#include "course_store.h"
#include "notices.h"
#include "page_controller.h"
#include "row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

/// One course as a mind map: progress, the folders and blocks in learning order (only done
/// blocks and the next one open), the areas still waiting to be built, and its vocabulary.
class ProjectPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CourseStore *courses READ courses WRITE setCourses NOTIFY coursesChanged)
    Q_PROPERTY(CourseBuilder *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectChanged)

    Q_PROPERTY(bool found READ found NOTIFY projectChanged)
    Q_PROPERTY(QString title READ title NOTIFY projectChanged)
    Q_PROPERTY(bool isBuild READ isBuild NOTIFY projectChanged)
    Q_PROPERTY(bool showVocabButton READ showVocabButton NOTIFY projectChanged)
    /// "3 / 10 Blöcke" (or "Meilensteine" for build projects).
    Q_PROPERTY(QString progressText READ progressText NOTIFY projectChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY projectChanged)
    Q_PROPERTY(double progress READ progress NOTIFY projectChanged)
    /// The mind map: `key` (the same for a row while it stays), `kind` ("center", "group",
    /// "connector", "node"), `label`, `counts` ("2/5"), `folderOpen`, `index`, `badge`,
    /// `title`, `goal`, `vocabLabel`, `done`, `isCurrent`, `isLocked`, `indented`, `canOpen`.
    Q_PROPERTY(RowListModel *rows READ rows CONSTANT)

    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY projectChanged)
    Q_PROPERTY(QString pendingMoreText READ pendingMoreText NOTIFY projectChanged)
    Q_PROPERTY(QString pendingBodyText READ pendingBodyText NOTIFY projectChanged)
    Q_PROPERTY(bool pendingBuilding READ pendingBuilding NOTIFY pendingBuildingChanged)
    Q_PROPERTY(QString pendingButtonText READ pendingButtonText NOTIFY pendingBuildingChanged)

    Q_PROPERTY(bool complete READ complete NOTIFY projectChanged)
    Q_PROPERTY(bool hasNodes READ hasNodes NOTIFY projectChanged)
    Q_PROPERTY(QString bottomText READ bottomText NOTIFY projectChanged)

    /// The course's words: `term`, `translation`, `example`.
    Q_PROPERTY(RowListModel *vocab READ vocab CONSTANT)

public:
    explicit ProjectPageController(QObject *parent = nullptr);

    CourseStore *courses() const { return m_courses; }
    void setCourses(CourseStore *courses);
    CourseBuilder *builder() const { return m_builder; }
    void setBuilder(CourseBuilder *builder);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);
    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);

    bool found() const { return m_project != nullptr; }
    QString title() const { return m_project ? m_project->title : QString(); }
    bool isBuild() const { return m_project && m_project->isBuild(); }
    bool showVocabButton() const;
    QString progressText() const;
    QString percentText() const;
    double progress() const { return m_project ? m_project->progress() : 0.0; }
    RowListModel *rows() { return &m_rows; }
    int pendingCount() const { return m_project ? int(m_project->pendingAreas.size()) : 0; }
    QString pendingMoreText() const;
    QString pendingBodyText() const;
    bool pendingBuilding() const;
    QString pendingButtonText() const;
    bool complete() const { return m_project && m_project->isComplete(); }
    bool hasNodes() const { return m_project && !m_project->nodes.isEmpty(); }
    QString bottomText() const;
    RowListModel *vocab() { return &m_vocab; }

    /// Opens a block when it is done or the next one (`openPage`); nothing for locked ones.
    Q_INVOKABLE void openNode(int index);
    /// The bottom button: the next block (the first when all are done or none started).
    Q_INVOKABLE void openNext();
    /// Builds the next waiting area; a failure is told as a notice and the area stays.
    Q_INVOKABLE void buildNextArea();
    QCoro::Task<void> buildNextAreaAsync();
    /// Reads the course again (after a block page closed).
    Q_INVOKABLE void refresh();

signals:
    void coursesChanged();
    void builderChanged();
    void noticesChanged();
    void projectChanged();
    void pendingBuildingChanged();
    void openPage(const QString &url, const QVariantMap &properties);

protected:
    void onLanguageChanged() override { refresh(); }

private:
    QString pendingTitle() const;
    void refreshIfMine(const QString &id);

    QPointer<CourseStore> m_courses;
    QPointer<CourseBuilder> m_builder;
    QPointer<Notices> m_notices;
    QString m_projectId;
    std::shared_ptr<Project> m_project;
    RowListModel m_rows{
        {QStringLiteral("key"), QStringLiteral("kind"), QStringLiteral("label"),
         QStringLiteral("counts"), QStringLiteral("folderOpen"), QStringLiteral("index"),
         QStringLiteral("badge"), QStringLiteral("title"), QStringLiteral("goal"),
         QStringLiteral("vocabLabel"), QStringLiteral("done"), QStringLiteral("isCurrent"),
         QStringLiteral("isLocked"), QStringLiteral("indented"), QStringLiteral("canOpen")},
        QStringLiteral("key")};
    RowListModel m_vocab{
        {QStringLiteral("term"), QStringLiteral("translation"), QStringLiteral("example")},
        QStringLiteral("term")};
};
