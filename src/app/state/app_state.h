#pragma once

#include "auth_service.h"
#include "backend/backend_client.h"
#include "device_service.h"
#include "firestore_service.h"
#include "l10n/app_strings.h"
#include "learning/session_booking.h"
#include "learning/srs_deck.h"
#include "models/project.h"
#include "models/user_profile.h"
#include "orchestra_service.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

/// The application's state hub: the services, the signed-in learner's profile and the choice
/// of the top-level screen. One instance, made in main and offered to QML as a singleton.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(Screen screen READ screen NOTIFY changed)
    Q_PROPERTY(QString startupError READ startupError NOTIFY changed)
    Q_PROPERTY(bool lightMode READ lightMode NOTIFY changed)
    Q_PROPERTY(QString lang READ lang NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
    Q_PROPERTY(QString profileEmail READ profileEmail NOTIFY changed)
    Q_PROPERTY(QString profileLanguage READ profileLanguage NOTIFY changed)
    Q_PROPERTY(bool projectsLoaded READ projectsLoaded NOTIFY changed)
    Q_PROPERTY(int dueReviewCount READ dueReviewCount NOTIFY changed)
    // Text lookups for views: `AppState.t(key)` and `AppState.tr(key, params)`. They are
    // functions offered as properties, so a binding that calls one is re-evaluated when the
    // language changes, which a plain invokable would not be.
    Q_PROPERTY(QJSValue t READ tFunction NOTIFY changed)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY changed)

