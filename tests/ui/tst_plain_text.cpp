/*
 * Puts text with picture markup into QML components and counts at a local HTTP server whether a
 * picture is fetched; it also checks that safe Markdown keeps its formatting and which links count
 * as web links. initTestCase() must listen first, because aiText() builds its addresses from the
 * server's port. load() wraps a component in a window that holds this text, and the tests find the
 * item by its object name. Server and scene share one thread, so requests are noticed while a test
 * runs the event loop. init() resets the count before each row.
 */
#include "morvik_qml_plugins.h"
#include "safe_markdown.h"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <memory>

using namespace Qt::StringLiterals;

// Text from the AI shows as it is written: no markup of it makes the app fetch a picture.
class TestPlainText : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Stands for any host a picture in an AI text could name; counts who asks it for one.
    QTcpServer m_server;
    // Counts connections; what was asked for is not read.
    int m_requests = 0;

    // Names a picture in both notations, HTML and Markdown, since a component may react to either.
    // arg() fills both places of %1. Before the server listens the port would be 0.
    QString aiText() const
    {
        const QString base = u"http://127.0.0.1:%1"_s.arg(m_server.serverPort());
        return u"Bild <img src=\"%1/x.png\"> und ![Pixel](%1/m.png) Ende"_s.arg(base);
    }

    // The text goes in as an initial property instead of being pasted into the source, so its
    // quotes need no escaping. The result is null if the QML has errors or its root is not a
    // window, so callers check it first.
    std::unique_ptr<QQuickWindow> load(const QString &body)
    {
        const QString source = uR"(
import QtQuick
import QtQuick.Controls
import Morvik.Ui
Window {
    width: 640; height: 480; visible: true
    property string aiText
    %1
})"_s.arg(body);
        QQmlComponent component(&m_engine);
        component.setData(source.toUtf8(), QUrl(u"qrc:/test/Scene.qml"_s));
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{u"aiText"_s, aiText()}}));
        if (!created)
            qWarning().noquote() << component.errorString();
        // For a moment two pointers own one object. After a successful cast created must let go,
        // or it would delete the window on return; after a failed one it still deletes the object.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(created.get()));
        if (window)
            created.release();
        return window;
    }

