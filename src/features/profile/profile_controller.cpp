/*
 * Backs the profile page: it exposes the learner's profile as display values, tracks the open
 * section and dialog, and carries out the user's changes. Setting changes go to the learner state,
 * whose profileChanged signal refreshes the properties. Password change and account deletion run
 * as coroutines that share m_busy, so only one runs at a time, and both end in finishDialog. The
 * invokable wrappers drop the returned task, so each coroutine has to deal with its own failures.
 */
#include "profile_controller.h"

#include "app_colors.h"
#include "failure_text.h"
#include "follow.h"
#include "l10n/languages.h"

#include <QColor>
#include <QHash>
#include <QMetaEnum>

using namespace Qt::StringLiterals;

namespace {

// The category rows that open a detail view, by their row id.
const QHash<QString, ProfileController::Section> kSections{
    {u"account"_s, ProfileController::Section::Account},
    {u"goal"_s, ProfileController::Section::Goal},
    {u"design"_s, ProfileController::Section::Design},
    {u"security"_s, ProfileController::Section::Security}};
// These rows have no section here; activate passes their id on through pageRequested. An id must
// be in this list or in kSections to open anything.
const QStringList kPages{u"devices"_s, u"support"_s, u"legal"_s};

QString icon(const QString &name)
{
    return u"qrc:/icons/%1.svg"_s.arg(name);
}

} // namespace

ProfileController::ProfileController(QObject *parent) : PageController(parent)
{
    // Some row colours come from the palette.
    connect(AppColors::instance(), &AppColors::paletteChanged, this,
            &ProfileController::categoriesChanged);
}

void ProfileController::setLearner(LearnerState *learner)
{
    if (!follow(m_learner, learner, this, &ProfileController::onProfileChanged,
                &LearnerState::profileChanged))
        return;
    emit learnerChanged();
    onProfileChanged();
}

void ProfileController::setAuth(AuthService *auth)
{
    setPart(this, m_auth, auth, &ProfileController::authChanged);
}

void ProfileController::setDb(FirestoreService *db)
{
    setPart(this, m_db, db, &ProfileController::dbChanged);
}

// The categories are announced too because the goal row's subtitle contains the profile's daily
// goal.
void ProfileController::onProfileChanged()
{
    emit profileChanged();
    emit categoriesChanged();
}

bool ProfileController::hasProfile() const
{
    return m_learner && m_learner->profile().has_value();
}

QString ProfileController::name() const
{
    return hasProfile() ? m_learner->profile()->name() : QString();
}

QString ProfileController::email() const
{
    return hasProfile() ? m_learner->profile()->email() : QString();
}

QString ProfileController::displayName() const
{
    const QString n = name();
    // Without a name, the part of the email before the @ is shown; with neither, the result is
    // empty.
    return n.isEmpty() ? email().section(u'@', 0, 0) : n;
}

QString ProfileController::nameOrDash() const
{
    const QString n = name();
    return n.isEmpty() ? u"—"_s : n;
}

QString ProfileController::avatarLetter() const
{
    const QString source = name().isEmpty() ? email() : name();
    // The name comes first, then the email, and a question mark only when both are empty.
    return source.isEmpty() ? u"?"_s : source.left(1).toUpper();
}

QVariantList ProfileController::categories() const
{
    const QString goal =
        u"%1 %2 %3"_s.arg(QString::number(dailyGoal()), t(u"xp"_s), t(u"perDay"_s));
    struct Row
    {
        QString id;
        QColor color;
        QString icon;
        QString title;
        QString subtitle;
    };
    // The title holds a text key that the loop below translates, while the subtitle is already
    // final text because the goal row is composed from a number and two texts.
    const QList<Row> rows{
        {u"account"_s, QColor::fromRgba(0xFF4A78C8), u"person"_s, u"account"_s, t(u"accountSub"_s)},
        {u"goal"_s, AppColors::warning(), u"flag"_s, u"dailyGoal"_s, goal},
        {u"design"_s, QColor::fromRgba(0xFF9B7BD4), u"palette"_s, u"appearance"_s,
         t(u"appearanceSub"_s)},
        {u"devices"_s, AppColors::accent(), u"devices"_s, u"devices"_s, t(u"devicesSub"_s)},
        {u"security"_s, QColor::fromRgba(0xFF5FA97A), u"shield"_s, u"security"_s,
         t(u"securitySub"_s)},
        {u"support"_s, QColor::fromRgba(0xFF4AA8C4), u"support-agent"_s, u"support"_s,
         t(u"supportSub"_s)},
        {u"legal"_s, AppColors::textSecondary(), u"gavel"_s, u"legal"_s, t(u"legalSub"_s)},
    };
    QVariantList out;
    for (const Row &row : rows)
        out.append(QVariantMap{{u"id"_s, row.id},
                               {u"icon"_s, icon(row.icon)},
                               {u"color"_s, row.color},
                               {u"title"_s, t(row.title)},
                               {u"subtitle"_s, row.subtitle}});
    return out;
}

