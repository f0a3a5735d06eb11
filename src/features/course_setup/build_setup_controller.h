#pragma once

#include "course_ai.h"
#include "course_builder.h"
#include "learner_state.h"
#include "notices.h"
#include "page_controller.h"
#include "setup_answer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The build setup page: what to build, with which program, how well the learner knows it and
/// how big it should be; the AI's blueprint of milestones becomes a course of kind "build".
class BuildSetupController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CourseAi *courseAi READ courseAi WRITE setCourseAi NOTIFY courseAiChanged)
    Q_PROPERTY(CourseBuilder *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)
    /// Pre-fills the idea; a photo's description goes along with the idea sent.
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    Q_PROPERTY(QString context READ context WRITE setContext NOTIFY contextChanged)

    Q_PROPERTY(QString idea READ idea WRITE setIdea NOTIFY ideaChanged)
    /// One of `programs`, or "__custom__" for the learner's own entry in `ownProgram`.
    Q_PROPERTY(QString program READ program WRITE setProgram NOTIFY programChanged)
    Q_PROPERTY(QString ownProgram READ ownProgram WRITE setOwnProgram NOTIFY programChanged)
    Q_PROPERTY(QStringList programs READ programs CONSTANT)
    Q_PROPERTY(SetupAnswer::Experience experience READ experience WRITE setExperience NOTIFY
                   experienceChanged)
    Q_PROPERTY(SetupAnswer::Size size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static inline const QString kCustom = QStringLiteral("__custom__");

    explicit BuildSetupController(QObject *parent = nullptr);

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

    QString idea() const { return m_idea; }
    void setIdea(const QString &idea);
    QString program() const { return m_program; }
    void setProgram(const QString &program);
    QString ownProgram() const { return m_ownProgram; }
    void setOwnProgram(const QString &program);
    QStringList programs() const;
    SetupAnswer::Experience experience() const { return m_experience; }
    void setExperience(SetupAnswer::Experience experience);
    SetupAnswer::Size size() const { return m_size; }
    void setSize(SetupAnswer::Size size);
    bool canCreate() const { return !m_busy && !m_idea.trimmed().isEmpty(); }
    bool busy() const { return m_busy; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }

    /// The chosen program; for an own entry its trimmed text, which may be empty.
    QString programName() const;
    /// The idea as the AI gets it: trimmed, with the photo's description after it.
    QString ideaSent() const;

    /// The button. Leaving the page while the blueprint is made still stores the course.
    Q_INVOKABLE void create();
    QCoro::Task<void> createAsync();

signals:
    void learnerChanged();
    void courseAiChanged();
    void builderChanged();
    void noticesChanged();
    void topicChanged();
    void contextChanged();
    void ideaChanged();
    void programChanged();
    void experienceChanged();
    void sizeChanged();
    void canCreateChanged();
    void busyChanged();
    void statusChanged();
    void errorChanged();
    /// The course is stored and announced; the page gives way to it.
    void projectReady(const QString &projectId);

private:
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<LearnerState> m_learner;
    QPointer<CourseAi> m_courseAi;
    QPointer<CourseBuilder> m_builder;
    QPointer<Notices> m_notices;
    QString m_topic;
    QString m_context;
    QString m_idea;
    bool m_ideaTouched = false;
    QString m_program = QStringLiteral("Unreal Engine 5");
    QString m_ownProgram;
    SetupAnswer::Experience m_experience = SetupAnswer::Experience::None;
    SetupAnswer::Size m_size = SetupAnswer::Size::Medium;
    bool m_busy = false;
    QString m_status;
    QString m_error;
};
