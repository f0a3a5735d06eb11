/*
 * Collects a name, an interface language and a learning style over two steps and stores them in
 * the profile with one update at the end. Each setter returns early on an unchanged value and
 * signals only a real change. next() moves from step 0 to step 1 and from there starts the save,
 * and m_finishing holds off next(), back() and a second save while one is running.
 */
#include "onboarding_controller.h"

#include "l10n/languages.h"
#include "models/learning_style.h"

#include <QLocale>
#include <QVariantMap>

using namespace Qt::StringLiterals;

OnboardingController::OnboardingController(QObject *parent) : QObject(parent)
{
    // Going through the setter gives m_language and m_strings the same language from the start.
    setLanguage(u"en"_s);
}

void OnboardingController::setLearner(LearnerState *learner)
{
    if (m_learner == learner)
        return;
    m_learner = learner;
    emit learnerChanged();
    // Without a profile, whatever was typed or chosen so far stays as it is.
    if (!learner || !learner->profile())
        return;
    // An interrupted onboarding may have stored a name already.
    setName(learner->profile()->name());
    setLanguage(learner->profile()->language());
}

void OnboardingController::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    emit canContinueChanged();
}

void OnboardingController::setLanguage(const QString &language)
{
    // An empty language, such as one not yet stored in the profile, counts as English, so
    // m_language is not empty once the constructor has run.
    const QString code = language.isEmpty() ? u"en"_s : language;
    if (m_language == code)
        return;
    m_language = code;
    // The texts must switch before the signal, because strings, styles and rightToLeft are all
    // read again on languageChanged.
    m_strings.setLang(code);
    emit languageChanged();
}

void OnboardingController::setLearningStyle(const QString &value)
{
    if (m_learningStyle == value)
        return;
    m_learningStyle = value;
    emit learningStyleChanged();
    emit canContinueChanged();
}

bool OnboardingController::canContinue() const
{
    if (m_step == 0)
        return !m_name.trimmed().isEmpty();
    return !m_learningStyle.isEmpty();
}

bool OnboardingController::rightToLeft() const
{
    return QLocale(m_language).textDirection() == Qt::RightToLeft;
}

QVariantList OnboardingController::languages() const
{
    QVariantList list;
    for (const AppLanguage &language : kLanguages) {
        list.append(QVariantMap{{u"code"_s, language.code},
                                {u"flag"_s, language.flag},
                                {u"nativeName"_s, language.nativeName},
                                {u"label"_s, language.flag + u"  "_s + language.nativeName}});
    }
    return list;
}

QVariantList OnboardingController::styles() const
{
    QVariantList list;
    for (const LearningStyle &style : kLearningStyles) {
        list.append(QVariantMap{{u"value"_s, style.value},
                                {u"icon"_s, u"qrc:/icons/%1.svg"_s.arg(style.icon)},
                                {u"label"_s, style.label(m_language)},
                                {u"desc"_s, style.desc(m_language)}});
    }
    return list;
}

void OnboardingController::next()
{
    if (m_finishing || !canContinue())
        return;
    if (m_step == 0)
        setStep(1);
    else
        finish();
}

void OnboardingController::back()
{
    if (m_step == 1 && !m_finishing)
        setStep(0);
}

void OnboardingController::finish()
{
    finishAsync();
}

QCoro::Task<void> OnboardingController::finishAsync()
{
    if (!m_learner || m_finishing || m_name.trimmed().isEmpty() || m_learningStyle.isEmpty())
        co_return;
    // The page can be destroyed while the save is awaited, and members may be touched afterwards
    // only if this pointer still holds.
    const QPointer<OnboardingController> self(this);
    LearnerState::ProfileUpdate update;
    // Only the stored name is trimmed: " Ana " is saved as "Ana" while the field keeps its blanks.
    update.name = m_name.trimmed();
    update.language = m_language;
    update.learningStyle = m_learningStyle;
    update.onboardingComplete = true;
    setError({});
    // Set before the await, so that a second call meanwhile stops at the check above.
    setFinishing(true);
    bool saved = true;
    try {
        co_await m_learner->updateProfile(update);
    } catch (...) {
        // Shown below as the page's error; what was typed and chosen stays.
        saved = false;
    }
    if (!self) // the page was replaced meanwhile
        co_return;
    // On success the application state replaces the page; `finishing` stays until then.
    if (!saved) {
        // Cleared so that next() and back() work again and the learner can retry.
        setFinishing(false);
        setError(t(u"errorGeneric"_s));
    }
}

void OnboardingController::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
    // canContinue() tests a different field on each step, so its value may change with the step
    // alone.
    emit canContinueChanged();
}

void OnboardingController::setFinishing(bool finishing)
{
    if (m_finishing == finishing)
        return;
    m_finishing = finishing;
    emit finishingChanged();
}

void OnboardingController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}
