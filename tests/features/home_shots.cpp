// A developer's tool, not a test: the home shell and the dashboard for a learner with points,
// a streak and due reviews, saved as screenshots in both palettes and in German, English and
// Arabic, at 1280 and 600 pixels wide.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x900x24" morvik-home-shots.
#include "app_theme.h"
#include "morvik_qml_plugins.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

Exercise exercise(int n)
{
    return Exercise::build(u"lektion:zellen"_s, ExerciseType::shortAnswer, u"Frage %1"_s.arg(n),
                           u"x"_s);
}

// Three days in a row at the goal, two old mistakes now due, and a few topics.
void makeHistory(AppState &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int daysAgo = 3; daysAgo >= 1; --daysAgo) {
        SessionResult result;
        for (int i = 0; i < 4; ++i)
            result.results.append({exercise(daysAgo * 10 + i), true});
        if (daysAgo == 3)
            result.results.append({exercise(90), false});
        if (daysAgo == 2)
            result.results.append({exercise(91), false});
        run(state.learner()->finishSessionAt(result, now.addDays(-daysAgo)));
    }
    SessionResult today;
    today.results = {{exercise(1), true}, {exercise(2), true}};
    run(state.learner()->finishSessionAt(today, now));
    for (const QString &topic : {u"Photosynthese"_s, u"Bruchrechnen"_s, u"Spanisch A1"_s})
        run(state.learner()->addRecentTopic(topic));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.imports = {u"QtQuick"_s, u"Morvik.Ui"_s, u"Morvik.State"_s, u"Morvik.Home"_s};
    shots.url = QUrl(u"qrc:/shots/HomeScene.qml"_s);
    shots.settleMs = 1200; // entrances, rings and bars settle

    AppTheme::use(false);
    Backend backend(roomyBackendSettings());
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    StateOverBackend session(backend);
    if (!session.signUp(u"home-shots@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    LearnerState::ProfileUpdate named;
    named.name = u"Lena"_s;
    named.onboardingComplete = true;
    run(session.state->learner()->updateProfile(named));
    makeHistory(*session.state);
    AppState::setInstance(session.state.get());

    const QString shell = viewItem(u"HomeShell"_s);
    const QList<Shot> scenes = {
        {u"shell-1280"_s, shell, {1280, 900}, {}},
        {u"shell-600"_s, shell, {600, 900}, {}},
        {u"shell-ask-1280"_s,
         shell,
         {1280, 900},
         [](QQuickWindow *, QQuickItem *view) {
             view->property("shell").value<QObject *>()->setProperty("askOpen", true);
             return true;
         }},
        {u"shell-profile-1280"_s,
         shell,
         {1280, 900},
         [](QQuickWindow *, QQuickItem *view) {
             view->property("shell").value<QObject *>()->setProperty("index", 2);
             return true;
         }},
        {u"dashboard-lower-1280"_s,
         viewItem(u"DashboardPage"_s),
         {1280, 900},
         [](QQuickWindow *, QQuickItem *view) {
             QQuickItem *flick = view->childItems().value(0);
             for (QQuickItem *child : view->childItems()) {
                 if (child->inherits("QQuickFlickable"))
                     flick = child;
             }
             flick->setProperty("contentY", 520);
             return true;
         }},
    };

    return shots.shoot(*session.state, inBothPalettes({u"de"_s, u"en"_s, u"ar"_s}), scenes);
}