private slots:
    void initTestCase()
    {
        // The style has to be set before Qt Quick Controls is first loaded.
        QQuickStyle::setStyle(u"Basic"_s);
        m_engine.addImportPath(u"qrc:/"_s);
        // With no port given the system picks a free one, so a port already in use does not get in
        // the way.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Several connections may be waiting at one signal, so the loop takes them until none
            // is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_requests;
                // An empty 404 answers at once, so the client does not hang; the fetch is counted
                // although no picture comes back.
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void init() { m_requests = 0; }

    void noFetch_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("fetches");
        // Either literal, with the characters unchanged, or markdown, with the text rendered. The
        // control rows leave it empty because they return before it is read.
        QTest::addColumn<QString>("shown");
        // The first two rows show that the server would hear of a fetch.
        QTest::newRow("rich Text (how the kit used to render)")
            << u"Text { objectName: \"text\"; text: aiText }"_s << true << QString();
        QTest::newRow("Qt's Markdown format")
            << u"TextEdit { objectName: \"text\"; textFormat: TextEdit.MarkdownText; text: aiText }"_s
            << true << QString();
        QTest::newRow("AppText") << u"AppText { objectName: \"text\"; text: aiText }"_s << false
                                 << u"literal"_s;
        QTest::newRow("Heading") << u"Heading { objectName: \"text\"; width: 600; text: aiText }"_s
                                 << false << u"literal"_s;
        QTest::newRow("GradientText")
            << u"GradientText { objectName: \"text\"; width: 600; text: aiText }"_s << false
            << u"literal"_s;
        // The dialog's title is shown by its header, so the header gets the name that the test
        // looks for.
        QTest::newRow("AppDialog title")
            << u"AppDialog { visible: true; title: aiText; header.objectName: \"text\" }"_s << false
            << u"literal"_s;
        QTest::newRow("MarkdownText")
            << u"MarkdownText { objectName: \"text\"; width: 600; markdown: aiText }"_s << false
            << u"markdown"_s;
    }
    void noFetch()
    {
        QFETCH(QString, body);
        QFETCH(bool, fetches);
        QFETCH(QString, shown);
        auto window = load(body);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *item = window->findChild<QQuickItem *>(u"text"_s);
        QVERIFY(item);
        if (fetches) {
            // Retries while the event loop runs, which also lets the server take the connection.
            QTRY_VERIFY(m_requests > 0);
            return;
        }
        // Long enough for the control rows' fetches to arrive many times over.
        QTest::qWait(400);
        QCOMPARE(m_requests, 0);
        if (shown == u"literal") {
            QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
            QCOMPARE(item->property("text").toString(), aiText());
            // The markup takes the room its characters need: nothing of it became a picture.
            const QFontMetricsF metrics(item->property("font").value<QFont>());
            QVERIFY(item->implicitWidth() >= 0.9 * metrics.horizontalAdvance(aiText()));
        } else {
            QString plain;
            // getText is called by name because the item is known here only as a QQuickItem. If
            // the call failed, plain would stay empty and the next check would fail.
            QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                                      Q_ARG(int, item->property("length").toInt()));
            // Raw HTML stays text; the Markdown picture is gone, with no object left for it.
            QVERIFY2(plain.contains(u"<img src=\"http://127.0.0.1"_s), qPrintable(plain));
            QVERIFY2(!plain.contains(u"m.png"_s), qPrintable(plain));
            QVERIFY(!plain.contains(QChar::ObjectReplacementCharacter));
            QVERIFY(plain.startsWith(u"Bild "_s) && plain.endsWith(u" Ende"_s));
        }
    }

    // Formatting survives the safe rendering: emphasis, lists and code keep their formats.
    void markdownKeepsFormatting()
    {
        const QTextDocumentFragment fragment = safeMarkdown(
            u"**Ursache:** fehlt\n\n1. eins\n2. zwei\n\n`code` [Seite](https://a.example)"_s);
        QTextDocument doc;
        QTextCursor(&doc).insertFragment(fragment);
        // The list numbers and the link's address are missing here because they are kept as
        // formats, not as characters.
        QCOMPARE(doc.toPlainText(), u"Ursache: fehlt\neins\nzwei\ncode Seite"_s);
        QTextCursor bold(&doc);
        // charFormat() describes the character before the cursor, so position 2 asks about the "r"
        // of "Ursache", and the end of the block below about the last letter of "Seite".
        bold.setPosition(2);
        QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(doc.findBlockByNumber(1).textList());
        QTextCursor link(doc.findBlockByNumber(3));
        link.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(link.charFormat().anchorHref(), u"https://a.example"_s);
    }

    // A link in the rendered Markdown is live: the learner's click hands its address over, and
    // only a web link goes on to the system (offscreen, the system says it cannot open it).
    void markdownLinkClicked_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web page") << u"https://a.example/x"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("app scheme") << u"morvik://reset"_s << false;
    }
    void markdownLinkClicked()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        auto window = load(u"MarkdownText { objectName: \"text\"; width: 600; "
                           u"markdown: \"[Seite](%1)\" }"_s.arg(link));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *item = window->findChild<QQuickItem *>(u"text"_s);
        QVERIFY(item);
        // The signal is expected for refused links too: the address is handed over first and
        // judged afterwards.
        QSignalSpy clicked(item, SIGNAL(linkActivated(QString)));
        const QRegularExpression handedOn(u"open(Url|Document)\\(\\) for"_s);
        // Must be set up before the click. ignoreMessage also fails the row if the message does
        // not come, which proves that the link was passed on; failOnWarning proves the opposite
        // for the others.
        if (opens)
            QTest::ignoreMessage(QtWarningMsg, handedOn);
        else
            QTest::failOnWarning(handedOn);
        // The text is one short line, so 8 units from the left at half height hits the link.
        const QPoint inLink = item->mapToScene(QPointF(8, item->height() / 2)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, inLink);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), link);
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://docs.python.org/3/"_s << true;
        QTest::newRow("http") << u"http://example.org/a?b=c#d"_s << true;
        // QUrl turns the scheme into lower case when it parses, so capitals make no difference.
        QTest::newRow("scheme in capitals") << u"HTTPS://example.org"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("mailto") << u"mailto:a@example.org"_s << false;
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false;
        QTest::newRow("app scheme") << u"morvik://reset"_s << false;
        QTest::newRow("ftp") << u"ftp://example.org/x"_s << false;
        QTest::newRow("relative") << u"/etc/passwd"_s << false;
        // The scheme alone is not enough; with three slashes the host is empty.
        QTest::newRow("no host") << u"http:///x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void webLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // Strict mode does not repair malformed addresses before they are judged.
        QCOMPARE(isWebLink(QUrl(link, QUrl::StrictMode)), opens);
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