QVariantList ProfileController::goals() const
{
    const QStringList keys{u"goalCasual"_s, u"goalRegular"_s, u"goalSerious"_s, u"goalIntense"_s};
    QVariantList out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Labels and goal values are paired by position, so kGoals must keep at least four entries
        // in the order of the keys. A stored goal that matches none of them leaves every entry
        // unselected.
        const int value = kGoals[i];
        out.append(QVariantMap{{u"value"_s, value},
                               {u"label"_s, t(keys.at(i))},
                               {u"points"_s, u"%1 %2"_s.arg(value).arg(t(u"xp"_s))},
                               {u"selected"_s, value == dailyGoal()}});
    }
    return out;
}

int ProfileController::dailyGoal() const
{
    return hasProfile() ? m_learner->profile()->dailyGoal() : UserProfile::kDefaultDailyGoal;
}

bool ProfileController::lightMode() const
{
    return m_learner && m_learner->lightMode();
}

QVariantList ProfileController::languages() const
{
    QVariantList out;
    for (const AppLanguage &language : kLanguages)
        out.append(QVariantMap{{u"code"_s, language.code},
                               {u"label"_s, language.flag + u' ' + language.nativeName}});
    return out;
}

int ProfileController::languageIndex() const
{
    const QString code = hasProfile() ? m_learner->profile()->language() : QString();
    for (qsizetype i = 0; i < kLanguages.size(); ++i) {
        if (kLanguages.at(i).code == code)
            return int(i);
    }
    // No match, or no profile, gives -1, meaning that no entry of the language list is current.
    return -1;
}

void ProfileController::open(Section section)
{
    // A number from QML that names no view shows the list.
    if (!QMetaEnum::fromType<Section>().valueToKey(int(section)))
        section = Section::List;
    if (m_section == section)
        return;
    m_section = section;
    emit sectionChanged();
}

void ProfileController::back()
{
    open(Section::List);
}

void ProfileController::activate(const QString &id)
{
    // Sections are looked up first, then pages, then logout; an unknown id does nothing.
    if (kSections.contains(id))
        open(kSections.value(id));
    else if (kPages.contains(id))
        emit pageRequested(id);
    else if (id == u"logout"_s)
        logout();
}

void ProfileController::chooseGoal(int goal)
{
    if (m_learner)
        m_learner->setDailyGoal(goal);
}

void ProfileController::chooseTheme(bool light)
{
    if (m_learner)
        m_learner->setLightMode(light);
}

void ProfileController::chooseLanguage(const QString &code)
{
    chooseLanguageAsync(code);
}

// The code is taken by value, since the caller's reference may be gone once the coroutine has
// suspended.
QCoro::Task<void> ProfileController::chooseLanguageAsync(QString code)
{
    // Choosing the current language again writes nothing.
    if (!hasProfile() || code.isEmpty() || m_learner->profile()->language() == code)
        co_return;
    LearnerState::ProfileUpdate change;
    change.language = code;
    co_await update(change);
}

void ProfileController::logout()
{
    emit signOutRequested();
}

// Shared write path for name and language. It catches every exception, so callers can await it
// without a handler, and it uses no member after the wait.
QCoro::Task<void> ProfileController::update(LearnerState::ProfileUpdate change)
{
    if (!m_learner)
        co_return;
    try {
        co_await m_learner->updateProfile(change, LearnerState::Announce::beforeWrite);
    } catch (...) {
        // The new value stays in memory and is written with the next change of the profile.
    }
}

