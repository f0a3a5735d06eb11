#include "app_state.h"

#include "learning/day.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QLocale>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

AppState *g_instance = nullptr;
constexpr int kHeartbeatMs = 300 * 1000;

} // namespace

AppState::AppState(BackendClient &client, QSettings &preferences, ModelSettings models,
                   QObject *parent)
    : QObject(parent), m_client(client), m_auth(std::make_unique<AuthService>(client)),
      m_db(std::make_unique<FirestoreService>(client)),
      m_devices(std::make_unique<DeviceService>(client, preferences)),
      m_orchestra(std::make_unique<OrchestraService>(client, std::move(models)))
{}

void AppState::showAiError(std::exception_ptr failure)
{
    emit notice(aiErrorText(failure, s()));
}

AppState::~AppState()
{
    m_deviceTimer.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

void AppState::setInstance(AppState *state)
{
    g_instance = state;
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
    if (isLoggedIn() && m_profile)
        return m_profile->onboardingComplete() ? Screen::Home : Screen::Onboarding;
    return Screen::Login;
}

bool AppState::lightMode() const
{
    return m_profile && m_profile->progress().value(u"theme"_s).toString() == u"light"_s;
}

QString AppState::lang() const
{
    return m_profile ? m_profile->language() : u"en"_s;
}

bool AppState::rightToLeft() const
{
    return QLocale(lang()).textDirection() == Qt::RightToLeft;
}

QString AppState::tr(const QString &key, const QVariantMap &params) const
{
    StringParams list;
    for (auto it = params.begin(); it != params.end(); ++it)
        list.append({it.key(), it.value().toString()});
    return s().t(key, list);
}

QJSValue AppState::tFunction() const
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return {};
    if (m_lookupEngine != engine) {
        m_lookupEngine = engine;
        const QJSValue self = engine->newQObject(const_cast<AppState *>(this));
        m_tFunction = engine
                          ->evaluate(u"(function (s) { return function (key) { "
                                     u"return s.lookup(key) } })"_s)
                          .call({self});
        m_trFunction = engine
                           ->evaluate(u"(function (s) { return function (key, params) { "
                                      u"return s.lookupWith(key, params || {}) } })"_s)
                           .call({self});
    }
    return m_tFunction;
}

QJSValue AppState::trFunction() const
{
    tFunction();
    return m_trFunction;
}

void AppState::failStartup(const QString &message)
{
    m_startupError = message;
    m_loading = false;
    emit changed();
}

void AppState::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const auto user = m_auth->currentUser()) {
        loadProfile(user->id, user->email);
    } else {
        m_loading = false;
        emit changed();
    }
    m_auth->listen(this, [this](const AuthEvent &event) { onAuthEvent(event); });
}

void AppState::onAuthEvent(const AuthEvent &event)
{
    std::optional<AuthUser> user;
    if (event.session)
        user = event.session->user;
    if (!user || user->id.isEmpty())
        user = m_auth->currentUser();
    if (!user) {
        // Also a sign-out that did not pass through logout (account deleted, session ended).
        clearLearner();
        m_loading = false;
        emit changed();
        return;
    }
    if (!m_profile || m_profile->id() != user->id)
        loadProfile(user->id, user->email);
}

void AppState::clearLearner()
{
    m_deviceTimer.reset();
    m_profile.reset();
    // A new list, so nothing of this learner is shown to the next one.
    m_projects = {};
    m_projectsLoaded = false;
    m_srs = SrsDeck();
}

QCoro::Task<void> AppState::loadProfile(QString uid, QString email)
{
    m_loading = true;
    emit changed();
    std::optional<UserProfile> loaded;
    try {
        UserProfile p = co_await m_db->ensureProfile(uid, email);
        loaded = co_await applyDailyLogic(p, QDateTime::currentDateTime());
    } catch (...) {
        loaded.reset();
    }
    // A result for someone who is no longer signed in is dropped.
    const auto current = m_auth->currentUser();
    if (current && current->id == uid) {
        m_profile = loaded;
        m_srs = loaded ? SrsDeck::fromJson(loaded->progress().value(u"srs"_s)) : SrsDeck();
    } else if (!current) {
        m_profile.reset();
        m_srs = SrsDeck();
    }
    m_loading = false;
    emit changed();
    co_await touchDevice();
}

