#pragma once

#include "course_ai.h"
#include "course_builder.h"
#include "learner_state.h"
#include "notices.h"
#include "page_controller.h"
#include "setup_answer.h"
#include "setup_area_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The course setup page: plans the topic into areas, asks about installation, experience and
/// depth, lets the learner tick areas, and hands the build to the course builder, which keeps
/// running when the page goes. The page shows one `view` at a time.
class ProgramSetupController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CourseAi *courseAi READ courseAi WRITE setCourseAi NOTIFY courseAiChanged)
    Q_PROPERTY(CourseBuilder *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)
    /// What the learner wrote, and a description of an attached photo (may be empty).
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    Q_PROPERTY(QString context READ context WRITE setContext NOTIFY contextChanged)

    /// What the page shows, from `building`, `error` and `loading` in that order of precedence.
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// The plan's kind and clean subject (the topic until the plan names one).
    Q_PROPERTY(QString kind READ kind NOTIFY planChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY planChanged)
    Q_PROPERTY(bool needsInstallQuestion READ needsInstallQuestion NOTIFY planChanged)
    Q_PROPERTY(bool isLanguage READ isLanguage NOTIFY planChanged)
    Q_PROPERTY(SetupAreaModel *areas READ areas CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)

    /// Null while unanswered, else true or false.
    Q_PROPERTY(QVariant installed READ installed NOTIFY answersChanged)
    Q_PROPERTY(SetupAnswer::Experience experience READ experience NOTIFY answersChanged)
    Q_PROPERTY(QString experienceDetail READ experienceDetail WRITE setExperienceDetail NOTIFY
                   experienceDetailChanged)
    Q_PROPERTY(SetupAnswer::Depth depth READ depth NOTIFY answersChanged)

    Q_PROPERTY(bool building READ building NOTIFY buildingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    /// The learner is being asked whether to build every chosen area now.
    Q_PROPERTY(bool choosing READ choosing NOTIFY choosingChanged)

public:
    enum class View
    {
        /// The course is being built.
        Building,
        /// Planning or building failed; the page offers to try again.
        Failed,
        /// The topic is being planned.
        Loading,
        /// The questions and the areas to tick.
        Picking
    };
    Q_ENUM(View)

    explicit ProgramSetupController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    CourseAi *courseAi() const { return m_courseAi; }
    void setCourseAi(CourseAi *courseAi);
    CourseBuilder *builder() const { return m_builder; }
    void setBuilder(CourseBuilder *builder);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);
    QString topic() const { return m_topic; }
    void setTopic(const QString &topic);
    QString context() const { return m_context; }
    void setContext(const QString &context);

    View view() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QString kind() const { return m_kind; }
    QString subject() const { return m_subject.isEmpty() ? m_topic : m_subject; }
    bool needsInstallQuestion() const;
    bool isLanguage() const;
    SetupAreaModel *areas() { return &m_areas; }
    int selectedCount() const { return m_areas.selectedCount(); }
    QVariant installed() const { return m_installed ? QVariant(*m_installed) : QVariant(); }
    SetupAnswer::Experience experience() const { return m_experience; }
    QString experienceDetail() const { return m_experienceDetail; }
    void setExperienceDetail(const QString &detail);
    SetupAnswer::Depth depth() const { return m_depth; }
    bool building() const { return m_building; }
    QString status() const { return m_status; }
    bool choosing() const { return m_choosing; }

    /// What every area build is told about the learner, from the answers as they are now.
    QString learnerContext() const;

    /// Plans the topic; nothing without a signed-in learner (the page keeps loading).
    Q_INVOKABLE void load();
    Q_INVOKABLE void answerInstalled(bool installed);
    Q_INVOKABLE void chooseExperience(SetupAnswer::Experience experience);
    /// The complete depth also ticks every area again.
    Q_INVOKABLE void chooseDepth(SetupAnswer::Depth depth);
    Q_INVOKABLE void toggleArea(int row);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    /// The bottom button: asks first when two or more areas are ticked, else builds.
    Q_INVOKABLE void createPlan();
    /// The learner's answer; dismissing the question counts as all now.
    Q_INVOKABLE void chooseBuild(bool allNow);

    QCoro::Task<void> loadAsync();

signals:
    void learnerChanged();
    void courseAiChanged();
    void builderChanged();
    void noticesChanged();
    void topicChanged();
    void contextChanged();
    void viewChanged();
    void loadingChanged();
    void errorChanged();
    void planChanged();
    void selectionChanged();
    void answersChanged();
    void experienceDetailChanged();
    void buildingChanged();
    void statusChanged();
    void choosingChanged();
    /// The course is stored and announced; the page gives way to it.
    void projectReady(const QString &projectId);

private:
    void startBuild(bool allNow);
    void buildFinished(CourseBuild *build);
    void buildFailed(const QString &message);
    void setLoading(bool loading);
    void setError(const QString &error);
    void setBuilding(bool building);
    void setStatus(const QString &status);
    void setChoosing(bool choosing);
    /// Tells `viewChanged` when a change of `loading`, `error` or `building` changed the view.
    void followView(View before);

    QPointer<LearnerState> m_learner;
    QPointer<CourseAi> m_courseAi;
    QPointer<CourseBuilder> m_builder;
    QPointer<Notices> m_notices;
    QString m_topic;
    QString m_context;

    bool m_loading = true;
    QString m_error;
    QString m_kind = QStringLiteral("program");
    QString m_title;
    QString m_center;
    QString m_subject;
    SetupAreaModel m_areas;
    std::optional<bool> m_installed;
    SetupAnswer::Experience m_experience = SetupAnswer::Experience::None;
    QString m_experienceDetail;
    SetupAnswer::Depth m_depth = SetupAnswer::Depth::Complete;
    bool m_building = false;
    QString m_status;
    bool m_choosing = false;
    quint64 m_generation = 0;
};
