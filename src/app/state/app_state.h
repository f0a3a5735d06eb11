#pragma once

#include "ai_client.h"
#include "assistant_ai.h"
#include "auth_service.h"
#include "backend/backend_client.h"
#include "coding_ai.h"
#include "course_ai.h"
#include "course_builder.h"
#include "course_store.h"
#include "device_service.h"
#include "embedded_backend.h"
#include "firestore_service.h"
#include "image_search_service.h"
#include "judge_ai.h"
#include "learner_state.h"
#include "lesson_ai.h"
#include "lesson_cache.h"
#include "notices.h"
#include "support_ai.h"
#include "texts.h"
#include "writing_ai.h"

#include <QCoroTask>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

/// Owns the services and the learner's objects for the life of the app, follows who is signed
/// in and chooses the top-level screen. Pages get the objects they need from it; it is offered
/// to QML as a singleton.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY screenChanged)
    Q_PROPERTY(QString startupError READ startupError NOTIFY screenChanged)
    Q_PROPERTY(QString profileError READ profileError NOTIFY screenChanged)
    Q_PROPERTY(QString backendNotice READ backendNotice NOTIFY backendNoticeChanged)
    Q_PROPERTY(bool backendFailed READ backendFailed NOTIFY backendNoticeChanged)
    Q_PROPERTY(Texts *texts READ texts CONSTANT)
    Q_PROPERTY(Notices *notices READ notices CONSTANT)
    Q_PROPERTY(LearnerState *learner READ learner CONSTANT)
    Q_PROPERTY(CourseStore *courses READ courses CONSTANT)
    Q_PROPERTY(CourseBuilder *builder READ builder CONSTANT)
    Q_PROPERTY(LessonCache *lessons READ lessons CONSTANT)
    Q_PROPERTY(AuthService *auth READ auth CONSTANT)
    Q_PROPERTY(FirestoreService *db READ db CONSTANT)
    Q_PROPERTY(DeviceService *devices READ devices CONSTANT)
    Q_PROPERTY(CourseAi *courseAi READ courseAi CONSTANT)
    Q_PROPERTY(LessonAi *lessonAi READ lessonAi CONSTANT)
    Q_PROPERTY(JudgeAi *judgeAi READ judgeAi CONSTANT)
    Q_PROPERTY(CodingAi *codingAi READ codingAi CONSTANT)
    Q_PROPERTY(WritingAi *writingAi READ writingAi CONSTANT)
    Q_PROPERTY(SupportAi *supportAi READ supportAi CONSTANT)
    Q_PROPERTY(AssistantAi *assistantAi READ assistantAi CONSTANT)
    Q_PROPERTY(ImageSearchService *images READ images CONSTANT)

public:
    /// What the root shows, in the order of its tests.
    enum class Screen
    {
        Splash,
        Login,
        Onboarding,
        Home,
        /// Signed in, but the profile could not be read: say so and offer to try again.
        ProfileFailed,
        StartupFailed
    };
    Q_ENUM(Screen)

    AppState(BackendClient &client, QSettings &preferences, ModelSettings models = {},
             QObject *parent = nullptr);
    ~AppState() override;

    static void setInstance(AppState *state);
    static AppState *instance();
    static AppState *create(QQmlEngine *, QJSEngine *);

    /// Subscribes to the sign-in state and loads the profile of a stored session.
    void start();
    /// The backend could not be reached at start; the root shows this text.
    void failStartup(const QString &message);
    /// Looks after the app's own backend once it runs: the client follows its address and,
    /// when a request finds it gone, waits for it; the window says when it stays away; what
    /// could not be written meanwhile is written when it is back.
    void supervise(EmbeddedBackend *backend);

    Texts *texts() { return &m_texts; }
    Notices *notices() { return &m_notices; }
    LearnerState *learner() { return &m_learner; }
    CourseStore *courses() { return &m_courses; }
    CourseBuilder *builder() { return &m_builder; }
    LessonCache *lessons() { return &m_lessons; }
    AuthService *auth() { return &m_auth; }
    FirestoreService *db() { return &m_db; }
    DeviceService *devices() { return &m_devices; }
    /// The one client of the AI functions, under the area classes below.
    AiClient &ai() { return m_ai; }
    CourseAi *courseAi() { return &m_courseAi; }
    LessonAi *lessonAi() { return &m_lessonAi; }
    JudgeAi *judgeAi() { return &m_judgeAi; }
    CodingAi *codingAi() { return &m_codingAi; }
    WritingAi *writingAi() { return &m_writingAi; }
    SupportAi *supportAi() { return &m_supportAi; }
    AssistantAi *assistantAi() { return &m_assistantAi; }
    ImageSearchService *images() { return &m_images; }

    bool loading() const { return m_loading; }
    bool isLoggedIn() const { return m_auth.currentUser().has_value(); }
    Screen screen() const;
    QString startupError() const { return m_startupError; }
    /// Why the signed-in learner's profile could not be read (empty when it could).
    QString profileError() const { return m_profileError; }
    bool heartbeatRunning() const { return m_deviceTimer != nullptr; }
    /// What the window says about the app's own backend while it is away (empty when fine).
    QString backendNotice() const;
    bool backendFailed() const;

    /// Signs out: forgets this installation at the backend, ends the session, clears the
    /// learner.
    QCoro::Task<void> logout();
    Q_INVOKABLE void signOut();
    /// Reads the signed-in learner's profile again after it failed.
    Q_INVOKABLE void retryProfile();
    /// Starts the app's own backend again after it could not be.
    Q_INVOKABLE void retryBackend();
    /// One heartbeat: signs out when the backend says this installation was revoked.
    QCoro::Task<void> touchDevice();

signals:
    void screenChanged();
    void backendNoticeChanged();

private:
    QCoro::Task<void> loadProfile(QString uid, QString email);
    void onAuthEvent(const AuthEvent &event);
    void clearLearner();
    void startHeartbeat();
    /// Tells the root when what it shows may have changed.
    void refreshScreen();
    void onBackendStatus();

    BackendClient &m_client;
    Texts m_texts;
    Notices m_notices;
    AuthService m_auth;
    FirestoreService m_db;
    DeviceService m_devices;
    AiClient m_ai;
    // One object per area of AI calls, all over the one client.
    CourseAi m_courseAi{m_ai, this};
    LessonAi m_lessonAi{m_ai, this};
    JudgeAi m_judgeAi{m_ai, this};
    CodingAi m_codingAi{m_ai, this};
    WritingAi m_writingAi{m_ai, this};
    SupportAi m_supportAi{m_ai, this};
    AssistantAi m_assistantAi{m_ai, this};
    CourseStore m_courses;
    LearnerState m_learner;
    CourseBuilder m_builder;
    LessonCache m_lessons;
    ImageSearchService m_images;
    bool m_loading = true;
    std::unique_ptr<QTimer> m_deviceTimer;
    QString m_startupError;
    QString m_profileError;
    bool m_started = false;
    // What the root was last told.
    Screen m_shownScreen = Screen::Splash;
    bool m_shownLoading = true;
    EmbeddedBackend *m_backend = nullptr;
    // A short absence (a restart takes a moment) is not worth a word.
    QTimer m_backendQuiet;
    bool m_backendAway = false;
};