QCoro::Task<UserProfile> AppState::applyDailyLogic(UserProfile profile, QDateTime now)
{
    const QString today = Day::today(now);
    if (profile.lastActiveDay() == today)
        co_return profile;
    const QJsonObject columns{{u"last_active_day"_s, today}};
    co_await m_db->updateFields(profile.id(), columns);
    co_return profile.copyWith({.lastActiveDay = today});
}

QCoro::Task<void> AppState::touchDevice()
{
    if (!m_profile)
        co_return;
    const bool revoked = co_await m_devices->touch();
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
        if (!m_profile)
            co_return;
        const bool revoked = co_await m_devices->touch();
        if (revoked)
            co_await logout();
    });
    m_deviceTimer->start();
}

QCoro::Task<void> AppState::logout()
{
    m_deviceTimer.reset();
    co_await m_devices->forgetThisDevice();
    co_await m_auth->logout();
    clearLearner();
    emit changed();
}

void AppState::signOut()
{
    logout();
}

QCoro::Task<void> AppState::updateProfile(ProfileUpdate update)
{
    if (!m_profile)
        co_return;
    m_profile = m_profile->copyWith({.name = update.name,
                                     .language = update.language,
                                     .learningStyle = update.learningStyle,
                                     .onboardingComplete = update.onboardingComplete});
    co_await m_db->saveProfile(*m_profile);
    emit changed();
}

QCoro::Task<void> AppState::refreshProfile()
{
    const auto user = m_auth->currentUser();
    if (!user)
        co_return;
    try {
        m_profile = co_await m_db->ensureProfile(user->id, user->email);
        m_srs = SrsDeck::fromJson(m_profile->progress().value(u"srs"_s));
        emit changed();
    } catch (...) {
    }
}

void AppState::setLightMode(bool light)
{
    if (!m_profile || light == lightMode())
        return;
    setProgress(u"theme"_s, light ? u"light"_s : u"dark"_s);
}

QCoro::Task<void> AppState::setProgress(QString key, QJsonValue value)
{
    if (!m_profile)
        co_return;
    QJsonObject progress = m_profile->progress();
    progress.insert(key, value);
    m_profile = m_profile->copyWith({.progress = progress});
    emit changed();
    const QJsonObject columns{{u"progress"_s, progress}};
    try {
        co_await m_db->updateFields(m_profile->id(), columns);
    } catch (...) {
    }
}

void AppState::setDailyGoal(int goal)
{
    if (!m_profile)
        return;
    QJsonObject progress = m_profile->progress();
    progress.insert(u"daily_goal"_s, goal);
    m_profile = m_profile->copyWith({.progress = progress, .dailyGoal = goal});
    emit changed();
    persistLearning(*m_profile, progress, m_profile->streak());
}

QCoro::Task<void> AppState::persistLearning(UserProfile profile, QJsonObject progress, int streak)
{
    const QJsonObject payload{{u"progress"_s, progress}, {u"streak"_s, streak}};
    if (!m_learningColumnsMissing) {
        QJsonObject full = payload;
        full.insert(u"xp"_s, profile.xp());
        full.insert(u"daily_goal"_s, profile.dailyGoal());
        full.insert(u"longest_streak"_s, profile.longestStreak());
        full.insert(u"last_learn_day"_s, profile.lastLearnDay());
        full.insert(u"streak_freezes"_s, profile.streakFreezes());
        try {
            co_await m_db->updateFields(profile.id(), full);
            co_return;
        } catch (const BackendError &error) {
            if (error.namesMissingColumn())
                m_learningColumnsMissing = true;
        } catch (...) {
        }
    }
    try {
        co_await m_db->updateFields(profile.id(), payload);
    } catch (...) {
    }
}

