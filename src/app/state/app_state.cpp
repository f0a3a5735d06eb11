/*
 * Decides which screen the app shows and keeps the signed-in learner, the device check and the
 * backend notice in step with it. Auth events and start lead to loadProfile, which fills the
 * learner and course state and then registers the device; screen derives the result from that
 * state, and refreshScreen announces it when it differs from the last one. A supervised backend
 * reports through onBackendStatus, which drives the notice separately from the screen. start takes
 * effect once, and setInstance must come before QML asks for the singleton.
 */
#include "app_state.h"

#include <QPointer>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

AppState *g_instance = nullptr;
constexpr int kHeartbeatMs = 300 * 1000;
// A restart shorter than this passes without a notice.
constexpr int kBackendQuietMs = 1500;
// How long a request waits for the app's own backend to come back before it fails.
constexpr int kBackendWaitMs = 20000;

} // namespace

AppState::AppState(BackendClient &client, QSettings &preferences, ModelSettings models,
                   QObject *parent)
    : QObject(parent), m_client(client), m_texts(this), m_notices(m_texts, this),
      m_auth(client, this), m_db(client, this), m_devices(client, preferences, {}, this),
      m_ai(client, std::move(models)), m_courses(m_db, this), m_learner(m_db, m_courses, this),
      m_builder(m_courseAi, m_courses, m_learner, this), m_lessons(m_db, m_lessonAi, this),
      m_images(QUrl(ImageSearchService::kDefaultBaseUrl), this)
{
    // The texts follow the learner's language; the root follows the onboarding's end.
    connect(&m_learner, &LearnerState::languageChanged, this,
            [this] { m_texts.setLanguage(m_learner.language()); });
    connect(&m_learner, &LearnerState::profileChanged, this, &AppState::refreshScreen);
    // An instance that is already set is left in place here, whereas setInstance replaces it.
    if (!Texts::instance())
        Texts::setInstance(&m_texts);
    m_backendQuiet.setSingleShot(true);
    m_backendQuiet.setInterval(kBackendQuietMs);
    connect(&m_backendQuiet, &QTimer::timeout, this, [this] {
        // The status is checked again because the backend may have left Restarting by a path that
        // does not stop the timer, such as Stopped.
        if (m_backend && m_backend->status() == EmbeddedBackend::Status::Restarting) {
            m_backendAway = true;
            emit backendNoticeChanged();
        }
    });
    // The notice is translated when it is read, so a visible one must be announced again to change
    // language.
    connect(&m_texts, &Texts::languageChanged, this, [this] {
        if (!backendNotice().isEmpty())
            emit backendNoticeChanged();
    });
}

AppState::~AppState()
{
    m_deviceTimer.reset();
    // Each global is cleared only if it still points here, so destroying one state cannot unset
    // another.
    if (g_instance == this)
        g_instance = nullptr;
    if (Texts::instance() == &m_texts)
        Texts::setInstance(nullptr);
}

void AppState::setInstance(AppState *state)
{
    g_instance = state;
    Texts::setInstance(state ? state->texts() : nullptr);
}

AppState *AppState::instance()
{
    return g_instance;
}

AppState *AppState::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership and delete an object that C++ code owns.
    QQmlEngine::setObjectOwnership(g_instance, QQmlEngine::CppOwnership);
    return g_instance;
}

// The order of the checks is the priority: a startup error hides everything, and loading hides any
// profile or profile error. A profile that is present wins over a stored error.
AppState::Screen AppState::screen() const
{
    if (!m_startupError.isEmpty())
        return Screen::StartupFailed;
    if (m_loading)
        return Screen::Splash;
    if (isLoggedIn() && m_learner.profile())
        return m_learner.profile()->onboardingComplete() ? Screen::Home : Screen::Onboarding;
    if (isLoggedIn() && !m_profileError.isEmpty())
        return Screen::ProfileFailed;
    return Screen::Login;
}

void AppState::refreshScreen()
{
    // Loading is compared as well as the screen, so a change in it is announced even when the
    // screen stays the same. Repeated calls without a change emit nothing.
    const Screen now = screen();
    if (now == m_shownScreen && m_loading == m_shownLoading)
        return;
    m_shownScreen = now;
    m_shownLoading = m_loading;
    emit screenChanged();
}

void AppState::failStartup(const QString &message)
{
    m_startupError = message;
    m_loading = false;
    refreshScreen();
}

void AppState::start()
{
    if (m_started)
        return;
    m_started = true;
    // loadProfile runs at once up to its first suspension, so loading is already set when the
    // listener is added below.
    if (const auto user = m_auth.currentUser()) {
        loadProfile(user->id, user->email);
    } else {
        m_loading = false;
        refreshScreen();
    }
    m_auth.listen(this, [this](const AuthEvent &event) { onAuthEvent(event); });
}

void AppState::onAuthEvent(const AuthEvent &event)
{
    std::optional<AuthUser> user;
    if (event.session)
        user = event.session->user;
    // An event without a usable user falls back on the client's current one, so only a missing
    // user in both places counts as signed out.
    if (!user || user->id.isEmpty())
        user = m_auth.currentUser();
    if (!user) {
        // Also a sign-out that did not pass through logout (account deleted, session ended).
        clearLearner();
        m_loading = false;
        refreshScreen();
        return;
    }
    // Further events for the learner already loaded do not fetch the profile again.
    if (!m_learner.profile() || m_learner.id() != user->id)
        loadProfile(user->id, user->email);
}

