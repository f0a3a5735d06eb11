#pragma once

// An application state over a real morvik-backend, as the feature tests and the screenshot
// tool need it: a client, its preferences in a temporary folder, and the state started.

#include "../server/backend_fixture.h"
#include "../support/run_task.h"
#include "app_state.h"
#include "backend/backend_client.h"
#include "backend/session_store.h"

#include <QMetaProperty>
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

/// Gives a page's controller what its page gives it: each of the state's parts (its object
/// properties: texts, notices, learner, courses, the course builder, the services and the AI
/// areas) for which the controller has a property of that name, and the devices as `service`.
inline void giveParts(QObject &controller, AppState &state)
{
    const QMetaObject *meta = controller.metaObject();
    const auto give = [&controller, meta](const char *name, QObject *part) {
        if (meta->indexOfProperty(name) >= 0)
            controller.setProperty(name, QVariant::fromValue(part));
    };
    const QMetaObject *parts = state.metaObject();
    for (int i = parts->propertyOffset(); i < parts->propertyCount(); ++i) {
        const QMetaProperty part = parts->property(i);
        if (part.metaType().flags().testFlag(QMetaType::PointerToQObject))
            give(part.name(), part.read(&state).value<QObject *>());
    }
    give("service", state.devices());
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