QCoro::Task<void> AppState::loadProjects()
{
    if (m_projectsLoaded || !m_profile)
        co_return;
    const QString uid = m_profile->id();
    QList<std::shared_ptr<Project>> loaded;
    try {
        const QJsonArray rows = co_await m_db->getItems(uid, u"projects"_s);
        const QDateTime now = QDateTime::currentDateTime();
        for (const QJsonValue &row : rows)
            loaded.append(std::make_shared<Project>(Project::fromItem(row.toObject(), now)));
    } catch (...) {
        loaded.clear();
    }
    if (!m_profile || m_profile->id() != uid) // someone else signed in meanwhile
        co_return;
    m_projects = loaded;
    m_projectsLoaded = true;
    emit changed();
}

QCoro::Task<void> AppState::saveProject(std::shared_ptr<Project> project)
{
    if (!project || project->id.isEmpty())
        co_return;
    project->updatedAt = Project::timeText(QDateTime::currentDateTime());
    const QString id = project->id;
    const QJsonObject data = project->toData();
    co_await m_db->updateItem(id, data);
    emit changed();
}

QCoro::Task<void> AppState::deleteProject(std::shared_ptr<Project> project)
{
    if (!project)
        co_return;
    const QString id = project->id;
    m_projects.removeIf([&id, &project](const std::shared_ptr<Project> &p) {
        return p == project || (!id.isEmpty() && p->id == id);
    });
    emit changed();
    if (!id.isEmpty())
        co_await m_db->deleteItem(id);
}

QCoro::Task<void> AppState::addRecentTopic(QString text)
{
    if (!m_profile)
        co_return;
    QStringList topics{text};
    for (const QString &topic : m_profile->recentTopics()) {
        if (topic != text)
            topics.append(topic);
    }
    topics = topics.mid(0, 8);
    m_profile = m_profile->copyWith({.recentTopics = topics});
    emit changed();
    const QJsonObject columns{{u"recent_topics"_s, QJsonArray::fromStringList(topics)}};
    co_await m_db->updateFields(m_profile->id(), columns);
}

QCoro::Task<void> AppState::completeNode(std::shared_ptr<Project> project, QString nodeId)
{
    if (!project)
        co_return;
    ProjectNode *node = nullptr;
    for (ProjectNode &n : project->nodes) {
        if (n.id == nodeId)
            node = &n;
    }
    if (!node || node->done)
        co_return;
    node->done = true;
    for (const VocabEntry &word : node->words) {
        if (word.term.isEmpty())
            continue;
        const bool known = std::any_of(
            project->vocab.cbegin(), project->vocab.cend(), [&word](const VocabEntry &v) {
                return v.term.compare(word.term, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            project->vocab.append(word);
    }
    co_await saveProject(project);
}

QList<Exercise> AppState::dueReviews() const
{
    return m_srs.dueExercises(QDateTime::currentDateTime(), SrsDeck::systemRandom());
}

int AppState::reviewsCleared(const UserProfile &profile)
{
    return jsonInt(profile.progress().value(u"reviews_cleared"_s)).value_or(0);
}

int AppState::vocabCount() const
{
    int count = 0;
    for (const auto &project : m_projects)
        count += int(project->vocab.size());
    return count;
}

QCoro::Task<SessionOutcome> AppState::finishSession(SessionResult result)
{
    co_return co_await finishSessionAt(result, QDateTime::currentDateTime());
}

QCoro::Task<SessionOutcome> AppState::finishSessionAt(SessionResult result, QDateTime now)
{
    if (!m_profile)
        co_return SessionOutcome::empty(result);
    const auto booking = bookSession(*m_profile, result, m_srs, vocabCount(), now);
    if (!booking) // no answers: nothing changes
        co_return SessionOutcome::empty(result);
    m_profile = booking->profile;
    m_srs = booking->deck;
    emit changed();
    co_await persistLearning(booking->profile, booking->progress, booking->streak);
    co_return booking->outcome;
}
