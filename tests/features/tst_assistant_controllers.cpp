/*
 * Checks what the two assistant controllers send to the AI provider and what they make of its
 * reply, and checks the step model by itself. A test queues a reply on the ScriptedProvider, hands
 * an app state to a controller with giveParts(), sets the input and starts the call; the request
 * passes through the backend to the provider, where its JSON is read back. Provider, backend and
 * signed-in session are made once and shared by the tests, so the provider is cleared before each
 * one. A reply has to be queued before the question that it answers is sent.
 */
#include "../support/scripted_provider.h"
#include "ask_panel_controller.h"
#include "assistant_sheet_controller.h"
#include "guide_steps_model.h"
#include "state_over_backend.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

/// The text the provider was given as the learner's message.
QString userText(const ProviderRequest &request)
{
    // Takes the first message with the role user. Missing or mistyped JSON values turn into empty
    // ones, so a malformed request gives an empty text and a failed comparison, not a crash.
    const QJsonArray messages = request.json().value(u"messages"_s).toArray();
    for (const QJsonValue &m : messages) {
        if (m.toObject().value(u"role"_s).toString() == u"user"_s)
            return m.toObject().value(u"content"_s).toString();
    }
    return {};
}

QString systemText(const ProviderRequest &request)
{
    // Reads the first message without looking at its role, so it relies on the system prompt
    // leading the list.
    const QJsonArray messages = request.json().value(u"messages"_s).toArray();
    return messages.isEmpty() ? QString()
                              : messages.first().toObject().value(u"content"_s).toString();
}

/// Node states as letters: D done, A active, U upcoming.
QString stateLetters(const GuideStepsModel &model)
{
    QString letters;
    for (int i = 0; i < model.count(); ++i) {
        const QString s = model.data(model.index(i), GuideStepsModel::NodeStateRole).toString();
        letters += s == u"done"_s ? u'D' : s == u"active"_s ? u'A' : u'U';
    }
    return letters;
}

QList<GuideStep> stepsFrom(const QString &doneMarks)
{
    // An x marks a done step: "x.." gives three steps, Schritt 1 to Schritt 3, with the first one
    // done.
    QList<GuideStep> steps;
    for (qsizetype i = 0; i < doneMarks.size(); ++i)
        steps.append({u"Schritt %1"_s.arg(i + 1), u"Tu etwas"_s, doneMarks.at(i) == u'x'});
    return steps;
}

} // namespace

// The ask panel and the assistant sheet against a real morvik-backend whose AI provider is the
// scripted stand-in; the step chain's rules on their own.
class TestAssistantControllers : public QObject
{
    Q_OBJECT

    ScriptedProvider m_provider;
    // Each of these uses the one above it, and they are destroyed in reverse: first the session,
    // then the backend, then the provider it calls.
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<StateOverBackend> m_session;
    int m_counter = 0;

    AppState *state() { return m_session->state.get(); }

    /// Sends one question and waits for its end.
    static void ask(AskPanelController &panel, const QString &text)
    {
        panel.setInput(text);
        run(panel.sendAsync());
    }

