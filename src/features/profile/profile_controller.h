#pragma once

#include "auth_service.h"
#include "firestore_service.h"
#include "learner_state.h"
#include "page_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The learner's settings centre: the category list and the four detail views (account, daily
/// goal, appearance and language, security) with their dialogs. Devices, support and the legal
/// documents are pages of their own, asked for with `pageRequested`.
class ProfileController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(FirestoreService *db READ db WRITE setDb NOTIFY dbChanged)
    /// The category list or the detail view shown in its place.
    Q_PROPERTY(Section section READ section NOTIFY sectionChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString name READ name NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString nameOrDash READ nameOrDash NOTIFY profileChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY profileChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList goals READ goals NOTIFY profileChanged)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY profileChanged)
    Q_PROPERTY(bool lightMode READ lightMode NOTIFY profileChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY profileChanged)
    Q_PROPERTY(Dialog dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// What went wrong in the open dialog, for the learner.
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogErrorChanged)

public:
    enum class Section
    {
        /// The category list.
        List,
        Account,
        Goal,
        Design,
        Security
    };
    Q_ENUM(Section)
    /// The open dialog, if any.
    enum class Dialog
    {
        None,
        Name,
        Password,
        Delete
    };
    Q_ENUM(Dialog)

    static constexpr int kGoals[] = {20, 30, 60, 100};

    explicit ProfileController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    AuthService *auth() const { return m_auth; }
    void setAuth(AuthService *auth);
    FirestoreService *db() const { return m_db; }
    void setDb(FirestoreService *db);

    Section section() const { return m_section; }
    bool hasProfile() const;
    QString name() const;
    QString email() const;
    /// The name, else the part of the e-mail before "@".
    QString displayName() const;
    QString nameOrDash() const;
    /// The first letter of the name, else of the e-mail, upper-cased; "?" without either.
    QString avatarLetter() const;
    /// The category rows: `id`, `icon` (a resource URL), `color`, `title`, `subtitle`.
    QVariantList categories() const;
    /// The goal picker's rows: `value`, `label`, `points` ("30 XP"), `selected`.
    QVariantList goals() const;
    int dailyGoal() const;
    bool lightMode() const;
    /// Every interface language: `code`, `label` (flag and native name).
    QVariantList languages() const;
    int languageIndex() const;
    Dialog dialog() const { return m_dialog; }
    bool busy() const { return m_busy; }
    QString dialogError() const { return m_dialogError; }

    /// Opens a detail view, or the list.
    Q_INVOKABLE void open(ProfileController::Section section);
    /// Back to the category list.
    Q_INVOKABLE void back();
    /// Runs a category row's action: a detail view, or `pageRequested` for "devices",
    /// "support" and "legal", or signing out for "logout".
    Q_INVOKABLE void activate(const QString &id);

    Q_INVOKABLE void chooseGoal(int goal);
    Q_INVOKABLE void chooseTheme(bool light);
    /// Stores the language at once; the interface follows it.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void logout();

    /// Opens a dialog (none while one is busy) and clears the last error.
    Q_INVOKABLE void openDialog(ProfileController::Dialog which);
    Q_INVOKABLE void closeDialog();
    /// Closes the name dialog; a name that is not only blanks is stored trimmed.
    Q_INVOKABLE void saveName(const QString &text);
    /// The dialog closes on success and stays with the error otherwise.
    Q_INVOKABLE void changePassword(const QString &current, const QString &next);
    /// Proves the password, deletes every record and the profile, then the account; the
    /// sign-out that follows brings the login back. A failure keeps the dialog open.
    Q_INVOKABLE void deleteAccount(const QString &password);

    QCoro::Task<void> chooseLanguageAsync(QString code);
    QCoro::Task<void> saveNameAsync(QString text);
    QCoro::Task<void> changePasswordAsync(QString current, QString next);
    QCoro::Task<void> deleteAccountAsync(QString password);

signals:
    void sectionChanged();
    void profileChanged();
    void categoriesChanged();
    void dialogChanged();
    void busyChanged();
    void dialogErrorChanged();
    /// "devices", "support" or "legal".
    void pageRequested(const QString &page);
    /// The learner asked to sign out; whoever owns the session does it.
    void signOutRequested();
    void learnerChanged();
    void authChanged();
    void dbChanged();

protected:
    void onLanguageChanged() override { onProfileChanged(); }

private:
    void onProfileChanged();
    void setDialog(Dialog dialog);
    void setBusy(bool busy);
    void setDialogError(const QString &error);
    /// Ends a dialog's action: closes it, or keeps it open with the failure.
    void finishDialog(const QString &failure);
    /// Writes a profile change; the views follow at once rather than after the write.
    QCoro::Task<void> update(LearnerState::ProfileUpdate change);

    QPointer<LearnerState> m_learner;
    QPointer<AuthService> m_auth;
    QPointer<FirestoreService> m_db;
    Section m_section = Section::List;
    Dialog m_dialog = Dialog::None;
    bool m_busy = false;
    QString m_dialogError;
};
