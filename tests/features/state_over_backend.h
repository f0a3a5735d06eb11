#pragma once

// An application state over a real morvik-backend, as the feature tests and the screenshot
// tool need it: a client, its preferences in a temporary folder, and the state started.

#include "../server/backend_fixture.h"
#include "../support/run_task.h"
#include "app_state.h"
#include "backend/backend_client.h"
#include "backend/session_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

/// Settings for a backend that many sign-ups and resets in a row do not run into its limits.
inline QVariantMap roomyBackendSettings()
{
    return {{QStringLiteral("auth/sign_ups_per_address"), 10000},
            {QStringLiteral("auth/sign_in_attempts_per_address"), 10000},
            {QStringLiteral("auth/sign_in_failures_per_account"), 10000},
            {QStringLiteral("auth/recover_interval_seconds"), 0}};
}

/// The roomy settings with the scripted AI provider at `providerUrl` behind the backend, and no
/// per-learner limits on AI calls, so that a test's many calls are never refused.
inline QVariantMap providerBackendSettings(const QString &providerUrl)
{
    QVariantMap settings = roomyBackendSettings();
    settings.insert(QStringLiteral("ai/base_url"), providerUrl);
    settings.insert(QStringLiteral("ai/api_key"), QStringLiteral("k"));
    settings.insert(QStringLiteral("limits/ai_requests_per_minute"), 0);
    settings.insert(QStringLiteral("limits/ai_tokens_per_day"), 0);
    return settings;
}

/// Gives a page's controller what its page gives it: each of the state's parts (texts,
/// notices, learner, courses, the course builder, the services and the AI areas) for which it has a
/// property of that name.
inline void giveParts(QObject &controller, AppState &state)
{
    const QList<std::pair<const char *, QObject *>> parts{
        {"texts", state.texts()},
        {"notices", state.notices()},
        {"learner", state.learner()},
        {"courses", state.courses()},
        {"auth", state.auth()},
        {"db", state.db()},
        {"service", state.devices()},
        {"builder", state.builder()},
        {"lessons", state.lessons()},
        {"images", state.images()},
        {"courseAi", state.courseAi()},
        {"lessonAi", state.lessonAi()},
        {"judgeAi", state.judgeAi()},
        {"codingAi", state.codingAi()},
        {"writingAi", state.writingAi()},
        {"supportAi", state.supportAi()},
        {"assistantAi", state.assistantAi()},
        {"orchestra", state.orchestra()}}; // the practice runner's judge, by its old name
    const QMetaObject *meta = controller.metaObject();
    for (const auto &[name, part] : parts) {
        if (meta->indexOfProperty(name) >= 0)
            controller.setProperty(name, QVariant::fromValue(part));
    }
}

class StateOverBackend
{
public:
    explicit StateOverBackend(const QString &url, const QString &key)
        : client(QUrl(url), key, std::make_unique<MemorySessionStore>()),
          preferences(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat)
    {
        run(client.initialize());
        state = std::make_unique<AppState>(client, preferences);
        state->start();
    }
    explicit StateOverBackend(const Backend &backend)
        : StateOverBackend(backend.url(), backend.key())
    {}
    ~StateOverBackend() { state.reset(); }

    /// Waits until the state shows `screen`; false when it does not within a generous time.
    bool waitFor(AppState::Screen screen, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([this, screen] { return state->screen() == screen; }, timeoutMs);
    }

    /// Signs a new learner up and waits until the profile is there (the onboarding is due).
    bool signUp(const QString &email, const QString &password = QStringLiteral("secret-1"))
    {
        run(state->auth()->registerUser(email, password));
        return waitFor(AppState::Screen::Onboarding);
    }

    QString accessToken() const
    {
        const auto session = client.currentSession();
        return session ? session->accessToken : QString();
    }

    QTemporaryDir dir;
    BackendClient client;
    QSettings preferences;
    std::unique_ptr<AppState> state;
};
