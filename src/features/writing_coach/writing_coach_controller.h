#pragma once

#include "learner_state.h"
#include "notices.h"
#include "page_controller.h"
#include "row_list_model.h"
#include "writing_ai.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The writing coach: one request rates the learner's text, lists its mistakes, suggests
/// improvements and writes an improved version. Nothing is stored.
class WritingCoachController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(WritingAi *writingAi READ writingAi WRITE setWritingAi NOTIFY writingAiChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canEvaluate READ canEvaluate NOTIFY canEvaluateChanged)

    /// Counts the results; each new one rebuilds the tabs. 0: no result yet, no tabs.
    Q_PROPERTY(int resultNumber READ resultNumber NOTIFY resultChanged)
    Q_PROPERTY(int rating READ rating NOTIFY resultChanged)
    /// What the ring fills to: rating / 10, limited to 0..1.
    Q_PROPERTY(double ringValue READ ringValue NOTIFY resultChanged)
    /// "good" (8 and more), "fair" (5 to 7) or "poor" (below 5).
    Q_PROPERTY(QString ratingTone READ ratingTone NOTIFY resultChanged)
    Q_PROPERTY(QString comment READ comment NOTIFY resultChanged)
    /// One row per mistake: `original`, `correction`, `explanation`.
    Q_PROPERTY(RowListModel *errors READ errors CONSTANT)
    /// The mistakes tab's title, with their number.
    Q_PROPERTY(QString errorsTitle READ errorsTitle NOTIFY errorsTitleChanged)
    Q_PROPERTY(QStringList improvements READ improvements NOTIFY resultChanged)
    Q_PROPERTY(QString improvedVersion READ improvedVersion NOTIFY resultChanged)

public:
    explicit WritingCoachController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    WritingAi *writingAi() const { return m_writingAi; }
    void setWritingAi(WritingAi *writingAi);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool busy() const { return m_busy; }
    bool canEvaluate() const { return !m_busy && !m_text.trimmed().isEmpty(); }

    int resultNumber() const { return m_resultNumber; }
    int rating() const { return m_result.rating; }
    double ringValue() const;
    QString ratingTone() const;
    QString comment() const { return m_result.comment; }
    RowListModel *errors() { return &m_errors; }
    QString errorsTitle() const;
    QStringList improvements() const { return m_result.improvements; }
    QString improvedVersion() const { return m_result.improvedVersion; }

    Q_INVOKABLE void evaluate();
    QCoro::Task<void> evaluateAsync();
    /// Puts the improved version on the clipboard.
    Q_INVOKABLE void copyImproved();

signals:
    void learnerChanged();
    void writingAiChanged();
    void noticesChanged();
    void textChanged();
    void busyChanged();
    void canEvaluateChanged();
    void resultChanged();
    void errorsTitleChanged();

protected:
    void onLanguageChanged() override { emit errorsTitleChanged(); }

private:
    void setBusy(bool busy);

    QPointer<LearnerState> m_learner;
    QPointer<WritingAi> m_writingAi;
    QPointer<Notices> m_notices;
    QString m_text;
    bool m_busy = false;
    int m_resultNumber = 0;
    ModuleAnswers::WritingEvaluation m_result;
    RowListModel m_errors{
        {QStringLiteral("original"), QStringLiteral("correction"), QStringLiteral("explanation")}};
};
