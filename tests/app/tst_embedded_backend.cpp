#include "../features/session_samples.h"
#include "../support/run_task.h"
#include "app_state.h"
#include "embedded_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// One installation of the app on a data folder: its backend, client and state, wired as the
// app wires them.
struct App
{
    std::unique_ptr<EmbeddedBackend> backend;
    std::unique_ptr<QSettings> prefs;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<AppState> state;
    QString startError;
};

App startApp(const QString &executable, const QString &data, const QString &sessionFile,
             EmbeddedBackend::Policy policy)
{
    App app;
    app.backend = std::make_unique<EmbeddedBackend>(executable, data);
    app.backend->setPolicy(policy);
    const auto started = run(app.backend->start());
    app.startError = started.error;
    if (!started.error.isEmpty())
        return app;
    app.prefs = std::make_unique<QSettings>(sessionFile + u".ini"_s, QSettings::IniFormat);
    app.client = std::make_unique<BackendClient>(started.url, started.publishableKey,
                                                 std::make_unique<FileSessionStore>(sessionFile));
    run(app.client->initialize());
    app.state = std::make_unique<AppState>(*app.client, *app.prefs);
    app.state->supervise(app.backend.get());
    app.state->start();
    return app;
}

QByteArray get(const QUrl &url, const QString &token = {}, const QString &key = {})
{
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    if (!token.isEmpty()) {
        request.setRawHeader("apikey", key.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// The learner's row as the backend stores it, read with the app's own session.
QJsonObject storedProfile(App &app)
{
    const QString id = app.state->learner()->id();
    QUrl url = app.backend->url();
    url.setPath(u"/rest/v1/profiles"_s);
    url.setQuery(u"id=eq."_s + id);
    const QByteArray body =
        get(url, app.client->currentSession()->accessToken, app.backend->publishableKey());
    return QJsonDocument::fromJson(body).array().first().toObject();
}

bool answersHealth(const QUrl &base)
{
    QUrl url = base;
    url.setPath(u"/health"_s);
    return !get(url).isEmpty();
}

// A stand-in for the bundled program that runs the real one until a file says the data
// folder is broken; every start is counted in a file.
QString flakyExecutable(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(u"flaky-backend"_s);
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(u"#!/bin/sh\n"
                 "echo start >> '%1'\n"
                 "if [ -e '%2' ]; then\n"
                 "  echo 'morvik-backend: database disk image is malformed' >&2\n"
                 "  exit 1\n"
                 "fi\n"
                 "exec '%3' \"$@\"\n"_s
                     .arg(dir.filePath(u"starts"_s), dir.filePath(u"broken"_s),
                          QStringLiteral(MORVIK_BACKEND_EXE))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

int countStarts(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(u"starts"_s));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count('\n'));
}

int xpOf(const QJsonObject &row)
{
    return row.value(u"xp"_s).toInt();
}

} // namespace

// The app's own backend process: started on a free port with its data where asked, stopped
// with the app, started again when it dies (within bounds, saying so), shared by two apps on
// one data folder; a missing program is a clear error, not a hang.
class TestEmbeddedBackend : public QObject
{
    Q_OBJECT

    EmbeddedBackend::Policy quickPolicy() const
    {
        EmbeddedBackend::Policy policy;
        policy.firstDelayMs = 50;
        policy.maxDelayMs = 400;
        policy.watchMs = 200;
        return policy;
    }

private slots:
    void startsAnswersAndStops()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"nested/backend"_s);
        QUrl url;
        {
            EmbeddedBackend backend(QStringLiteral(MORVIK_BACKEND_EXE), data);
            const auto started = run(backend.start());
            QVERIFY2(started.error.isEmpty(), qPrintable(started.error));
            QVERIFY(started.url.toString().startsWith(u"http://127.0.0.1:"_s));
            QVERIFY(started.publishableKey.startsWith(u"mk_publishable_"_s));
            QVERIFY(QFile::exists(data + u"/morvik.sqlite"_s));
            QCOMPARE(backend.status(), EmbeddedBackend::Status::Running);
            QVERIFY(backend.owned());
            url = started.url;
            QVERIFY(answersHealth(url));
        }
        // Gone with its owner: nothing listens any more, and it took its address back.
        QVERIFY(!answersHealth(url));
        QVERIFY(!QFile::exists(data + u"/backend.address"_s));
    }

    void missingProgramIsAClearError()
    {
        QTemporaryDir dir;
        EmbeddedBackend backend(dir.filePath(u"no-such-backend"_s), dir.path());
        const auto started = run(backend.start());
        QVERIFY(started.error.contains(u"no-such-backend"_s));
        QVERIFY(started.url.isEmpty());
    }

    void brokenDataFolderIsAClearError()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"taken"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        EmbeddedBackend backend(QStringLiteral(MORVIK_BACKEND_EXE), blocker.fileName());
        const auto started = run(backend.start());
        QVERIFY(!started.error.isEmpty());
    }

    // Killed as the out-of-memory killer would: the app starts it again by itself, the
    // learner stays signed in with the same session, and a booking made at that moment is
    // stored.
    void aKilledBackendComesBackAndTheLearnerCarriesOn()
    {
        QTemporaryDir dir;
        App app = startApp(QStringLiteral(MORVIK_BACKEND_EXE), dir.filePath(u"backend"_s),
                           dir.filePath(u"session.json"_s), quickPolicy());
        QVERIFY2(app.startError.isEmpty(), qPrintable(app.startError));
        run(app.state->auth()->registerUser(u"kill@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->hasProfile());
        const AuthSession session = *app.client->currentSession();
        const qint64 pid = app.backend->processId();
        QVERIFY(pid > 0);

        ::kill(pid_t(pid), SIGKILL);
        const SessionOutcome outcome =
            run(app.state->learner()->finishSession(practiceResult(3, 1)));
        QVERIFY(outcome.xpGained > 0);
        // The write waited for the backend and went through: nothing is left for later.
        QVERIFY(app.state->learner()->unsavedColumns().isEmpty());
        QCOMPARE(app.backend->status(), EmbeddedBackend::Status::Running);
        QVERIFY(app.backend->processId() != pid);
        QCOMPARE(app.client->baseUrl(), app.backend->url());
        QVERIFY(app.client->currentSession().has_value());
        QCOMPARE(app.client->currentSession()->refreshToken, session.refreshToken);
        QCOMPARE(xpOf(storedProfile(app)), app.state->learner()->profile()->xp());
        QCOMPARE(xpOf(storedProfile(app)), outcome.xpGained);

        // The next operation of the app simply works.
        const auto profile = run(app.state->db()->getProfile(app.state->learner()->id()));
        QVERIFY(profile.has_value());
        QCOMPARE(profile->xp(), outcome.xpGained);
        QCOMPARE(app.state->screen(), AppState::Screen::Onboarding);
    }

    // A data folder that breaks for good: a few attempts with growing pauses, then the window
    // says what happened and the app stays usable; nothing the learner did is lost, and
    // trying again once it is mended writes it.
    void restartsThatKeepFailingStopAndSaySo()
    {
        QTemporaryDir dir;
        EmbeddedBackend::Policy policy = quickPolicy();
        policy.maxFailures = 3;
        policy.stableMs = 0; // the first loss follows a good run
        App app = startApp(flakyExecutable(dir), dir.filePath(u"backend"_s),
                           dir.filePath(u"session.json"_s), policy);
        QVERIFY2(app.startError.isEmpty(), qPrintable(app.startError));
        run(app.state->auth()->registerUser(u"broken@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(app.state->learner()->hasProfile());
        QVERIFY(app.state->backendNotice().isEmpty());

        QFile(dir.filePath(u"broken"_s)).open(QIODevice::WriteOnly);
        const int before = countStarts(dir);
        QSignalSpy notices(app.state.get(), &AppState::backendNoticeChanged);
        ::kill(pid_t(app.backend->processId()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(app.backend->status(), EmbeddedBackend::Status::Failed, 10000);
        QVERIFY(app.state->backendFailed());
        QVERIFY2(app.state->backendNotice().contains(u"database disk image is malformed"_s),
                 qPrintable(app.state->backendNotice()));
        QCOMPARE(countStarts(dir) - before, 3);
        QTest::qWait(1000);
        QCOMPARE(countStarts(dir) - before, 3); // no loop
        QCOMPARE(notices.count(), 1);           // said once

        // Learning goes on in memory; the session and the page stay.
        const SessionOutcome outcome =
            run(app.state->learner()->finishSession(practiceResult(2, 0)));
        QVERIFY(outcome.xpGained > 0);
        QVERIFY(app.state->learner()->unsavedColumns().contains(u"xp"_s));
        QCOMPARE(app.state->screen(), AppState::Screen::Onboarding);

        QFile::remove(dir.filePath(u"broken"_s));
        app.state->retryBackend();
        QTRY_COMPARE_WITH_TIMEOUT(app.backend->status(), EmbeddedBackend::Status::Running, 10000);
        QTRY_COMPARE(xpOf(storedProfile(app)), outcome.xpGained);
        QVERIFY(app.state->learner()->unsavedColumns().isEmpty());
        QVERIFY(app.state->backendNotice().isEmpty());
    }

    // A backend that crashes right after each start is not started forever.
    void aCrashLoopIsBounded()
    {
        QTemporaryDir dir;
        EmbeddedBackend::Policy policy = quickPolicy();
        policy.maxFailures = 3;
        policy.stableMs = 60000;
        EmbeddedBackend backend(flakyExecutable(dir), dir.filePath(u"backend"_s));
        backend.setPolicy(policy);
        QVERIFY(run(backend.start()).error.isEmpty());
        const int before = countStarts(dir);
        for (int round = 0; round < 3 && backend.status() != EmbeddedBackend::Status::Failed;
             ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(backend.status(), EmbeddedBackend::Status::Running, 10000);
            ::kill(pid_t(backend.processId()), SIGKILL);
            QTRY_VERIFY(backend.status() != EmbeddedBackend::Status::Running ||
                        backend.processId() == 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), EmbeddedBackend::Status::Failed, 10000);
        QCOMPARE(countStarts(dir) - before, 2);
        QVERIFY(!backend.lastError().isEmpty());
    }

    // Two windows of the same learner on one data folder: one backend, shared; when the app
    // that started it ends, the other starts its own and carries on with the same session.
    void twoAppsShareOneBackend()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"backend"_s);
        const QString session = dir.filePath(u"session.json"_s);
        App first = startApp(QStringLiteral(MORVIK_BACKEND_EXE), data, session, quickPolicy());
        QVERIFY2(first.startError.isEmpty(), qPrintable(first.startError));
        run(first.state->auth()->registerUser(u"twice@example.org"_s, u"secret-1"_s));
        QTRY_VERIFY(first.state->learner()->hasProfile());

        App second = startApp(QStringLiteral(MORVIK_BACKEND_EXE), data, session, quickPolicy());
        QVERIFY2(second.startError.isEmpty(), qPrintable(second.startError));
        QVERIFY(!second.backend->owned());
        QCOMPARE(second.backend->url(), first.backend->url());
        QCOMPARE(second.backend->processId(), first.backend->processId());
        QTRY_VERIFY(second.state->learner()->hasProfile());
        QCOMPARE(second.state->learner()->id(), first.state->learner()->id());

        const qint64 firstPid = first.backend->processId();
        first.state.reset();
        first.client.reset();
        first.backend.reset(); // the first window is closed
        QTRY_VERIFY_WITH_TIMEOUT(second.backend->owned() &&
                                     second.backend->status() == EmbeddedBackend::Status::Running,
                                 10000);
        QVERIFY(second.backend->processId() != firstPid);
        const SessionOutcome outcome =
            run(second.state->learner()->finishSession(practiceResult(1, 0)));
        QVERIFY(second.state->learner()->unsavedColumns().isEmpty());
        QCOMPARE(xpOf(storedProfile(second)), outcome.xpGained);
    }

    // A process that holds the data folder but does not answer is named, not waited for
    // forever nor started beside.
    void aSilentHolderIsNamed()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"backend"_s);
        EmbeddedBackend first(QStringLiteral(MORVIK_BACKEND_EXE), data);
        QVERIFY(run(first.start()).error.isEmpty());
        const qint64 pid = first.processId();
        ::kill(pid_t(pid), SIGSTOP);
        EmbeddedBackend second(QStringLiteral(MORVIK_BACKEND_EXE), data);
        const auto started = run(second.start(4000));
        ::kill(pid_t(pid), SIGCONT);
        QCOMPARE(started.busyPid, pid);
        QVERIFY(started.url.isEmpty());
        QVERIFY2(started.error.contains(u"in use"_s), qPrintable(started.error));
        QCOMPARE(second.status(), EmbeddedBackend::Status::Stopped);
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedBackend)
#include "tst_embedded_backend.moc"
