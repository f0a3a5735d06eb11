#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>
#include <iterator>

/// The app's pages, each with its file and whether the app has it yet, in one table
/// (RouteTable below). Controllers and pages ask for a page by its route, never by its file, so a
/// wrong address fails the route test instead of dimming an entry; a page that coming work adds
/// is a route marked not built, whose entry stays dimmed until the flag is turned.
class Routes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// Named after the page's QML type; RouteTable::kRoutes keeps this order.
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

namespace RouteTable {

struct Route
{
    Routes::Page page;
    /// Below the resources' "Morvik/": the QML module's folder and the file.
    QStringView file;
    bool built;
};

// Every page of the app, in the order of Routes::Page: its file and whether it is built. A page
// not built yet keeps its future file here; turning `built` on is part of adding it.
inline constexpr Route kRoutes[] = {
    {Routes::SplashLoader, u"Root/SplashLoader.qml", true},
    {Routes::LoginFlow, u"Auth/LoginFlow.qml", true},
    {Routes::OnboardingPage, u"Onboarding/OnboardingPage.qml", true},
    {Routes::HomeRoot, u"Home/HomeRoot.qml", true},
    {Routes::ProfileFailedPage, u"Root/ProfileFailedPage.qml", true},
    {Routes::StartupFailedPage, u"Root/StartupFailedPage.qml", true},

    {Routes::RegisterPage, u"Auth/RegisterPage.qml", true},
    {Routes::ForgotPasswordPage, u"Auth/ForgotPasswordPage.qml", true},

    {Routes::ProjectPage, u"Projects/ProjectPage.qml", true},
    {Routes::VocabListPage, u"Projects/VocabListPage.qml", true},
    {Routes::NodeTaskPage, u"Projects/NodeTaskPage.qml", true},
    {Routes::BlockTask, u"Projects/BlockTask.qml", true},
    {Routes::ProgramTask, u"Projects/ProgramTask.qml", true},

    {Routes::TopicStartPage, u"CourseSetup/TopicStartPage.qml", true},
    {Routes::ProgramSetupPage, u"CourseSetup/ProgramSetupPage.qml", true},
    {Routes::BuildSetupPage, u"CourseSetup/BuildSetupPage.qml", true},

    {Routes::LessonTask, u"Lessons/LessonTask.qml", true},
    {Routes::LessonPlayer, u"Lessons/LessonPlayer.qml", true},
    {Routes::ExerciseRunnerPage, u"Practice/ExerciseRunnerPage.qml", true},
    {Routes::SessionCompletePage, u"Session/SessionCompletePage.qml", true},

    // The modules' pages live in their modules' folders (a module's QML URI is its folder).
    {Routes::LearnAnythingPage, u"LearnAnything/LearnAnythingPage.qml", true},
    {Routes::CodingPage, u"Coding/CodingPage.qml", true},
    {Routes::WritingCoachPage, u"WritingCoach/WritingCoachPage.qml", true},
    {Routes::ProgramsPage, u"Programs/ProgramsPage.qml", false},
    {Routes::LanguagesPage, u"Languages/LanguagesPage.qml", false},

    {Routes::VocabDrillTask, u"Languages/VocabDrillTask.qml", false},
    {Routes::VocabLoaderTask, u"Languages/VocabLoaderTask.qml", false},

    {Routes::ExamSetupPage, u"Exam/ExamSetupPage.qml", false},
    {Routes::ExamPlanPage, u"Exam/ExamPlanPage.qml", false},

    {Routes::LiveGuidePage, u"Guide/LiveGuidePage.qml", false},
};

constexpr bool inPageOrder()
{
    for (std::size_t i = 0; i < std::size(kRoutes); ++i) {
        if (kRoutes[i].page != static_cast<Routes::Page>(i))
            return false;
    }
    return true;
}
static_assert(inPageOrder(), "kRoutes lists the pages in the order of Routes::Page");

} // namespace RouteTable
