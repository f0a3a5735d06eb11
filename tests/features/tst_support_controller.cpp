/*
 * Drives the support controller from typed message to shown result, over a real backend whose AI
 * calls go to a scripted provider. A test queues the model's reply, sends, and then checks three
 * places: the controller's properties, the requests the provider received, and the rows the
 * backend wrote to its database. The provider is cleared before each test, but stored rows pile
 * up, so the tests compare row counts before and after. The texts expected are German because the
 * setup sets that language.
 */
#include "../support/scripted_provider.h"
#include "state_over_backend.h"
#include "support_controller.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

/// The support messages the backend stored for a learner, oldest first.
QList<QVariantMap> storedMessages(const QString &dataDir, const QString &userId)
{
    // Stays empty if the database can't be opened or the query fails, so callers see that as no
    // messages.
    QList<QVariantMap> out;
    // A connection name of its own keeps this apart from the default connection.
    const QString name = u"support-rows"_s;
    {
        // The database and query handles live in this inner block so that they are gone before
        // removeDatabase(); Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(dataDir + u"/morvik.sqlite"_s);
        // The backend has the same file open. Reading only can't change its data, and the timeout
        // waits up to 5000 ms for a lock instead of failing at once.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (db.open()) {
            QSqlQuery q(db);
            // The rowid settles the order of messages with the same creation time, so that last()
            // is the one stored most recently.
            q.prepare(u"SELECT message, contact_email, image, image_media_type, category "
                      u"FROM support_messages WHERE user_id = ? ORDER BY created_at, rowid"_s);
            q.addBindValue(userId);
            if (q.exec()) {
                while (q.next())
                    out.append({{u"message"_s, q.value(0)},
                                {u"contact_email"_s, q.value(1)},
                                {u"image"_s, q.value(2)},
                                {u"image_media_type"_s, q.value(3)},
                                {u"category"_s, q.value(4)}});
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The JSON a model is expected to answer with: a category and, for questions, the answer text.
QString verdict(const QString &category, const QString &answer)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"category"_s, category}, {u"answer"_s, answer}}).toJson());
}

} // namespace

// The support page against a real morvik-backend whose AI provider is the scripted stand-in:
// when a message goes out, what comes back, and what the page keeps afterwards.
class TestSupportController : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Declared after the provider and before the session, so on destruction the session goes
    // first, then the backend, then the provider it calls.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    QTemporaryDir m_files;

    AppState *state() const { return m_session->state.get(); }
    QString uid() const { return state()->learner()->profile()->id(); }

    // Writes a file into the temporary folder and returns it as a file URL, the form chooseImage()
    // takes. The file closes on return, so its bytes are written out before the controller reads
    // them.
    QUrl writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName());
    }

