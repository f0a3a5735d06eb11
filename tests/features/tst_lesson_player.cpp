/*
 * Drives the lesson player, the display data of its screens, the narration typer and the
 * attachment list without a backend. Lessons come from LessonSamples, are altered where a test
 * needs an odd shape, and enter a player through give; the tests then step with next and back,
 * read the getters, and catch quiz and close requests with signal spies. The label checks rest on
 * one Texts object, which initTestCase sets to German first. Typing is tested on a manual clock,
 * so the shown length after each beat is exact, apart from one typer left on its own timer.
 */
#include "../support/run_task.h"
#include "ai_client.h"
#include "attachment_list.h"
#include "lesson_player_controller.h"
#include "lesson_samples.h"
#include "narration_typer.h"
#include "screen_display.h"
#include "texts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes a QJsonValue rather than a string, so that a test can also pass the number 7 as a
// question's text.
QJsonObject question(const QJsonValue &text)
{
    return {{u"question"_s, text}, {u"kind"_s, u"short"_s}, {u"answer"_s, u"Blende"_s}};
}

LessonScreen screenOf(const QJsonObject &json)
{
    return LessonScreen::fromJson(json);
}

} // namespace

// The lesson player's pages, what its buttons say and do, the quiz it hands over, what each
// kind of screen shows from the AI's data, and the narration typing on a clock the test drives.
class TestLessonPlayer : public QObject
{
    Q_OBJECT

    Texts m_texts{nullptr};

    // Loads a lesson into a player. The player is handed the address of m_texts, which outlives it
    // because each player is local to a test function. The default title is a null string, for
    // tests that do not look at the source label. It may be called again on the same player to
    // replace the lesson.
    void give(LessonPlayerController &player, const Lesson &lesson, const QString &title = {})
    {
        player.setTexts(&m_texts);
        player.setTitle(title);
        player.setLesson(lesson);
    }

private slots:
    void initTestCase() { m_texts.setLanguage(u"de"_s); }

    // Six screens make seven pages; the counter, the labels and the icons on each of them.
    void sixScreensMakeSevenPages()
    {
        LessonPlayerController player;
        give(player, LessonSamples::photoLesson());
        QCOMPARE(player.screenCount(), 6);
        QCOMPARE(player.pageCount(), 7);

        // Indexed by page: 0 is the plan, 1 to 5 are screens with another one after them, and 6 is
        // the last screen, whose button leads to the quiz.
        const QStringList labels{u"Lektion starten"_s, u"Weiter"_s, u"Weiter"_s,      u"Weiter"_s,
                                 u"Weiter"_s,          u"Weiter"_s, u"Quiz starten"_s};
        QSignalSpy practice(&player, &LessonPlayerController::practiceRequested);
        // Each round checks the page and then moves on, so next is called seven times: six calls
        // go from index 0 to 6, and the seventh, on the last page, asks for the quiz.
        for (int page = 0; page < 7; ++page) {
            QCOMPARE(player.index(), page);
            QCOMPARE(player.counter(), u"%1/7"_s.arg(page + 1));
            QCOMPARE(player.progress(), (page + 1) / 7.0);
            QCOMPARE(player.nextLabel(), labels.at(page));
            QCOMPARE(player.nextIcon(), page == 6 ? LessonPlayerController::quizIcon()
                                                  : LessonPlayerController::arrowIcon());
            QCOMPARE(player.canGoBack(), page > 0);
            QCOMPARE(player.onPlan(), page == 0);
            QCOMPARE(player.screenTitle().isEmpty(), page == 0);
            player.next();
        }
        // Past the last screen the index stays; the quiz goes to the runner.
        QCOMPARE(player.index(), 6);
        QCOMPARE(practice.size(), 1);
        // Two steps back from index 6 give index 4, which the counter shows as 5/7.
        player.back();
        player.back();
        QCOMPARE(player.counter(), u"5/7"_s);
        // Ten calls are more than the four steps left, so the index has to stop at 0.
        for (int i = 0; i < 10; ++i)
            player.back();
        QCOMPARE(player.index(), 0);
    }