void AppState::clearLearner()
{
    m_deviceTimer.reset();
    m_profileError.clear();
    m_learner.clear();
    m_courses.setOwner({});
}

// The arguments are taken by value because the coroutine outlives the caller's strings while it is
// suspended.
QCoro::Task<void> AppState::loadProfile(QString uid, QString email)
{
    m_loading = true;
    m_profileError.clear();
    refreshScreen();
    std::optional<UserProfile> loaded;
    QString failure;
    try {
        loaded = co_await m_learner.fetch(uid, email, QDateTime::currentDateTime());
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = m_texts.t(u"errorGeneric"_s);
    }
    // A result for someone who is no longer signed in is dropped.
    const auto current = m_auth.currentUser();
    // Loading is still true here, so a refresh set off by setProfile keeps the splash; the outcome
    // appears only after the flag drops below. After a failed fetch the courses get an empty
    // owner.
    if (current && current->id == uid) {
        m_courses.setOwner(loaded ? uid : QString());
        m_learner.setProfile(loaded);
        m_profileError = failure;
    } else if (!current) {
        clearLearner();
    }
    m_loading = false;
    refreshScreen();
    // Comes after the refresh, so the device call does not delay the screen.
    co_await touchDevice();
}

void AppState::retryProfile()
{
    const auto user = m_auth.currentUser();
    // A retry during a load is ignored, so repeated presses do not start parallel fetches.
    if (user && !m_loading)
        loadProfile(user->id, user->email);
}

QCoro::Task<void> AppState::touchDevice()
{
    if (!m_learner.profile())
        co_return;
    // A device revoked elsewhere is signed out here; otherwise the periodic check begins.
    const bool revoked = co_await m_devices.touch();
    if (revoked) {
        co_await logout();
        co_return;
    }
    startHeartbeat();
}

void AppState::startHeartbeat()
{
    // Assigning a new timer destroys the previous one, so at most one heartbeat runs however many
    // profiles are loaded.
    m_deviceTimer = std::make_unique<QTimer>();
    m_deviceTimer->setInterval(kHeartbeatMs);
    connect(m_deviceTimer.get(), &QTimer::timeout, this, [this]() -> QCoro::Task<void> {
        if (!m_learner.profile())
            co_return;
        const bool revoked = co_await m_devices.touch();
        if (revoked)
            co_await logout();
    });
    m_deviceTimer->start();
}

QCoro::Task<void> AppState::logout()
{
    // The timer goes first so that no new heartbeat touches the device during the waits below. The
    // device is then forgotten before the session is ended.
    m_deviceTimer.reset();
    co_await m_devices.forgetThisDevice();
    co_await m_auth.logout();
    clearLearner();
    refreshScreen();
}

void AppState::signOut()
{
    // The task is not awaited: it runs up to its first suspension now and finishes later from the
    // event loop.
    logout();
}

void AppState::supervise(EmbeddedBackend *backend)
{
    m_backend = backend;
    if (!backend)
        return;
    // A backend that comes back may have another URL or key, and the client must follow it.
    connect(backend, &EmbeddedBackend::addressChanged, this,
            [this](const QUrl &url, const QString &key) { m_client.configure(url, key); });
    connect(backend, &EmbeddedBackend::statusChanged, this, &AppState::onBackendStatus);
    // The client keeps these callbacks, so they hold a guarded pointer: once the backend is
    // destroyed, away answers false and wait gives up at once.
    QPointer<EmbeddedBackend> watched(backend);
    BackendClient::Recovery recovery;
    recovery.away = [watched] {
        return watched && watched->status() != EmbeddedBackend::Status::Running;
    };
    recovery.wait = [watched]() -> QCoro::Task<bool> {
        if (!watched)
            co_return false;
        co_return co_await watched->reachAgain(kBackendWaitMs);
    };
    m_client.setRecovery(std::move(recovery));
}

// The flag m_backendAway means that the learner should see a notice. A restart that ends after 800
// ms stops the timer first, so nothing is shown; one that takes 3 s shows the notice at 1.5 s and
// removes it at 3 s. Failed skips the delay.
void AppState::onBackendStatus()
{
    switch (m_backend->status()) {
    case EmbeddedBackend::Status::Restarting:
        if (m_backendAway)
            emit backendNoticeChanged(); // from "cannot start" to "starting again"
        else if (!m_backendQuiet.isActive())
            m_backendQuiet.start();
        break;
    case EmbeddedBackend::Status::Running: {
        m_backendQuiet.stop();
        // Remembered before the flag is cleared, so the removal is announced only if a notice was
        // up.
        const bool told = m_backendAway;
        m_backendAway = false;
        if (told)
            emit backendNoticeChanged();
        // What the learner did meanwhile is written now, not with the next session.
        m_learner.writeUnsaved();
        break;
    }
    case EmbeddedBackend::Status::Failed:
        m_backendQuiet.stop();
        m_backendAway = true;
        emit backendNoticeChanged();
        break;
    case EmbeddedBackend::Status::Stopped:
        break;
    }
}

bool AppState::backendFailed() const
{
    return m_backend && m_backend->status() == EmbeddedBackend::Status::Failed;
}

QString AppState::backendNotice() const
{
    // Stays empty during the quiet period, although the backend is already restarting.
    if (!m_backend || !m_backendAway)
        return {};
    if (backendFailed())
        return m_texts.t(u"backendFailed"_s).arg(m_backend->lastError());
    return m_texts.t(u"backendRestarting"_s);
}

void AppState::retryBackend()
{
    // Has an effect only after a failure; a restart under way is left alone.
    if (backendFailed())
        m_backend->retry();
}