void ProfileController::openDialog(Dialog which)
{
    // Refusing while busy keeps the dialog whose operation is running in place, so its result
    // appears there. The enum lookup rejects numbers from QML that name no dialog.
    if (which == Dialog::None || !QMetaEnum::fromType<Dialog>().valueToKey(int(which)) || m_busy)
        return;
    // The old error is cleared before the dialog opens, so a message from an earlier attempt does
    // not show in it.
    setDialogError({});
    setDialog(which);
}

void ProfileController::closeDialog()
{
    if (m_busy)
        return;
    setDialogError({});
    setDialog(Dialog::None);
}

void ProfileController::saveName(const QString &text)
{
    saveNameAsync(text);
}

QCoro::Task<void> ProfileController::saveNameAsync(QString text)
{
    // The dialog closes before the checks and the write, so an empty or unchanged name simply
    // closes it and a slow write does not hold it open.
    closeDialog();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !hasProfile() || trimmed == m_learner->profile()->name())
        co_return;
    LearnerState::ProfileUpdate change;
    change.name = trimmed;
    co_await update(change);
}

void ProfileController::changePassword(const QString &current, const QString &next)
{
    changePasswordAsync(current, next);
}

QCoro::Task<void> ProfileController::changePasswordAsync(QString current, QString next)
{
    // m_busy also guards against a second submission while the first is still waiting.
    if (!m_auth || m_busy)
        co_return;
    // The controller may be destroyed during the wait. The guard pointer and the copied language
    // let the code after it run without touching members until self has been checked.
    const QPointer<ProfileController> self(this);
    const QPointer<AuthService> auth = m_auth;
    const QString language = lang();
    setBusy(true);
    setDialogError({});
    QString failure;
    try {
        co_await auth->changePassword(current, next);
    } catch (...) {
        // An empty failure text stands for success in finishDialog, so the text built here is what
        // keeps the dialog open.
        failure = FailureText::ofAccount(std::current_exception(), language);
    }
    if (!self)
        co_return;
    finishDialog(failure);
}

void ProfileController::deleteAccount(const QString &password)
{
    deleteAccountAsync(password);
}

QCoro::Task<void> ProfileController::deleteAccountAsync(QString password)
{
    if (!hasProfile() || !m_auth || !m_db || m_busy)
        co_return;
    const QPointer<ProfileController> self(this);
    const QPointer<AuthService> auth = m_auth;
    const QPointer<FirestoreService> db = m_db;
    // The user id is copied before the first wait, because the learner or its profile may have
    // changed by the time the data is deleted.
    const QString uid = m_learner->profile()->id();
    const QString language = lang();
    setBusy(true);
    setDialogError({});
    QString failure;
    try {
        // The order matters: a wrong password throws here, before anything has been deleted. The
        // data goes next and the account last, so a failed data deletion leaves the account in
        // place for another try.
        co_await auth->reauthenticate(password);
        if (!db)
            co_return;
        co_await db->deleteUserData(uid);
        if (!auth)
            co_return;
        co_await auth->deleteAccount();
    } catch (...) {
        failure = FailureText::ofAccount(std::current_exception(), language);
    }
    if (!self)
        co_return;
    finishDialog(failure);
}

void ProfileController::finishDialog(const QString &failure)
{
    // The controls are released on both outcomes. Success closes the dialog, while a failure
    // leaves it open with the message so that the user can try again.
    setBusy(false);
    if (failure.isEmpty())
        setDialog(Dialog::None);
    else
        setDialogError(failure);
}

void ProfileController::setDialog(Dialog dialog)
{
    // Like the two setters below, this emits only on a real change, so callers may set the same
    // value repeatedly without causing extra updates in QML.
    if (m_dialog == dialog)
        return;
    m_dialog = dialog;
    emit dialogChanged();
}

void ProfileController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ProfileController::setDialogError(const QString &error)
{
    if (m_dialogError == error)
        return;
    m_dialogError = error;
    emit dialogErrorChanged();
}