    // Shortens an entry to the first letter of its role and its text, as in "u:Frage 1" for the
    // learner and "a:Antwort" for the assistant.
    static QStringList texts(const AskPanelController &panel)
    {
        QStringList list;
        for (const auto &entry : panel.history())
            list.append(entry.role.left(1) + u':' + entry.text);
        return list;
    }

private slots:
    // The order is fixed: the provider must be listening before its address goes into the
    // settings, and the backend must run before a learner can sign up. If a check here fails, Qt
    // Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY(m_provider.listen());
        QVariantMap settings = roomyBackendSettings();
        settings.insert(u"ai/base_url"_s, m_provider.baseUrl());
        settings.insert(u"ai/api_key"_s, u"k"_s);
        m_backend = std::make_unique<Backend>(settings);
        QVERIFY(m_backend->start());
        m_session = std::make_unique<StateOverBackend>(*m_backend);
        QVERIFY(m_session->signUp(u"assistant@example.org"_s));
    }

    // Empties the shared provider's record, so the request counts in a test begin at 0.
    void init() { m_provider.clear(); }

    // The ask panel.

    void theSeventhEntryDropsTheOldest()
    {
        AskPanelController panel;
        giveParts(panel, *state());
        // Three questions with their answers fill the window of six entries exactly; the fourth
        // question is the seventh entry.
        for (int i = 1; i <= 3; ++i) {
            m_provider.enqueue(ScriptedProvider::chat(u"  Antwort %1 \n"_s.arg(i)));
            ask(panel, u"Frage %1"_s.arg(i));
        }
        QCOMPARE(panel.history().size(), 6);
        QCOMPARE(panel.history().at(1).text, u"Antwort 1"_s); // trimmed
        m_provider.enqueue(ScriptedProvider::chat(u"Antwort 4"_s));
        ask(panel, u"  Frage 4  "_s);

        QCOMPARE(m_provider.requests().size(), 4);
        // Entries 2 to 7: the first question is gone, the new one is last.
        QCOMPARE(userText(m_provider.requests().at(3)),
                 u"Antwort 1\nFrage 2\nAntwort 2\nFrage 3\nAntwort 3\nFrage 4"_s);
        // Fewer entries than the window: all of them.
        QCOMPARE(userText(m_provider.requests().at(1)), u"Frage 1\nAntwort 1\nFrage 2"_s);
        // The window limits what is sent, not what is shown: the panel still holds all four
        // questions and answers.
        QCOMPARE(panel.history().size(), 8);
        QCOMPARE(panel.history().last().role, u"assistant"_s);
        QVERIFY(panel.input().isEmpty());
    }

    void theAskCallUsesTheChatModelAndItsBudget()
    {
        AskPanelController panel;
        giveParts(panel, *state());
        ask(panel, u"Was ist ein Gerundium?"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        const QJsonObject request = m_provider.requests().first().json();
        QCOMPARE(request.value(u"max_tokens"_s).toInt(), 700);
        QCOMPARE(request.value(u"model"_s).toString(), ModelSettings().chatModel);
        QVERIFY(systemText(m_provider.requests().first()).contains(u"höchstens 120 Wörter"_s));
    }

    void aFailedAnswerKeepsTheQuestionForTheNextWindow()
    {
        AskPanelController panel;
        giveParts(panel, *state());
        m_provider.enqueue(ScriptedProvider::error(500, u"down"_s));
        ask(panel, u"Frage 1"_s);
        QCOMPARE(panel.error(), state()->texts()->t(u"errorGeneric"_s));
        // The failed question stays in the history without an answer, so the next request carries
        // two questions in a row.
        QCOMPARE(texts(panel), QStringList{u"u:Frage 1"_s});
        QVERIFY(!panel.busy());

        m_provider.enqueue(ScriptedProvider::chat(u"Antwort"_s));
        ask(panel, u"Frage 2"_s);
        QVERIFY(panel.error().isEmpty());
        QCOMPARE(userText(m_provider.requests().last()), u"Frage 1\nFrage 2"_s);
        QCOMPARE(texts(panel), (QStringList{u"u:Frage 1"_s, u"u:Frage 2"_s, u"a:Antwort"_s}));

        // Clearing empties the history and the error.
        m_provider.enqueue(ScriptedProvider::error(429, u"limit"_s));
        ask(panel, u"Frage 3"_s);
        QVERIFY(!panel.error().isEmpty());
        QSignalSpy history(&panel, &AskPanelController::historyChanged);
        panel.clear();
        QVERIFY(panel.history().isEmpty());
        QVERIFY(panel.error().isEmpty());
        QCOMPARE(history.size(), 1);
    }

    void aSecondSendWhileBusyDoesNothing()
    {
        AskPanelController panel;
        giveParts(panel, *state());
        ScriptedProvider::Reply slow = ScriptedProvider::chat(u"Antwort"_s);
        // The delay keeps the first request open while the second send() is tried.
        slow.delayMs = 400;
        m_provider.enqueue(slow);
        panel.setInput(u"Frage"_s);
        // send() returns once the request is under way, unlike the ask() helper, which waits for
        // the end.
        panel.send();
        QVERIFY(panel.busy());
        QVERIFY(panel.input().isEmpty());
        panel.setInput(u"Noch eine"_s);
        panel.send();
        QCOMPARE(panel.history().size(), 1);
        QCOMPARE(panel.input(), u"Noch eine"_s); // stays for later
        QTRY_VERIFY_WITH_TIMEOUT(!panel.busy(), 10000);
        QCOMPARE(m_provider.requests().size(), 1);
        QCOMPARE(texts(panel), (QStringList{u"u:Frage"_s, u"a:Antwort"_s}));
    }

    void nothingIsSentWithoutTextOrProfile_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks and lines") << u"  \n\t "_s << true;
        QTest::newRow("no profile") << u"Frage"_s << false;
    }
    void nothingIsSentWithoutTextOrProfile()
    {
        QFETCH(QString, input);
        QFETCH(bool, signedIn);
        // Declared before the panel, so the state given to the panel is still there when the panel
        // is destroyed.
        std::unique_ptr<StateOverBackend> signedOut;
        AskPanelController panel;
        if (signedIn) {
            giveParts(panel, *state());
        } else {
            signedOut = std::make_unique<StateOverBackend>(*m_backend);
            // Waiting for the login screen makes sure that this state has settled without a
            // signed-in learner.
            QVERIFY(signedOut->waitFor(AppState::Screen::Login));
            giveParts(panel, *signedOut->state);
        }
        QSignalSpy busy(&panel, &AskPanelController::busyChanged);
        ask(panel, input);
        QVERIFY(panel.history().isEmpty());
        QCOMPARE(panel.input(), input);
        QVERIFY(busy.isEmpty());
        QVERIFY(m_provider.requests().isEmpty());
    }

    // Without a provider a retry cannot help: both panels say the AI is not set up, as every
    // AI failure on a page is told through the shared error text.
    void aFailureSaysWhatHappened()
    {
        // A second backend with the plain settings, without the provider's address and key that
        // the shared one gets, so the failure differs from a provider that answers with an error.
        Backend bare(roomyBackendSettings());
        QVERIFY(bare.start());
        StateOverBackend learner(bare);
        QVERIFY(learner.signUp(u"bare@example.org"_s));
        const QString notSetUp = learner.state->texts()->t(u"aiNotSetUp"_s);
        AskPanelController panel;
        giveParts(panel, *learner.state);
        ask(panel, u"Was ist ein Gerundium?"_s);
        QCOMPARE(panel.error(), notSetUp);
        AssistantSheetController sheet;
        giveParts(sheet, *learner.state);
        sheet.setInput(u"Hilf mir"_s);
        run(sheet.generateAsync());
        QCOMPARE(sheet.error(), notSetUp);
    }

    void closingThePanelDropsTheAnswer()
    {
        // Held by pointer, so that the panel can be destroyed in the middle of a request.
        auto panel = std::make_unique<AskPanelController>();
        giveParts(*panel, *state());
        ScriptedProvider::Reply slow = ScriptedProvider::chat(u"zu spät"_s);
        slow.delayMs = 300;
        m_provider.enqueue(slow);
        panel->setInput(u"Frage"_s);
        panel->send();
        panel.reset();
        // The question still reaches the provider after the panel is gone; waiting for it makes
        // the pause below start when the reply's delay is already running.
        QTRY_COMPARE_WITH_TIMEOUT(m_provider.requests().size(), 1, 10000);
        // Twice the reply's 300 ms delay. No check follows, as the test is about the late answer
        // not touching the destroyed panel, which could show as a crash.
        QTest::qWait(600); // the answer arrives and finds no panel
    }

    // The assistant sheet.

    void guideAnswers_data()
    {
        QTest::addColumn<QString>("reply"); // the model's text; empty: the provider fails
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("fails");

        QTest::newRow("object with steps")
            << u"{\"steps\":[{\"id\":\"1\",\"title\":\"Licht wählen\",\"description\":\"Öffne "
               u"das Menü.\"},{\"id\":\"2\",\"title\":\"Platzieren\",\"description\":\"Zieh "
               u"es.\"}]}"_s
            << QStringList{u"Licht wählen"_s, u"Platzieren"_s} << false;
        // The second step has no description and still counts; a title is enough.
        QTest::newRow("bare list")
            << u"[{\"title\":\"Eins\",\"description\":\"a\"},{\"title\":\"Zwei\"},"
               u"{\"title\":\"Drei\",\"description\":\"c\"}]"_s
            << QStringList{u"Eins"_s, u"Zwei"_s, u"Drei"_s} << false;
        QTest::newRow("prose around the object")
            << u"Gern! {\"steps\":[{\"title\":\"Los\",\"description\":\"x\"}]} Viel Erfolg."_s
            << QStringList{u"Los"_s} << false;
        QTest::newRow("steps missing")
            << u"{\"guide\":[{\"title\":\"Eins\"}]}"_s << QStringList{} << true;
        QTest::newRow("steps not a list")
            << u"{\"steps\":\"Eins, Zwei\"}"_s << QStringList{} << true;
        // A list alone does not do: entries that are not objects give no step, and a guide without
        // steps is a failure.
        QTest::newRow("steps of numbers") << u"{\"steps\":[1,2]}"_s << QStringList{} << true;
        QTest::newRow("no JSON") << u"Dazu kann ich nichts sagen."_s << QStringList{} << true;
        QTest::newRow("provider down") << QString() << QStringList{} << true;
    }
    void guideAnswers()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, titles);
        QFETCH(bool, fails);
        AssistantSheetController sheet;
        giveParts(sheet, *state());
        // Steps of an earlier guide go as soon as a new one is asked for.
        sheet.steps()->setSteps(stepsFrom(u"x.."_s));
        // An empty reply column stands for a provider error; the other rows are sent back as the
        // model's text.
        m_provider.enqueue(reply.isEmpty() ? ScriptedProvider::error(500, u"down"_s)
                                           : ScriptedProvider::chat(reply));
        sheet.setInput(u"  Wie platziere ich ein Licht?  "_s);
        run(sheet.generateAsync());

        QVERIFY(!sheet.busy());
        QStringList got;
        for (const GuideStep &step : sheet.steps()->steps()) {
            got.append(step.title);
            QVERIFY(!step.done);
        }
        QCOMPARE(got, titles);
        QCOMPARE(sheet.hasSteps(), !titles.isEmpty());
        QCOMPARE(sheet.error(), fails ? state()->texts()->t(u"errorGeneric"_s) : QString());

        // One request even for an unusable answer: the sheet does not ask again by itself.
        QCOMPARE(m_provider.requests().size(), 1);
        const ProviderRequest request = m_provider.requests().first();
        QCOMPARE(request.json().value(u"max_tokens"_s).toInt(), 1800);
        QCOMPARE(request.json().value(u"model"_s).toString(), ModelSettings().defaultModel);
        QCOMPARE(userText(request), u"Wie platziere ich ein Licht?"_s);
        QVERIFY(systemText(request).contains(u"\"steps\""_s));
    }

    void theContextReachesTheSystemPrompt_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("expected"); // empty: no context sentence
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("blank") << u"   "_s << QString();
        // The expected text runs into the next sentence, Erstelle, so it also checks that the
        // context is joined to the prompt with one space.
        QTest::newRow("a program")
            << u"Blender"_s << u"Kontext: Der Nutzer arbeitet gerade mit Blender. Erstelle"_s;
    }
    void theContextReachesTheSystemPrompt()
    {
        QFETCH(QString, context);
        QFETCH(QString, expected);
        AssistantSheetController sheet;
        giveParts(sheet, *state());
        sheet.setContext(context);
        m_provider.enqueue(ScriptedProvider::chat(u"[{\"title\":\"A\"}]"_s));
        sheet.setInput(u"Hilf mir"_s);
        run(sheet.generateAsync());
        QCOMPARE(m_provider.requests().size(), 1);
        const QString system = systemText(m_provider.requests().first());
        QCOMPARE(system.contains(u"Kontext:"_s), !expected.isEmpty());
        if (!expected.isEmpty())
            QVERIFY(system.contains(expected));
        // Through the shared prompt: persona first, the learner at the end.
        QVERIFY(system.startsWith(u"Du bist Morvik Learning"_s));
        QVERIFY(system.contains(u"ZU DIESEM NUTZER"_s));
    }

    void anEmptyTaskAsksNothing()
    {
        AssistantSheetController sheet;
        giveParts(sheet, *state());
        sheet.setInput(u" \n "_s);
        QSignalSpy busy(&sheet, &AssistantSheetController::busyChanged);
        run(sheet.generateAsync());
        QVERIFY(busy.isEmpty());
        QVERIFY(m_provider.requests().isEmpty());
    }

    // The step chain.

    void tappingNodes_data()
    {
        QTest::addColumn<QString>("done"); // x: done at the start
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("active");

        // The active step is the first one not done, or -1 if there is none; other open steps are
        // upcoming. For example, "xx.." with a tap on 0 becomes ".x..", so node 0 is active, node
        // 1 done and the rest upcoming.
        QTest::newRow("fresh") << u"...."_s << QList<int>{} << u"AUUU"_s << 0;
        QTest::newRow("the active one") << u"...."_s << QList<int>{0} << u"DAUU"_s << 1;
        QTest::newRow("the active one twice") << u"...."_s << QList<int>{0, 1} << u"DDAU"_s << 2;
        QTest::newRow("one ahead of the active") << u"...."_s << QList<int>{2} << u"AUDU"_s << 0;
        QTest::newRow("a done one before the active becomes active")
            << u"xx.."_s << QList<int>{0} << u"ADUU"_s << 0;
        // Tapping 1 clears its mark, but step 0 is still open and comes first, so step 1 falls
        // back to upcoming.
        QTest::newRow("a done one after the active stays upcoming")
            << u".x.."_s << QList<int>{1} << u"AUUU"_s << 0;
        QTest::newRow("all done") << u"xx."_s << QList<int>{2} << u"DDD"_s << -1;
        QTest::newRow("all done, one reopened") << u"xxx"_s << QList<int>{1} << u"DAD"_s << 1;
        QTest::newRow("outside the list") << u".."_s << QList<int>{-1, 2} << u"AU"_s << 0;
        QTest::newRow("no steps") << QString() << QList<int>{0} << QString() << -1;
    }
    void tappingNodes()
    {
        QFETCH(QString, done);
        QFETCH(QList<int>, taps);
        QFETCH(QString, states);
        QFETCH(int, active);
        GuideStepsModel model;
        model.setSteps(stepsFrom(done));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (const int tap : taps)
            model.toggle(tap);
        QCOMPARE(stateLetters(model), states);
        QCOMPARE(model.activeIndex(), active);
        for (int i = 0; i < model.count(); ++i)
            QCOMPARE(model.data(model.index(i), GuideStepsModel::DoneRole).toBool(),
                     states.at(i) == u'D');
        // Every valid tap tells the view; the whole row, as other nodes' states may follow.
        const auto valid = std::count_if(taps.begin(), taps.end(),
                                         [&](int t) { return t >= 0 && t < done.size(); });
        // For the taps -1 and 2 on two steps this is 0: a tap outside the list sends no signal.
        QCOMPARE(changed.size(), valid);
    }

    void entranceTiming_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("entranceMs");
        // In these rows begin is (index + 0.5) / (count + 1), at most 0.95, and end is begin +
        // 0.25, at most 1. The whole entrance takes 350 ms plus 180 ms for each step: five steps
        // give 350 + 900 = 1250.
        QTest::newRow("first of five") << 0 << 5 << 0.5 / 6 << 0.5 / 6 + 0.25 << 1250;
        QTest::newRow("last gap of five") << 3 << 5 << 3.5 / 6 << 3.5 / 6 + 0.25 << 1250;
        QTest::newRow("end limited to 1") << 7 << 8 << 7.5 / 9 << 1.0 << 1790;
        // 39.5 / 41 is about 0.963, so begin is cut to 0.95, and end, which would pass 1, to 1.
        QTest::newRow("begin limited to 0.95") << 39 << 40 << 0.95 << 1.0 << 7550;
        QTest::newRow("two steps") << 0 << 2 << 0.5 / 3 << 0.5 / 3 + 0.25 << 710;
        // With no steps the divisor is 1, not 0, which gives 0.5 / 1 and no division by zero.
        QTest::newRow("no steps") << 0 << 0 << 0.5 << 0.75 << 350;
    }
    void entranceTiming()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(double, begin);
        QFETCH(double, end);
        QFETCH(int, entranceMs);
        const Motion::Interval fade = GuideStepsModel::connectorFade(index, count);
        // Compared with a tolerance, as the table and the model may round the fractions
        // differently; the message shows the value that came out.
        QVERIFY2(qAbs(fade.begin - begin) < 1e-9, qPrintable(QString::number(fade.begin)));
        QVERIFY2(qAbs(fade.end - end) < 1e-9, qPrintable(QString::number(fade.end)));
        QCOMPARE(GuideStepsModel::entranceMsFor(count), entranceMs);
    }
};

// No window is needed here, so this main creates a core application: it still has the event loop
// that the network calls and timed waits depend on.
QTEST_GUILESS_MAIN(TestAssistantControllers)
#include "tst_assistant_controllers.moc"