    // The runner gets one exercise per question with a text, the first one's source and the
    // lesson's own title; the source names the player's title.
    void theQuizGoesToTheRunner_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("source");
        // The label is "lektion:" plus the trimmed, lower-cased title, with the inner spaces and
        // the dash kept. A title of blanks alone leaves no colon behind.
        QTest::newRow("block") << u"  Blende – Licht dosieren "_s
                               << u"lektion:blende – licht dosieren"_s;
        QTest::newRow("topic") << u"Fotografie"_s << u"lektion:fotografie"_s;
        QTest::newRow("no title") << u"   "_s << u"lektion"_s;
    }
    void theQuizGoesToTheRunner()
    {
        QFETCH(QString, title);
        QFETCH(QString, source);
        // Four sample questions and the three added here make seven entries. The empty one goes in
        // at position 1, between usable ones, so leaving it out must not end the walk through the
        // list.
        Lesson lesson = LessonSamples::photoLesson(u"Die Blende verstehen"_s, 4);
        lesson.quiz.insert(1, question(u""_s));
        lesson.quiz.append(QJsonObject{{u"kind"_s, u"choice"_s}});
        lesson.quiz.append(question(7));
        LessonPlayerController player;
        give(player, lesson, title);
        QCOMPARE(player.sourceLabel(), source);
        QSignalSpy practice(&player, &LessonPlayerController::practiceRequested);
        QSignalSpy closing(&player, &LessonPlayerController::closeRequested);
        // With <= the loop runs once more than there are screens: the first calls reach the last
        // page, and the extra one presses the quiz button there.
        for (int i = 0; i <= player.screenCount(); ++i)
            player.next();
        QCOMPARE(closing.size(), 0);
        QCOMPARE(practice.size(), 1);
        // The signal carries the exercises wrapped in an ExerciseList, then the source label, then
        // the title.
        const QList<Exercise> exercises = practice.at(0).at(0).value<ExerciseList>().exercises();
        // The two questions without text are left out; a number is a question's text too.
        QCOMPARE(exercises.size(), 5);
        QCOMPARE(practice.at(0).at(1).toString(), source);
        QCOMPARE(practice.at(0).at(2).toString(), u"Die Blende verstehen"_s);
        const Exercise first = exercises.at(0);
        QCOMPARE(first.source(), source);
        QCOMPARE(first.type(), ExerciseType::multipleChoice);
        QCOMPARE(first.answer(), u"Größere Öffnung"_s);
        // Index 4 is the last of the five and comes from question(7), so the order is kept and the
        // number has become the text "7".
        QCOMPARE(exercises.at(4).prompt(), u"7"_s);
    }

    // A quiz of empty questions only ends with "Fertig 🎉" and a check, and closes without
    // the runner; so does a lesson without screens, right from its plan.
    void withoutQuizTheLessonJustEnds_data()
    {
        QTest::addColumn<int>("screens");
        QTest::newRow("six screens") << 6;
        QTest::newRow("no screens") << 0;
    }
    void withoutQuizTheLessonJustEnds()
    {
        QFETCH(int, screens);
        Lesson lesson = LessonSamples::photoLesson();
        // mid(0, 6) keeps the six sample screens, mid(0, 0) none, which leaves the plan as the
        // sole page.
        lesson.screens = lesson.screens.mid(0, screens);
        // The list has three entries but no text in them, so hasQuiz cannot simply ask whether the
        // list is empty.
        lesson.quiz = {question(u""_s), question(u""_s), QJsonObject{}};
        LessonPlayerController player;
        give(player, lesson, u"Fotografie"_s);
        QVERIFY(!player.hasQuiz());
        QSignalSpy practice(&player, &LessonPlayerController::practiceRequested);
        QSignalSpy closing(&player, &LessonPlayerController::closeRequested);
        for (int i = 0; i < screens; ++i)
            player.next();
        // On the plan the label stays "Lektion starten" even when the plan is also the last page,
        // while the icon already shows the check. Label and icon follow different rules there.
        QCOMPARE(player.nextLabel(), screens == 0 ? u"Lektion starten"_s : u"Fertig 🎉"_s);
        QCOMPARE(player.nextIcon(), LessonPlayerController::checkIcon());
        player.next();
        QCOMPARE(closing.size(), 1);
        QCOMPARE(practice.size(), 0);

        // One question with text turns the quiz on. Without screens the plan is the last page and
        // shows the quiz icon; with six screens the arrow shows that loading a lesson has also
        // taken the player away from its old last page.
        lesson.quiz.append(question(u"Wie heißt die Öffnung im Objektiv?"_s));
        give(player, lesson, u"Fotografie"_s);
        QCOMPARE(player.nextIcon(), screens == 0 ? LessonPlayerController::quizIcon()
                                                 : LessonPlayerController::arrowIcon());
    }

    // The screen's foreign words are read aloud when it has them, else its narration.
    void speakTextPrefersTheForeignWords()
    {
        Lesson lesson = LessonSamples::photoLesson();
        // Only the first screen gets foreign words here, so page 1 reads them aloud and page 2
        // falls back to its narration.
        lesson.screens[0].speak = u"Chere. Noufri."_s;
        LessonPlayerController player;
        give(player, lesson);
        QCOMPARE(player.speakText(), QString());
        player.next();
        QCOMPARE(player.speakText(), u"Chere. Noufri."_s);
        QVERIFY(player.narration().startsWith(u"Schau dir das genau an"_s));
        player.next();
        QCOMPARE(player.speakText(), player.narration());
    }

    // A lesson form that does not read leaves an empty player, not a broken one.
    void anUnreadableLessonShowsEmpty()
    {
        LessonPlayerController player;
        player.setTexts(&m_texts);
        // A string stands where the list of screens belongs. The plan page remains, so the count
        // is 1 and not 0.
        player.setLessonMap({{u"screens"_s, u"nope"_s}});
        QCOMPARE(player.pageCount(), 1);
        QCOMPARE(player.counter(), u"1/1"_s);
    }

    // What each kind of screen shows, read from the AI's data.
    void screensShowTheirData_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QVariantMap>("expected");
        // The title is the same in each row built here, so a term that falls back to it can be
        // told from one given in the data.
        const auto base = [](const QString &type, const QJsonObject &data) {
            return QJsonObject{
                {u"title"_s, u"Schärfentiefe"_s}, {u"type"_s, type}, {u"data"_s, data}};
        };
        QTest::newRow("concept without emoji and term")
            << base(u"concept"_s, {{u"definition"_s, u"Der scharfe Bereich."_s}})
            << QVariantMap{{u"kind"_s, u"concept"_s},
                           {u"emoji"_s, u"💡"_s},
                           {u"term"_s, u"Schärfentiefe"_s},
                           {u"definition"_s, u"Der scharfe Bereich."_s}};
        QTest::newRow("concept with a blank term")
            << base(u"concept"_s, {{u"term"_s, u"  "_s}, {u"emoji"_s, u"📷"_s}})
            << QVariantMap{{u"emoji"_s, u"📷"_s}, {u"term"_s, u"Schärfentiefe"_s}};
        QTest::newRow("unknown type is a concept")
            << base(u"quiz"_s, {{u"term"_s, u"Blende"_s}})
            << QVariantMap{{u"kind"_s, u"concept"_s}, {u"term"_s, u"Blende"_s}};
        // Blank means empty after trimming: both "" and " \n " go, and the real quote between them
        // stays.
        QTest::newRow("text drops blank quotes")
            << base(u"text"_s,
                    {{u"text"_s, u"Lesetext"_s},
                     {u"quotes"_s, QJsonArray{u""_s, u"Am Anfang (Genesis 1,1)"_s, u" \n "_s}}})
            << QVariantMap{{u"kind"_s, u"text"_s},
                           {u"text"_s, u"Lesetext"_s},
                           {u"quotes"_s, QStringList{u"Am Anfang (Genesis 1,1)"_s}}};
        QTest::newRow("steps") << base(u"steps"_s, {{u"steps"_s, QJsonArray{u"Eins"_s, u"Zwei"_s}}})
                               << QVariantMap{{u"kind"_s, u"steps"_s},
                                              {u"items"_s, QStringList{u"Eins"_s, u"Zwei"_s}}};
        // One entry that is not a string empties the whole list, even the valid "Eins". Blank
        // quotes, in contrast, are dropped one by one.
        QTest::newRow("steps that are no texts")
            << base(u"steps"_s, {{u"steps"_s, QJsonArray{u"Eins"_s, QJsonObject{{u"x"_s, 1}}}}})
            << QVariantMap{{u"kind"_s, u"steps"_s}, {u"items"_s, QStringList()}};
        QTest::newRow("points that are one text")
            << base(u"bullets"_s, {{u"points"_s, u"Alles auf einmal"_s}})
            << QVariantMap{{u"kind"_s, u"bullets"_s}, {u"items"_s, QStringList()}};
        // Each side is read on its own: the numbers on the right empty that list, but the right
        // title and the left side stay.
        QTest::newRow("compare with a broken side")
            << base(u"compare"_s, {{u"left_title"_s, u"Offen"_s},
                                   {u"left"_s, QJsonArray{u"Viel Licht"_s}},
                                   {u"right_title"_s, u"Zu"_s},
                                   {u"right"_s, QJsonArray{1, 2}}})
            << QVariantMap{{u"leftTitle"_s, u"Offen"_s},
                           {u"left"_s, QStringList{u"Viel Licht"_s}},
                           {u"rightTitle"_s, u"Zu"_s},
                           {u"right"_s, QStringList()}};
        QTest::newRow("data that is no object")
            << QJsonObject{{u"title"_s, u"Blende"_s},
                           {u"type"_s, u"steps"_s},
                           {u"data"_s, QJsonArray{u"a"_s}}}
            << QVariantMap{{u"kind"_s, u"steps"_s}, {u"items"_s, QStringList()}};
        // The query is trimmed. Without an image_kind the picture counts as a photo and gets
        // height 260, where the diagram in the next row gets 320.
        QTest::newRow("photo") << QJsonObject{{u"type"_s, u"text"_s},
                                              {u"image_query"_s, u"  Rosetta Stone "_s},
                                              {u"image_caption"_s, u"Der Stein von Rosette"_s}}
                               << QVariantMap{{u"imageQuery"_s, u"Rosetta Stone"_s},
                                              {u"imageHeight"_s, 260},
                                              {u"diagram"_s, false},
                                              {u"caption"_s, u"Der Stein von Rosette"_s}};
        QTest::newRow("diagram") << QJsonObject{{u"image_query"_s, u"atom structure diagram"_s},
                                                {u"image_kind"_s, u"diagram"_s}}
                                 << QVariantMap{{u"imageQuery"_s, u"atom structure diagram"_s},
                                                {u"imageHeight"_s, 320},
                                                {u"diagram"_s, true}};
        // Without a usable query there is no picture, so the height is 0 and diagram is false
        // although image_kind asks for one.
        QTest::newRow("blank query")
            << QJsonObject{{u"image_query"_s, u"   "_s}, {u"image_kind"_s, u"diagram"_s}}
            << QVariantMap{{u"imageQuery"_s, u""_s}, {u"imageHeight"_s, 0}, {u"diagram"_s, false}};
    }
    void screensShowTheirData()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QVariantMap, expected);
        // Only the keys named by a row are compared. A key missing from the map gives an invalid
        // QVariant, which does not equal the expected value, so it fails the row.
        const QVariantMap shown = ScreenDisplay::of(screenOf(json)).toMap();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(shown.value(it.key()), it.value());
    }

    // A screen whose data is broken still has its page in the player.
    void aBrokenScreenKeepsItsPage()
    {
        Lesson lesson = LessonSamples::photoLesson();
        // screens[2] is page 3, because the plan takes page 0; hence the three calls of next.
        // Neither an array nor a number is a text, so the list of steps comes out empty.
        lesson.screens[2].data.insert(u"steps"_s, QJsonArray{QJsonArray{u"a"_s}, 3});
        LessonPlayerController player;
        give(player, lesson);
        player.next();
        player.next();
        player.next();
        QCOMPARE(player.screenTitle(), u"Blende einstellen"_s);
        QCOMPARE(player.screen().value(u"kind"_s).toString(), u"steps"_s);
        QCOMPARE(player.screen().value(u"items"_s).toStringList(), QStringList());
        QCOMPARE(player.screen().value(u"imageHeight"_s).toInt(), 320);
    }

    // Two characters a beat until all are shown, then the clock stops; a new text starts
    // from the first character.
    void theNarrationTypesTwoCharactersABeat()
    {
        TypingClock clock;
        // In manual mode the test delivers the beats: advance() gives one, advance(n) gives n.
        clock.setManual(true);
        NarrationTyper typer;
        typer.setClock(&clock);
        QVERIFY(!clock.running());
        typer.setText(u"Hallo Welt"_s);
        QVERIFY(clock.running());
        QCOMPARE(typer.shown(), QString());
        clock.advance();
        QCOMPARE(typer.shown(), u"Ha"_s);
        // Three beats so far make six characters, and the space after "Hallo" is one of them.
        clock.advance(2);
        QCOMPARE(typer.shown(), u"Hallo "_s);
        clock.advance(2);
        QCOMPARE(typer.shown(), u"Hallo Welt"_s);
        QVERIFY(typer.done());
        QVERIFY(!clock.running());
        // Beats after the end must not push the length past the ten characters of the text.
        clock.advance(3);
        QCOMPARE(typer.shownLength(), 10);

        typer.setText(u"Neu"_s);
        QCOMPARE(typer.shown(), QString());
        QVERIFY(clock.running());
        clock.advance();
        QCOMPARE(typer.shown(), u"Ne"_s);
        // Restarting in the middle goes back to zero but keeps the text. "Neu" then needs two
        // beats, two characters and one, so the other three of the five change nothing.
        typer.restart();
        QCOMPARE(typer.shown(), QString());
        clock.advance(5);
        QCOMPARE(typer.shown(), u"Neu"_s);
        QVERIFY(!clock.running());
    }

    // An emoji is never cut in half; an odd length ends with one character.
    void theNarrationNeverSplitsACharacter()
    {
        TypingClock clock;
        clock.setManual(true);
        NarrationTyper typer;
        typer.setClock(&clock);
        // The emoji takes two UTF-16 units, so a beat of two plain units would stop inside it. The
        // first beat has to show three units, "a💡", and the second the remaining "bc".
        typer.setText(u"a💡bc"_s);
        clock.advance();
        QCOMPARE(typer.shown(), u"a💡"_s);
        clock.advance();
        QCOMPARE(typer.shown(), u"a💡bc"_s);
        QVERIFY(!clock.running());
    }

    // The clock stops when the strip goes away in the middle of the typing.
    void theClockStopsWithTheStrip()
    {
        TypingClock clock;
        clock.setManual(true);
        {
            // The inner scope destroys the typer after one beat, with text still left, so its
            // destruction has to stop the clock.
            NarrationTyper typer;
            typer.setClock(&clock);
            typer.setText(u"Ein langer Satz über Licht."_s);
            clock.advance();
            QVERIFY(clock.running());
        }
        QVERIFY(!clock.running());

        // The strip of the next page types on while the one before goes.
        NarrationTyper next;
        next.setClock(&clock);
        {
            // Both typers share one clock. When before is destroyed it must not stop that clock,
            // because next still has text to type.
            NarrationTyper before;
            before.setClock(&clock);
            before.setText(u"Vorher"_s);
            next.setText(u"Danach"_s);
        }
        QVERIFY(clock.running());
        clock.advance(3);
        QVERIFY(next.done());
        QVERIFY(!clock.running());

        // The typer's own clock beats every 16 ms and stops when done.
        NarrationTyper own;
        QCOMPARE(own.clock()->interval(), 16);
        // The text has 13 characters and so needs seven beats, about 112 ms. QTRY_VERIFY keeps the
        // event loop running meanwhile, without which the timer could not fire.
        own.setText(u"Zwölf Zeichen"_s);
        QVERIFY(own.clock()->running());
        QTRY_VERIFY(own.done());
        QVERIFY(!own.clock()->running());
    }

    // A photo's media type comes from its file name's last part; PDFs become document blocks
    // and are left out when empty.
    void attachmentsGetTheirMediaType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The ending counts in upper or lower case, and only after the last dot: "png.jpeg" is no
        // PNG. The table's other names, even the one without a dot, give image/jpeg.
        QTest::newRow("png") << u"heft.png"_s << u"image/png"_s;
        QTest::newRow("PNG") << u"Heft.PNG"_s << u"image/png"_s;
        QTest::newRow("Png") << u"scan.v2.Png"_s << u"image/png"_s;
        QTest::newRow("jpg") << u"foto.jpg"_s << u"image/jpeg"_s;
        QTest::newRow("png inside") << u"png.jpeg"_s << u"image/jpeg"_s;
        QTest::newRow("webp") << u"bild.webp"_s << u"image/jpeg"_s;
        QTest::newRow("no dot") << u"bild"_s << u"image/jpeg"_s;
    }
    void attachmentsGetTheirMediaType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(AttachmentList::mediaTypeFor(name), type);
    }

    // Adds files from a temporary directory and checks what the list keeps of each: the name, the
    // photo flag and the block with the content in Base64. A refused file must change neither the
    // count nor send the signal.
    void attachmentsKeepTheirBlocks()
    {
        QTemporaryDir dir;
        // The QFile is local to the lambda, so it is closed and its bytes are written out before
        // the list reads the returned URL.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return QUrl::fromLocalFile(file.fileName());
        };
        AttachmentList list;
        QSignalSpy changed(&list, &AttachmentList::changed);
        QVERIFY(!run(list.addPdfAsync(write(u"leer.pdf"_s, {}))));
        QVERIFY(!run(list.addPdfAsync(QUrl::fromLocalFile(dir.filePath(u"fehlt.pdf"_s)))));
        QCOMPARE(list.count(), 0);
        QCOMPARE(changed.size(), 0);

        QVERIFY(run(list.addPdfAsync(write(u"skript.pdf"_s, "%PDF-1.4 x"))));
        QVERIFY(run(list.addPhotoAsync(write(u"Tafel.PNG"_s, "\x89PNG"))));
        QVERIFY(run(list.addPhotoAsync(write(u"heft.jpg"_s, "\xff\xd8"))));
        QCOMPARE(list.count(), 3);
        const QList<Attachment> &items = list.attachments();
        QCOMPARE(items.at(0).name, u"skript.pdf"_s);
        QVERIFY(!items.at(0).isImage);
        QCOMPARE(items.at(0).block,
                 AiClient::pdfBlock(QString::fromLatin1(QByteArray("%PDF-1.4 x").toBase64())));
        QCOMPARE(items.at(1).block.value(u"source"_s).toObject().value(u"media_type"_s).toString(),
                 u"image/png"_s);
        // The two bytes ff d8 written above are "/9g=" in Base64.
        QCOMPARE(items.at(2).block, AiClient::imageBlock(u"/9g="_s, u"image/jpeg"_s));
        QCOMPARE(list.model()->get(1).value(u"name"_s).toString(), u"Tafel.PNG"_s);
        QCOMPARE(list.model()->get(1).value(u"isImage"_s).toBool(), true);

        // Later entries move up, so the photo from index 1 is now at 0; an index past the end,
        // such as 7 below, is ignored.
        list.remove(0);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.attachments().at(0).name, u"Tafel.PNG"_s);
        list.remove(7);
        QCOMPARE(list.count(), 2);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestLessonPlayer)
#include "tst_lesson_player.moc"
