#pragma once

#include "coding_ai.h"
#include "learner_state.h"
#include "notices.h"
#include "page_controller.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The steps of a coding project: `number` (from 1), `title`, `code` (empty until written),
/// `explanation` (the step's goal until the code brings one), `written`.
class CodeStepsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Step
    {
        QString title;
        QString code;
        QString explanation;
    };
    enum Role
    {
        NumberRole = Qt::UserRole + 1,
        TitleRole,
        CodeRole,
        ExplanationRole,
        WrittenRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_steps.size()); }
    const QList<Step> &steps() const { return m_steps; }
    void setSteps(QList<Step> steps);
    /// Gives a step its code and, when not empty, its explanation.
    void fill(int row, const QString &code, const QString &explanation);

signals:
    void countChanged();

private:
    QList<Step> m_steps;
};

/// The coding module: the learner describes a project, the AI recommends a language, then
/// writes an outline and the code of every step, three steps at a time. Nothing is stored.
class CodingController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(CodingAi *codingAi READ codingAi WRITE setCodingAi NOTIFY codingAiChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(
        QString languageField READ languageField WRITE setLanguageField NOTIFY languageFieldChanged)
    Q_PROPERTY(QString errorField READ errorField WRITE setErrorField NOTIFY errorFieldChanged)
    Q_PROPERTY(bool canRecommend READ canRecommend NOTIFY canChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canChanged)
    Q_PROPERTY(bool canFix READ canFix NOTIFY canChanged)

    Q_PROPERTY(QString recommended READ recommended NOTIFY recommendationChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY recommendationChanged)
    Q_PROPERTY(QStringList alternatives READ alternatives NOTIFY recommendationChanged)
    /// One chip per language to choose from, without blanks.
    Q_PROPERTY(QStringList choices READ choices NOTIFY recommendationChanged)

    /// The language the steps are built for; the page's subtitle once there is one.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    /// The description and the language, as the steps phase heads its list.
    Q_PROPERTY(QString projectLine READ projectLine NOTIFY languageChanged)
    Q_PROPERTY(CodeStepsModel *steps READ steps CONSTANT)
    Q_PROPERTY(int shownSteps READ shownSteps NOTIFY shownStepsChanged)
    Q_PROPERTY(bool moreSteps READ moreSteps NOTIFY shownStepsChanged)
    Q_PROPERTY(QString fixAnswer READ fixAnswer NOTIFY fixAnswerChanged)

public:
    enum class Phase
    {
        /// The learner describes the project.
        Describe,
        /// A language is recommended; the learner takes it or names another.
        Recommend,
        /// The steps, shown one after the other.
        Steps
    };
    Q_ENUM(Phase)

    explicit CodingController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    CodingAi *codingAi() const { return m_codingAi; }
    void setCodingAi(CodingAi *codingAi);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);

    Phase phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    QString languageField() const { return m_languageField; }
    void setLanguageField(const QString &text);
    QString errorField() const { return m_errorField; }
    void setErrorField(const QString &text);
    bool canRecommend() const;
    bool canContinue() const;
    bool canFix() const;

    QString recommended() const { return m_recommendation.recommended; }
    QString reason() const { return m_recommendation.reason; }
    QStringList alternatives() const { return m_recommendation.alternatives; }
    QStringList choices() const { return m_recommendation.choices(); }
    QString language() const { return m_language; }
    QString projectLine() const;
    CodeStepsModel *steps() { return &m_steps; }
    int shownSteps() const { return m_shownSteps; }
    bool moreSteps() const { return m_shownSteps < m_steps.count(); }
    QString fixAnswer() const { return m_fixAnswer; }

    /// How many code requests run side by side.
    static constexpr int kBatch = 3;

    Q_INVOKABLE void recommend();
    QCoro::Task<void> recommendAsync();
    /// Builds the steps for `language` (a chip's), or for the language field when empty.
    Q_INVOKABLE void buildSteps(const QString &language = {});
    QCoro::Task<void> buildStepsAsync(QString language);
    /// Shows one more step.
    Q_INVOKABLE void confirmStep();
    Q_INVOKABLE void fixError();
    QCoro::Task<void> fixErrorAsync();
    /// Puts a step's code on the clipboard.
    Q_INVOKABLE void copyCode(int row);

signals:
    void learnerChanged();
    void codingAiChanged();
    void noticesChanged();
    void phaseChanged();
    void busyChanged();
    void descriptionChanged();
    void languageFieldChanged();
    void errorFieldChanged();
    void canChanged();
    void recommendationChanged();
    void languageChanged();
    void shownStepsChanged();
    void fixAnswerChanged();

private:
    QCoro::Task<void> fillCode(QString description);
    void setBusy(bool busy);
    void setPhase(Phase phase);
    void showFailure(std::exception_ptr failure);

    QPointer<LearnerState> m_learner;
    QPointer<CodingAi> m_codingAi;
    QPointer<Notices> m_notices;
    Phase m_phase = Phase::Describe;
    bool m_busy = false;
    QString m_description;
    QString m_languageField;
    QString m_errorField;
    ModuleAnswers::Recommendation m_recommendation;
    QString m_language;
    CodeStepsModel m_steps;
    int m_shownSteps = 1;
    QString m_fixAnswer;
};
