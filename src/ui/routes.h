#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The app's pages, each with its file and whether the app has it yet, in one table
/// (routes.cpp). Controllers and pages ask for a page by its route, never by its file, so a
/// wrong address fails the route test instead of dimming an entry; a page that coming work adds
/// is a route marked not built, whose entry stays dimmed until the flag is turned.
class Routes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// Named after the page's QML type; the table in routes.cpp keeps this order.
    enum Page
    {
        // The window's top-level screens.
        SplashLoader,
        LoginFlow,
        OnboardingPage,
        HomeRoot,
        ProfileFailedPage,
        StartupFailedPage,
        // On top of the login.
        RegisterPage,
        ForgotPasswordPage,
        // Courses.
        ProjectPage,
        VocabListPage,
        NodeTaskPage,
        BlockTask,
        ProgramTask,
        // Setting a course up.
        TopicStartPage,
        ProgramSetupPage,
        BuildSetupPage,
        // Lessons and practice.
        LessonTask,
        LessonPlayer,
        ExerciseRunnerPage,
        SessionCompletePage,
        // The modules.
        LearnAnythingPage,
        CodingPage,
        WritingCoachPage,
        ProgramsPage,
        LanguagesPage,
        // A language course's blocks.
        VocabDrillTask,
        VocabLoaderTask,
        // Exams.
        ExamSetupPage,
        ExamPlanPage,
        // The live screen guide.
        LiveGuidePage,
    };
    Q_ENUM(Page)

    explicit Routes(QObject *parent = nullptr) : QObject(parent) {}

    /// The page's address ("qrc:/Morvik/..."), or "" while the app does not have it yet: what
    /// opens a page, and what an entry that must stay dimmed finds empty.
    Q_INVOKABLE static QString url(Routes::Page page);
    /// Whether the app has the page.
    Q_INVOKABLE static bool built(Routes::Page page);
    /// Where the page's file lives in the resources, or will once it is built (":/Morvik/...").
    static QString file(Routes::Page page);

    /// For a test that links only part of the app: a page whose module it leaves out counts
    /// as not built there, as in the app before that page was built.
    static void leaveOut(Routes::Page page);
};