public:
    /// What the root shows, in the order of its tests.
    enum class Screen
    {
        Splash,
        Login,
        Onboarding,
        Home,
        StartupFailed
    };
    Q_ENUM(Screen)

    /// Fields of `updateProfile`; unset ones stay.
    struct ProfileUpdate
    {
        std::optional<QString> name = std::nullopt;
        std::optional<QString> language = std::nullopt;
        std::optional<QString> learningStyle = std::nullopt;
        std::optional<bool> onboardingComplete = std::nullopt;
    };

    AppState(BackendClient &client, QSettings &preferences, ModelSettings models = {},
             QObject *parent = nullptr);
    ~AppState() override;

    static void setInstance(AppState *state);
    static AppState *instance();
    static AppState *create(QQmlEngine *, QJSEngine *);

    /// Subscribes to the sign-in state and loads the profile of a stored session (`_init`).
    void start();
    /// The backend could not be reached at start; the root shows this text.
    void failStartup(const QString &message);

    AuthService &auth() { return *m_auth; }
    FirestoreService &db() { return *m_db; }
    DeviceService &devices() { return *m_devices; }
    OrchestraService &orchestra() { return *m_orchestra; }

    const std::optional<UserProfile> &profile() const { return m_profile; }
    bool loading() const { return m_loading; }
    bool isLoggedIn() const { return m_auth->currentUser().has_value(); }
    Screen screen() const;
    QString startupError() const { return m_startupError; }
    bool lightMode() const;
    QString lang() const;
    bool rightToLeft() const;
    bool hasProfile() const { return m_profile.has_value(); }
    QString profileName() const { return m_profile ? m_profile->name() : QString(); }
    QString profileEmail() const { return m_profile ? m_profile->email() : QString(); }
    QString profileLanguage() const
    {
        return m_profile ? m_profile->language() : QStringLiteral("en");
    }
    bool learningColumnsMissing() const { return m_learningColumnsMissing; }
    bool heartbeatRunning() const { return m_deviceTimer != nullptr; }

    AppStrings s() const { return AppStrings(lang()); }
    QString t(const QString &key) const { return s().t(key); }
    QString tr(const QString &key, const QVariantMap &params) const;
    Q_INVOKABLE QString lookup(const QString &key) const { return t(key); }
    Q_INVOKABLE QString lookupWith(const QString &key, const QVariantMap &params) const
    {
        return tr(key, params);
    }
    QJSValue tFunction() const;
    QJSValue trFunction() const;

    QCoro::Task<void> updateProfile(ProfileUpdate update);
    QCoro::Task<void> refreshProfile();
    QCoro::Task<void> logout();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void setLightMode(bool light);
    Q_INVOKABLE void setDailyGoal(int goal);
    /// Stores one value under a key of the progress map and writes the map.
    QCoro::Task<void> setProgress(QString key, QJsonValue value);
    /// Writes a booking; failures are swallowed after the in-memory state was updated.
    QCoro::Task<void> persistLearning(UserProfile profile, QJsonObject progress, int streak);

    // Courses. Screens share the project objects and change them in place, then save.
    const QList<std::shared_ptr<Project>> &projects() const { return m_projects; }
    bool projectsLoaded() const { return m_projectsLoaded; }
    /// Fetches the learner's courses once; one unreadable record empties the list.
    QCoro::Task<void> loadProjects();
    /// Rewrites a stored course (nothing for one without id); store errors reach the caller.
    QCoro::Task<void> saveProject(std::shared_ptr<Project> project);
    /// Takes the course off the list first, then deletes its record.
    QCoro::Task<void> deleteProject(std::shared_ptr<Project> project);
    /// Puts a topic first in the recent topics (at most 8, no repeats) and writes them.
    QCoro::Task<void> addRecentTopic(QString text);
    /// Marks a block done, adds its new words to the course's vocabulary and saves.
    QCoro::Task<void> completeNode(std::shared_ptr<Project> project, QString nodeId);

    // Learning: the review deck and the booking of a finished session.
    const SrsDeck &srs() const { return m_srs; }
    int dueReviewCount() const { return m_srs.dueCount(QDateTime::currentDateTime()); }
    QList<Exercise> dueReviews() const;
    /// The running total of reviews answered right ("reviews_cleared"), 0 when missing.
    static int reviewsCleared(const UserProfile &profile);
    /// Vocabulary entries over all loaded courses.
    int vocabCount() const;
    /// Books a session: points, level, streak, deck, badges; one write of the profile row.
    /// Never fails: write failures are swallowed after the in-memory state changed.
    QCoro::Task<SessionOutcome> finishSession(SessionResult result);
    /// The same with an explicit present (tests).
    QCoro::Task<SessionOutcome> finishSessionAt(SessionResult result, QDateTime now);

    /// Day logic with an explicit present (tests pass it; the app passes the clock).
    QCoro::Task<UserProfile> applyDailyLogic(UserProfile profile, QDateTime now);
    /// One heartbeat: signs out when the backend says this installation was revoked.
    QCoro::Task<void> touchDevice();

    /// Shows a failed AI call as a notice (the message of a sign-in failure, else the generic
    /// error text).
    void showAiError(std::exception_ptr failure);

signals:
    void changed();
    /// A short notice for the window's snack bar.
    void notice(const QString &message);

private:
    QCoro::Task<void> loadProfile(QString uid, QString email);
    void onAuthEvent(const AuthEvent &event);
    void clearLearner();
    void startHeartbeat();

    BackendClient &m_client;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<FirestoreService> m_db;
    std::unique_ptr<DeviceService> m_devices;
    std::unique_ptr<OrchestraService> m_orchestra;
    std::optional<UserProfile> m_profile;
    bool m_loading = true;
    std::unique_ptr<QTimer> m_deviceTimer;
    bool m_learningColumnsMissing = false;
    QString m_startupError;
    QList<std::shared_ptr<Project>> m_projects;
    bool m_projectsLoaded = false;
    SrsDeck m_srs;
    quint64 m_loadGeneration = 0;
    bool m_started = false;
    // The lookup functions, made in the engine that asks for them.
    mutable QPointer<QJSEngine> m_lookupEngine;
    mutable QJSValue m_tFunction;
    mutable QJSValue m_trFunction;
};

/// For a view's controller: points `current` at `next`, following that state's changes with
/// `onChange` and no longer the old state's. False when it was that state already.
template<typename Receiver, typename Slot>
bool followState(QPointer<AppState> &current, AppState *next, Receiver *receiver, Slot onChange)
{
    if (current == next)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (next)
        QObject::connect(next, &AppState::changed, receiver, onChange);
    return true;
}
