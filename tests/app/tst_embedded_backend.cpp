#include "../support/run_task.h"
#include "embedded_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The app's own backend process: started on a free port with its data where asked, answering,
// stopped with the app; a missing program is a clear error, not a hang.
class TestEmbeddedBackend : public QObject
{
    Q_OBJECT

private slots:
    void startsAnswersAndStops()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"nested/backend"_s);
        QString url;
        {
            EmbeddedBackend backend(QStringLiteral(MORVIK_BACKEND_EXE), data);
            const auto started = run(backend.start());
            QVERIFY2(started.error.isEmpty(), qPrintable(started.error));
            QVERIFY(started.url.toString().startsWith(u"http://127.0.0.1:"_s));
            QVERIFY(started.publishableKey.startsWith(u"mk_publishable_"_s));
            QVERIFY(QFile::exists(data + u"/morvik.sqlite"_s));
            url = started.url.toString();

            QNetworkAccessManager net;
            std::unique_ptr<QNetworkReply> reply(
                net.get(QNetworkRequest(QUrl(url + u"/health"_s))));
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        }
        // Gone with its owner: nothing listens any more.
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url + u"/health"_s))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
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
};

QTEST_GUILESS_MAIN(TestEmbeddedBackend)
#include "tst_embedded_backend.moc"