private slots:
    // The provider has to listen first, because its address goes into the settings the backend is
    // started with.
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        QVariantMap settings = roomyBackendSettings();
        settings.insert(u"ai/base_url"_s, m_provider.baseUrl());
        settings.insert(u"ai/api_key"_s, u"k"_s);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"support@example.org"_s));
        LearnerState::ProfileUpdate update;
        update.language = u"de"_s;
        run(state()->learner()->updateProfile(update));
    }

    // The tests compare the number of requests with fixed values such as 0 or 1, so requests from
    // an earlier test must not remain.
    void init() { m_provider.clear(); }

    void namesAndMediaTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mediaType");
        // Backslashes separate folders too, whatever system the test runs on, and the extension is
        // matched regardless of case.
        QTest::newRow("windows path, upper-case png")
            << u"C:\\Users\\kim\\Bilder\\Fehler.PNG"_s << u"Fehler.PNG"_s << u"image/png"_s;
        QTest::newRow("linux path, png")
            << u"/home/kim/scan.png"_s << u"scan.png"_s << u"image/png"_s;
        QTest::newRow("jpeg") << u"/home/kim/photo.jpeg"_s << u"photo.jpeg"_s << u"image/jpeg"_s;
        // Everything that is not PNG is reported as JPEG, even a WebP file or a name without an
        // extension.
        QTest::newRow("anything else") << u"/tmp/shot.webp"_s << u"shot.webp"_s << u"image/jpeg"_s;
        QTest::newRow("no extension") << u"/tmp/screenshot"_s << u"screenshot"_s << u"image/jpeg"_s;
        // Only the end of the path decides; ".png" in a folder name doesn't count.
        QTest::newRow("png only in the folder")
            << u"/tmp/x.png/bild"_s << u"bild"_s << u"image/jpeg"_s;
    }
    void namesAndMediaTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, mediaType);
        QCOMPARE(SupportController::fileNameOf(path), name);
        QCOMPARE(SupportController::mediaTypeFor(path), mediaType);
    }

    // A new controller offers the address the learner signed up with, before anything is typed.
    void theAccountEmailIsTheDefault()
    {
        SupportController c;
        giveParts(c, *state());
        QCOMPARE(c.email(), u"support@example.org"_s);
        QVERIFY(!c.hasImage());
        QCOMPARE(c.photoLabel(), u"Foto"_s);
    }

    void blankMessagesSendNothing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"    "_s;
        QTest::newRow("tabs and newlines") << u"\n\t \n"_s;
    }
    void blankMessagesSendNothing()
    {
        QFETCH(QString, message);
        // Rows from earlier tests are still there, so the count is compared with this one instead
        // of zero.
        const qsizetype stored = storedMessages(m_backend->dataDir(), uid()).size();
        SupportController c;
        giveParts(c, *state());
        c.setMessage(message);
        run(c.sendAsync());
        // A blank message is no error: nothing is sent, stored or reported, and the controller is
        // ready again.
        QVERIFY(!c.sending());
        QVERIFY(!c.hasResult());
        QCOMPARE(c.error(), QString());
        QCOMPARE(m_provider.requests().size(), 0);
        QCOMPARE(storedMessages(m_backend->dataDir(), uid()).size(), stored);
    }

    void aReply_data()
    {
        QTest::addColumn<QString>("modelSays");
        QTest::addColumn<bool>("isAnswer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a question answered")
            << verdict(u"question"_s, u"Unter Profil → Tagesziel kannst du es ändern."_s) << true
            << u"Unter Profil → Tagesziel kannst du es ändern."_s;
        // Only a question brings the model's own text; feedback and bugs get a fixed thank-you,
        // and resultIsAnswer() tells the two apart.
        QTest::newRow("feedback") << verdict(u"feedback"_s, QString()) << false
                                  << u"Danke für dein Feedback! Das Team liest es persönlich."_s;
        QTest::newRow("a bug") << verdict(u"bug"_s, QString()) << false
                               << u"Danke für deinen Hinweis! Das Team schaut sich den Fehler an "
                                  u"und meldet sich bei dir."_s;
    }
    void aReply()
    {
        QFETCH(QString, modelSays);
        QFETCH(bool, isAnswer);
        QFETCH(QString, shown);
        const qsizetype before = storedMessages(m_backend->dataDir(), uid()).size();
        m_provider.enqueue(ScriptedProvider::chat(modelSays));
        SupportController c;
        giveParts(c, *state());
        // Message and address are typed with blanks around them; the stored row must hold both
        // trimmed.
        c.setMessage(u"  Wie ändere ich mein Tagesziel?\n"_s);
        c.setEmail(u"  kontakt@example.org "_s);
        // Stored bytes are compared with these exactly. The media type expected below is PNG, from
        // a file name with an upper-case extension.
        const QByteArray picture("\x89PNG\r\n\x1a\n-not-really-a-picture-");
        c.chooseImage(writeFile(u"Fehler.PNG"_s, picture));
        QVERIFY(c.hasImage());
        QCOMPARE(c.imageName(), u"Fehler.PNG"_s);
        QCOMPARE(c.photoLabel(), u"Foto ✓"_s);

        run(c.sendAsync());
        QCOMPARE(c.error(), QString());
        QVERIFY(c.hasResult());
        QCOMPARE(c.resultIsAnswer(), isAnswer);
        QCOMPARE(c.resultText(), shown);
        // Ready for the next message: text and picture gone, the address kept.
        QCOMPARE(c.message(), QString());
        QVERIFY(!c.hasImage());
        QCOMPARE(c.imageName(), QString());
        // The field keeps the address as typed, blanks included; only what is sent is trimmed.
        QCOMPARE(c.email(), u"  kontakt@example.org "_s);
        QVERIFY(!c.sending());

        const QList<QVariantMap> stored = storedMessages(m_backend->dataDir(), uid());
        QCOMPARE(stored.size(), before + 1);
        QCOMPARE(stored.last().value(u"message"_s).toString(), u"Wie ändere ich mein Tagesziel?"_s);
        QCOMPARE(stored.last().value(u"contact_email"_s).toString(), u"kontakt@example.org"_s);
        QCOMPARE(stored.last().value(u"image"_s).toByteArray(), picture);
        QCOMPARE(stored.last().value(u"image_media_type"_s).toString(), u"image/png"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        // Shows that the learner's message itself reached the model, not just that some request
        // was made.
        QVERIFY(QString::fromUtf8(m_provider.requests().first().body)
                    .contains(u"Wie ändere ich mein Tagesziel?"_s));

        // Sending again needs a new message.
        run(c.sendAsync());
        // The successful send emptied the message, so this second call has nothing to send and
        // both counts stay as they were.
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(storedMessages(m_backend->dataDir(), uid()).size(), before + 1);
    }

    void aJpegWithoutContactAddress()
    {
        const qsizetype before = storedMessages(m_backend->dataDir(), uid()).size();
        m_provider.enqueue(ScriptedProvider::chat(verdict(u"feedback"_s, QString())));
        SupportController c;
        giveParts(c, *state());
        c.setEmail(u"   "_s);
        c.setMessage(u"Schöne App!"_s);
        c.chooseImage(writeFile(u"foto.jpg"_s, QByteArray("jpeg bytes")));
        run(c.sendAsync());
        QVERIFY(c.hasResult());
        const QList<QVariantMap> stored = storedMessages(m_backend->dataDir(), uid());
        QCOMPARE(stored.size(), before + 1);
        // An address of blanks only is stored as NULL, not as an empty string and not as the
        // account's address.
        QVERIFY(stored.last().value(u"contact_email"_s).isNull());
        QCOMPARE(stored.last().value(u"image_media_type"_s).toString(), u"image/jpeg"_s);
    }

    void aSecondSendWaitsForTheFirst()
    {
        const qsizetype before = storedMessages(m_backend->dataDir(), uid()).size();
        ScriptedProvider::Reply slow = ScriptedProvider::chat(verdict(u"feedback"_s, QString()));
        // Holds the first send open for 400 ms, long enough for the second call to fall into it.
        slow.delayMs = 400;
        m_provider.enqueue(slow);
        SupportController c;
        giveParts(c, *state());
        c.setMessage(u"Einmal bitte."_s);
        // send() returns without waiting for the reply, unlike the run(c.sendAsync()) used
        // elsewhere, and sending() must be true as soon as it returns.
        c.send();
        QVERIFY(c.sending());
        // Ignored while the first is under way, not queued: in the end there is one request and
        // one stored row.
        c.send();
        QTRY_VERIFY(!c.sending());
        QVERIFY(c.hasResult());
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(storedMessages(m_backend->dataDir(), uid()).size(), before + 1);
    }

    // The address is malformed, so the send fails with an explanation. The controller shows that
    // text and keeps the message, so the learner can correct the address and send again.
    void aRefusalShowsTheBackendsMessage()
    {
        SupportController c;
        giveParts(c, *state());
        c.setMessage(u"Hallo"_s);
        c.setEmail(u"keine-adresse"_s);
        run(c.sendAsync());
        QVERIFY(!c.hasResult());
        QCOMPARE(c.error(), u"Die Kontakt-E-Mail sieht nicht wie eine E-Mail-Adresse aus."_s);
        QCOMPARE(c.message(), u"Hallo"_s); // kept for another try
        QVERIFY(!c.sending());

        // The next try clears the error.
        m_provider.enqueue(ScriptedProvider::chat(verdict(u"feedback"_s, QString())));
        c.setEmail(u"kim@example.org"_s);
        run(c.sendAsync());
        QCOMPARE(c.error(), QString());
        QVERIFY(c.hasResult());
    }

    void anUnreachableBackendGivesTheGeneralMessage()
    {
        // Uses a backend and session of its own, because it stops the backend; the shared one must
        // keep running for other tests.
        Backend backend(roomyBackendSettings());
        QVERIFY(backend.start());
        StateOverBackend session(backend);
        QVERIFY(session.signUp(u"offline@example.org"_s));
        LearnerState::ProfileUpdate update;
        update.language = u"de"_s;
        run(session.state->learner()->updateProfile(update));
        SupportController c;
        giveParts(c, *session.state);
        c.setMessage(u"Hallo?"_s);
        // Stopped only now, since sign-up, the language change and the controller's parts need it
        // running. A result of 0 is required, so a backend that ends badly fails the test here.
        QCOMPARE(backend.stop(), 0);
        run(c.sendAsync());
        // No reply came that could explain the failure, so a general text in the learner's
        // language stands in for it.
        QCOMPARE(c.error(), u"Das hat gerade nicht geklappt."_s);
        QVERIFY(!c.hasResult());
        QCOMPARE(c.message(), u"Hallo?"_s);
    }
};

// The controller is tested without its page, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSupportController)
#include "tst_support_controller.moc"
