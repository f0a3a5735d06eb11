#include "app_state.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

AppState *g_instance = nullptr;
constexpr int kHeartbeatMs = 300 * 1000;

} // namespace

AppState::AppState(BackendClient &client, QSettings &preferences, ModelSettings models,
                   QObject *parent)
    : QObject(parent), m_texts(this), m_notices(m_texts, this), m_auth(client, this),
      m_db(client, this), m_devices(client, preferences, {}, this),
      m_orchestra(client, std::move(models), this), m_courses(m_db, this),
      m_learner(m_db, m_courses, this)
{
    // The texts follow the learner's language; the root follows the onboarding's end.
    connect(&m_learner, &LearnerState::languageChanged, this,
            [this] { m_texts.setLanguage(m_learner.language()); });
    connect(&m_learner, &LearnerState::profileChanged, this, &AppState::refreshScreen);
    if (!Texts::instance())
        Texts::setInstance(&m_texts);
}

AppState::~AppState()
{
    m_deviceTimer.reset();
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
    QQmlEngine::setObjectOwnership(g_instance, QQmlEngine::CppOwnership);
    return g_instance;
}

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
    if (!user || user->id.isEmpty())
        user = m_auth.currentUser();
    if (!user) {
        // Also a sign-out that did not pass through logout (account deleted, session ended).
        clearLearner();
        m_loading = false;
        refreshScreen();
        return;
    }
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
    if (current && current->id == uid) {
        m_courses.setOwner(loaded ? uid : QString());
        m_learner.setProfile(loaded);
        m_profileError = failure;
    } else if (!current) {
        clearLearner();
    }
    m_loading = false;
    refreshScreen();
    co_await touchDevice();
}

void AppState::retryProfile()
{
    const auto user = m_auth.currentUser();
    if (user && !m_loading)
        loadProfile(user->id, user->email);
}

QCoro::Task<void> AppState::touchDevice()
{
    if (!m_learner.profile())
        co_return;
    const bool revoked = co_await m_devices.touch();
    if (revoked) {
        co_await logout();
        co_return;
    }
    startHeartbeat();
}

void AppState::startHeartbeat()
{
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
    m_deviceTimer.reset();
    co_await m_devices.forgetThisDevice();
    co_await m_auth.logout();
    clearLearner();
    refreshScreen();
}

void AppState::signOut()
{
    logout();
}
