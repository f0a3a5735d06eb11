#include "routes.h"

#include <QSet>
#include <QStringView>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct Route
{
    Routes::Page page;
    /// Below the resources' "Morvik/": the QML module's folder and the file.
    QStringView file;
    bool built;
};

// Every page of the app, in the order of Routes::Page. A page that is not built yet keeps its
// future file here; turning `built` on is part of adding it.
constexpr Route kRoutes[] = {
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
    {Routes::LearnAnythingPage, u"Modules/LearnAnythingPage.qml", true},
    {Routes::CodingPage, u"Modules/CodingPage.qml", true},
    {Routes::WritingCoachPage, u"Modules/WritingCoachPage.qml", true},
    {Routes::ProgramsPage, u"Modules/ProgramsPage.qml", false},
    {Routes::LanguagesPage, u"Modules/LanguagesPage.qml", false},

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

const Route *find(Routes::Page page)
{
    const auto index = static_cast<std::size_t>(page);
    return index < std::size(kRoutes) ? &kRoutes[index] : nullptr;
}

QSet<Routes::Page> &leftOut()
{
    static QSet<Routes::Page> pages;
    return pages;
}

} // namespace

QString Routes::url(Page page)
{
    return built(page) ? u"qrc:/Morvik/"_s.append(find(page)->file) : QString();
}

bool Routes::built(Page page)
{
    const Route *route = find(page);
    return route && route->built && !leftOut().contains(page);
}

QString Routes::file(Page page)
{
    const Route *route = find(page);
    return route ? u":/Morvik/"_s.append(route->file) : QString();
}

void Routes::leaveOut(Page page)
{
    leftOut().insert(page);
}
