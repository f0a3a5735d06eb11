// A developer's tool, not a test: the profile page (list, detail views, dialogs), the devices,
// support and legal pages and a legal document, for a learner with a week of practice and a
// second installation, saved as screenshots in both palettes in German and Arabic and once in
// English. The support page shows an answer from the scripted AI provider.
//   MORVIK_SHOTS_DIR=<folder>     where the PNG files go (required)
//   MORVIK_SHOTS_ONLY=<text>      only the scenes whose name contains the text
// Run it on a display, e.g. xvfb-run -a -s "-screen 0 1280x1800x24" morvik-profile-shots.
#include "../support/scripted_provider.h"
#include "app_theme.h"
#include "learner_history.h"
#include "morvik_qml_plugins.h"
#include "profile_controller.h"
#include "quick_fixture.h"
#include "state_over_backend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/// A scene of the view `qml` beside the legal controller the legal document reads, prepared
/// through the controller of its page when `prepare` is given.
Shot scene(const QString &name, const QString &qml, QSize size,
           const std::function<void(QObject *controller)> &prepare = {})
{
    Shot shot{name, u"LegalController { id: legal }\n    "_s + qml, size, {}};
    if (prepare) {
        shot.prepare = [name, prepare](QQuickWindow *, QQuickItem *view) {
            QObject *controller = view->property("controller").value<QObject *>();
            if (!controller) {
                qWarning("No controller on %s.", qPrintable(name));
                return false;
            }
            prepare(controller);
            return true;
        };
    }
    return shot;
}

QString page(const QString &type, const QString &extra = {})
{
    return viewItem(type, u"focus: true; "_s + extra);
}

void showSection(QObject *c, ProfileController::Section section)
{
    QMetaObject::invokeMethod(c, "open", Q_ARG(ProfileController::Section, section));
}

void showDialog(QObject *c, ProfileController::Dialog dialog)
{
    QMetaObject::invokeMethod(c, "openDialog", Q_ARG(ProfileController::Dialog, dialog));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ShotRunner shots;
    if (!shots.readEnvironment())
        return 2;
    shots.imports = {u"QtQuick"_s,        u"Morvik.Ui"_s,      u"Morvik.State"_s,
                     u"Morvik.Devices"_s, u"Morvik.Support"_s, u"Morvik.Legal"_s,
                     u"Morvik.Profile"_s};
    shots.url = QUrl(u"qrc:/shots/ProfileScene.qml"_s);
    shots.settleMs = 900; // fades, bars and colour changes settle

    AppTheme::use(false);
    ScriptedProvider provider;
    if (!provider.listen())
        return 1;
    QVariantMap settings = roomyBackendSettings();
    settings.insert(u"ai/base_url"_s, provider.baseUrl());
    settings.insert(u"ai/api_key"_s, u"k"_s);
    Backend backend(settings);
    if (!backend.start()) {
        qWarning("The backend did not start.");
        return 1;
    }
    StateOverBackend session(backend);
    if (!session.signUp(u"ada.lovelace@example.org"_s)) {
        qWarning("Signing up failed.");
        return 1;
    }
    LearnerState::ProfileUpdate naming;
    naming.name = u"Ada Lovelace"_s;
    run(session.state->learner()->updateProfile(naming));
    bookLearningWeek(*session.state);
    // A second installation, so that the devices page has one to sign out.
    StateOverBackend laptop(backend);
    run(laptop.state->auth()->login(u"ada.lovelace@example.org"_s, u"secret-1"_s));
    laptop.waitFor(AppState::Screen::Onboarding);

    AppState::setInstance(session.state.get());

    const QSize wide(1280, 900);
    const QString answer =
        u"{\"category\":\"question\",\"answer\":\"Dein Tagesziel änderst du unter Profil → "
        u"Tagesziel. Wähle dort zwischen Locker (20 XP), Normal (30 XP), Ernst (60 XP) und "
        u"Intensiv (100 XP).\"}"_s;
    const QList<Shot> scenes = {
        scene(u"profile-list"_s, page(u"ProfilePage"_s), QSize(1280, 1800)),
        scene(u"profile-on-top-narrow"_s, page(u"ProfilePage"_s, u"showBack: true"_s),
              QSize(420, 900)),
        scene(u"profile-account"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) { showSection(c, ProfileController::Section::Account); }),
        scene(u"profile-goal"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) { showSection(c, ProfileController::Section::Goal); }),
        scene(u"profile-design"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) { showSection(c, ProfileController::Section::Design); }),
        scene(u"profile-security"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) { showSection(c, ProfileController::Section::Security); }),
        scene(u"dialog-name"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) {
                  showSection(c, ProfileController::Section::Account);
                  showDialog(c, ProfileController::Dialog::Name);
              }),
        scene(u"dialog-password-error"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) {
                  showSection(c, ProfileController::Section::Security);
                  showDialog(c, ProfileController::Dialog::Password);
                  QMetaObject::invokeMethod(c, "changePassword", Q_ARG(QString, u"falsch"_s),
                                            Q_ARG(QString, u"neu-123456"_s));
                  (void)QTest::qWaitFor([c] { return !c->property("busy").toBool(); }, 10000);
              }),
        scene(u"dialog-delete"_s, page(u"ProfilePage"_s), wide,
              [](QObject *c) {
                  showSection(c, ProfileController::Section::Security);
                  showDialog(c, ProfileController::Dialog::Delete);
              }),
        scene(u"devices"_s, page(u"DevicesPage"_s), wide,
              [](QObject *c) {
                  (void)QTest::qWaitFor([c] { return !c->property("loading").toBool(); }, 10000);
              }),
        scene(u"support-answer"_s, page(u"SupportPage"_s), wide,
              [&provider, &answer](QObject *c) {
                  provider.enqueue(ScriptedProvider::chat(answer));
                  c->setProperty("message", u"Wie ändere ich mein Tagesziel?"_s);
                  QMetaObject::invokeMethod(c, "send");
                  (void)QTest::qWaitFor([c] { return c->property("hasResult").toBool(); }, 10000);
              }),
        scene(u"support-error"_s, page(u"SupportPage"_s), wide,
              [](QObject *c) {
                  c->setProperty("message", u"Hallo!"_s);
                  c->setProperty("email", u"keine-adresse"_s);
                  QMetaObject::invokeMethod(c, "send");
                  (void)QTest::qWaitFor([c] { return !c->property("error").toString().isEmpty(); },
                                        10000);
              }),
        scene(u"legal"_s, page(u"LegalPage"_s), wide),
        scene(u"legal-document"_s,
              u"LegalDocumentPage { objectName: \"view\"; anchors.fill: parent; "
              u"docTitle: legal.documents[1].title; docHtml: legal.documents[1].html }"_s,
              wide),
    };

    return shots.shoot(*session.state,
                       {{u"de"_s, {false, true}}, {u"ar"_s, {false, true}}, {u"en"_s, {false}}},
                       scenes);
}
