#pragma once

#include "learner_state.h"
#include "page_strings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The two steps after sign-up: name and interface language (step 0), then the learning style
/// (step 1). Finishing stores all three in the profile and marks the onboarding complete; the
/// application state then moves on to the home screen by itself. The page speaks the language
/// being chosen, through `strings` and `t`.
class OnboardingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(
        QString learningStyle READ learningStyle WRITE setLearningStyle NOTIFY learningStyleChanged)
    Q_PROPERTY(bool finishing READ finishing NOTIFY finishingChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(PageStrings *strings READ strings NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QVariantList styles READ styles NOTIFY languageChanged)

public:
    explicit OnboardingController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    /// Also fills in the profile's name and language, when there is a profile.
    void setLearner(LearnerState *learner);
    int step() const { return m_step; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString learningStyle() const { return m_learningStyle; }
    void setLearningStyle(const QString &value);
    bool finishing() const { return m_finishing; }
    /// Step 0: a name that is not only blanks; step 1: a chosen style.
    bool canContinue() const;
    QString error() const { return m_error; }
    bool rightToLeft() const;
    PageStrings *strings() { return &m_strings; }

    /// Every interface language: `code`, `flag`, `nativeName` and the chip's `label`.
    QVariantList languages() const;
    /// Every learning style: `value`, `icon` (a resource URL), `label` and `desc`, in German
    /// unless English is chosen.
    QVariantList styles() const;

    /// A text in the chosen language.
    Q_INVOKABLE QString t(const QString &key) const { return m_strings.t(key); }

    /// Step 0: on to step 1 once a name is there. Step 1: `finish`.
    Q_INVOKABLE void next();
    /// Step 1: back to step 0, keeping everything chosen.
    Q_INVOKABLE void back();
    Q_INVOKABLE void finish();
    /// `finish` as a task that ends when the profile has been saved or saving failed.
    QCoro::Task<void> finishAsync();

signals:
    void learnerChanged();
    void stepChanged();
    void nameChanged();
    void languageChanged();
    void learningStyleChanged();
    void finishingChanged();
    void canContinueChanged();
    void errorChanged();

private:
    void setStep(int step);
    void setFinishing(bool finishing);
    void setError(const QString &error);

    QPointer<LearnerState> m_learner;
    PageStrings m_strings;
    int m_step = 0;
    QString m_name;
    QString m_language;
    QString m_learningStyle;
    bool m_finishing = false;
    QString m_error;
};
