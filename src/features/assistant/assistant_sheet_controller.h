#pragma once

#include "assistant_ai.h"
#include "guide_steps_model.h"
#include "learner_state.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The assistant sheet of the module pages: the learner describes a task, the AI answers with a
/// short step-by-step guide. Starts empty with every opening.
class AssistantSheetController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        AssistantAi *assistantAi READ assistantAi WRITE setAssistantAi NOTIFY assistantAiChanged)
    /// The learner the answers are written for.
    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    /// What the learner is working with, named to the AI; empty for none.
    Q_PROPERTY(QString context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(GuideStepsModel *steps READ steps CONSTANT)
    Q_PROPERTY(bool hasSteps READ hasSteps NOTIFY hasStepsChanged)

public:
    explicit AssistantSheetController(QObject *parent = nullptr);

    AssistantAi *assistantAi() const { return m_assistantAi; }
    void setAssistantAi(AssistantAi *assistantAi);
    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    QString context() const { return m_context; }
    void setContext(const QString &context);
    QString input() const { return m_input; }
    void setInput(const QString &input);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    GuideStepsModel *steps() { return &m_steps; }
    bool hasSteps() const { return m_steps.count() > 0; }

    /// Asks for a guide to the trimmed input; nothing when it is empty or while busy.
    Q_INVOKABLE void generate();
    /// `generate` as a task that ends with the answer or the failure.
    QCoro::Task<void> generateAsync();

signals:
    void assistantAiChanged();
    void learnerChanged();
    void contextChanged();
    void inputChanged();
    void busyChanged();
    void errorChanged();
    void hasStepsChanged();

private:
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<AssistantAi> m_assistantAi;
    QPointer<LearnerState> m_learner;
    QString m_context;
    QString m_input;
    bool m_busy = false;
    QString m_error;
    GuideStepsModel m_steps;
};
