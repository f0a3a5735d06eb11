/*
 * Checks UserProfile as a value: the defaults of a new learner, reading a stored row, writing it
 * back, and the numbers worked out from it, such as level, daily goal and accuracy. A test gets
 * its profile from a JSON row through fromMap, or from a new learner through copyWith, and then
 * compares single getters or whole profiles. Bad input follows two rules: the five learning values
 * fall back from column to progress to default, while a wrong type in the other columns tested
 * throws DataFormatError. The learning styles are checked at the end.
 */
#include "learning/day.h"
#include "models/learning_style.h"
#include "models/user_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fixed present of the daily goal tests. Points count as today's only if their xp_day is
// 2025-05-20.
const QDateTime kNow(QDate(2025, 5, 20), QTime(15, 0));

QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // A broken fixture ends the whole run. Otherwise it would give an empty object, which reads as
    // a valid row full of defaults.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text);
    return doc.object();
}

// ColumnMap is walked in its own order, so the result shows the order in which the columns are
// written, not just which ones there are.
QStringList names(const ColumnMap &columns)
{
    QStringList out;
    for (const auto &column : columns)
        out.append(column.first);
    return out;
}

} // namespace

class TestUserProfile : public QObject
{
    Q_OBJECT

private slots:
    void newLearnerDefaults()
    {
        const UserProfile p(u"u1"_s, u"a@b.de"_s);
        QCOMPARE(p.language(), u"en"_s);
        QCOMPARE(p.dailyGoal(), 30);
        // A new learner starts with one freeze, so a missing value must read as 1 and not as 0.
        QCOMPARE(p.streakFreezes(), 1);
        QCOMPARE(p.xp(), 0);
        QVERIFY(!p.onboardingComplete());
        QVERIFY(p.progress().isEmpty() && p.recentTopics().isEmpty());
        QVERIFY(p.name().isEmpty() && p.learningStyle().isEmpty());
        QVERIFY(p.lastActiveDay().isEmpty() && p.lastLearnDay().isEmpty());
        // An empty row reads back as the same learner.
        QCOMPARE(UserProfile::fromMap(u"u1"_s, json(R"({"email":"a@b.de"})")), p);
    }

    void columnOrder()
    {
        const UserProfile p(u"u1"_s, u"a@b.de"_s);
        // An update leaves out id and email; an insert puts these two in front of the same list. A
        // new column therefore has to be entered here once, at its place.
        const QStringList update{u"name"_s,
                                 u"language"_s,
                                 u"learning_style"_s,
                                 u"onboarding_complete"_s,
                                 u"streak"_s,
                                 u"last_active_day"_s,
                                 u"progress"_s,
                                 u"recent_topics"_s,
                                 u"xp"_s,
                                 u"daily_goal"_s,
                                 u"longest_streak"_s,
                                 u"last_learn_day"_s,
                                 u"streak_freezes"_s};
        QCOMPARE(names(p.toUpdateMap()), update);
        QCOMPARE(names(p.toInsertMap()), QStringList({u"id"_s, u"email"_s}) + update);
        // The written body keeps that order too.
        const QByteArray body = toJsonBytes(p.toInsertMap());
        // A QJsonObject keeps its keys sorted, which would put daily_goal first. The body can only
        // start with id and email if it is written straight from the ordered map.
        QVERIFY(body.startsWith(R"({"id":"u1","email":"a@b.de","name":"","language":"en",)"));
        QVERIFY(body.endsWith(R"("last_learn_day":"","streak_freezes":1})"));
    }

    void readsFullRow()
    {
        // The id in the row wins over the argument, which serves only when the row has none. The
        // extra created_at column does not disturb the reading.
        const UserProfile p = UserProfile::fromMap(u"ignored"_s, json(R"({
            "id": "u7", "email": "lena@example.org", "name": "Lena", "language": "de",
            "learning_style": "Geschichten und Vergleiche", "onboarding_complete": true,
            "streak": 4, "last_active_day": "2025-05-19",
            "progress": {"theme": "light", "srs": {}}, "recent_topics": ["Fotografie", "Blender"],
            "xp": 260, "daily_goal": 45, "longest_streak": 9, "last_learn_day": "2025-05-19",
            "streak_freezes": 2, "created_at": "2025-01-01T00:00:00Z"})"));
        QCOMPARE(p.id(), u"u7"_s);
        QCOMPARE(p.name(), u"Lena"_s);
        QCOMPARE(p.language(), u"de"_s);
        QVERIFY(p.onboardingComplete());
        QCOMPARE(p.streak(), 4);
        QCOMPARE(p.recentTopics(), QStringList({u"Fotografie"_s, u"Blender"_s}));
        QCOMPARE(p.progress().value(u"theme"_s).toString(), u"light"_s);
        QCOMPARE(p.xp(), 260);
        QCOMPARE(p.dailyGoal(), 45);
        QCOMPARE(p.longestStreak(), 9);
        QCOMPARE(p.lastLearnDay(), u"2025-05-19"_s);
        QCOMPARE(p.streakFreezes(), 2);
    }

    // A null column reads like an absent one and raises no error, even for the columns that reject
    // a wrong type. The id then comes from the argument, and an empty language becomes the default
    // too.
    void nullAndEmptyColumnsTakeDefaults()
    {
        const UserProfile p = UserProfile::fromMap(u"u2"_s, json(R"({
            "id": null, "email": null, "name": null, "language": "", "learning_style": null,
            "onboarding_complete": null, "streak": null, "last_active_day": null,
            "progress": null, "recent_topics": null, "xp": null, "daily_goal": null,
            "longest_streak": null, "last_learn_day": null, "streak_freezes": null})"));
        // Comparing with a freshly built profile covers all the defaults at once.
        QCOMPARE(p, UserProfile(u"u2"_s, QString()));
    }

    // The five learning values: the column when usable, else the progress key, else default.
    void learningFallback_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The same value can sit in a column of its own or under the same key in progress; the
        // column is asked first.
        QTest::newRow("goal from progress when column absent")
            << QByteArray(R"({"progress":{"daily_goal":60}})") << u"dailyGoal"_s << u"60"_s;
        QTest::newRow("goal default with neither") << QByteArray("{}") << u"dailyGoal"_s << u"30"_s;
        QTest::newRow("column wins over progress")
            << QByteArray(R"({"daily_goal":20,"progress":{"daily_goal":60}})") << u"dailyGoal"_s
            << u"20"_s;
        QTest::newRow("null column falls back")
            << QByteArray(R"({"xp":null,"progress":{"xp":75}})") << u"xp"_s << u"75"_s;
        // 7.5 is not cut down to 7. The column counts as unusable, and the 75 in progress is
        // taken.
        QTest::newRow("fractional column falls back")
            << QByteArray(R"({"xp":7.5,"progress":{"xp":75}})") << u"xp"_s << u"75"_s;
        // The text "9" is not converted to a number. In the streak column, text would throw
        // instead.
        QTest::newRow("text column falls back, no error")
            << QByteArray(R"({"longest_streak":"9","progress":{"longest_streak":3}})")
            << u"longestStreak"_s << u"3"_s;
        // Both steps fail here: there is no column and the progress value is text, so the default
        // of 1 is left.
        QTest::newRow("text in progress is not an integer")
            << QByteArray(R"({"progress":{"streak_freezes":"2"}})") << u"streakFreezes"_s << u"1"_s;
        // Zero is a usable value and must not be mistaken for a missing one, which would give 1.
        QTest::newRow("freezes may be zero")
            << QByteArray(R"({"streak_freezes":0})") << u"streakFreezes"_s << u"0"_s;
        // For the day key, an empty string counts as missing, so the search goes on in progress.
        QTest::newRow("learn day from progress when column empty")
            << QByteArray(R"({"last_learn_day":"","progress":{"last_learn_day":"2025-05-18"}})")
            << u"lastLearnDay"_s << u"2025-05-18"_s;
        QTest::newRow("learn day column wins")
            << QByteArray(
                   R"({"last_learn_day":"2025-05-19","progress":{"last_learn_day":"2025-05-18"}})")
            << u"lastLearnDay"_s << u"2025-05-19"_s;
        // A number is no day key. With nothing in progress either, the result is empty, without an
        // error.
        QTest::newRow("learn day number ignored")
            << QByteArray(R"({"last_learn_day":20250519})") << u"lastLearnDay"_s << QString();
    }
    void learningFallback()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const UserProfile p = UserProfile::fromMap(u"u"_s, QJsonDocument::fromJson(row).object());
        // All values are turned into text so that one expected column serves both numbers and day
        // keys. The field names in the rows must match these keys, because value gives an empty
        // string for an unknown name.
        const QHash<QString, QString> values{
            {u"xp"_s, QString::number(p.xp())},
            {u"dailyGoal"_s, QString::number(p.dailyGoal())},
            {u"longestStreak"_s, QString::number(p.longestStreak())},
            {u"lastLearnDay"_s, p.lastLearnDay()},
            {u"streakFreezes"_s, QString::number(p.streakFreezes())},
        };
        QCOMPARE(values.value(field), expected);
    }

    // These columns have no second place to look, so a wrong type is reported and not replaced by
    // a default. Only a missing or null value takes the default.
    void wrongTypeIsAnError_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("streak as text") << QByteArray(R"({"streak":"3"})");
        // A fraction is an error here, while in the xp column it leads to the fallback.
        QTest::newRow("fractional streak") << QByteArray(R"({"streak":1.5})");
        QTest::newRow("onboarding as text") << QByteArray(R"({"onboarding_complete":"yes"})");
        QTest::newRow("progress as list") << QByteArray(R"({"progress":[]})");
        QTest::newRow("topics as text") << QByteArray(R"({"recent_topics":"Fotografie"})");
        // One wrong element rejects the whole list. The badges inside progress are treated
        // differently: there, just the wrong element is left out.
        QTest::newRow("topic that is not text") << QByteArray(R"({"recent_topics":["a",1]})");
        QTest::newRow("name as number") << QByteArray(R"({"name":5})");
        QTest::newRow("language as object") << QByteArray(R"({"language":{}})");
    }
    void wrongTypeIsAnError()
    {
        QFETCH(QByteArray, row);
        QVERIFY_THROWS_EXCEPTION(
            DataFormatError, UserProfile::fromMap(u"u"_s, QJsonDocument::fromJson(row).object()));
    }

    // Level n starts at 50 * (n - 1) * (n - 1) points and is 50 * (2n - 1) points long. Level 3
    // thus starts at 50 * 4 = 200 and takes 250, so level 4 starts at 450.
    void levels_data()
    {
        QTest::addColumn<int>("xp");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("into");
        QTest::addColumn<int>("per");
        QTest::addColumn<double>("progress");
        QTest::newRow("none") << 0 << 1 << 0 << 50 << 0.0;
        // Negative points stay in level 1. The points into the level keep their sign, but the
        // progress does not drop below 0.
        QTest::newRow("negative") << -5 << 1 << -5 << 50 << 0.0;
        QTest::newRow("first point") << 1 << 1 << 1 << 50 << 0.02;
        QTest::newRow("level 2 starts") << 50 << 2 << 0 << 150 << 0.0;
        QTest::newRow("end of level 2") << 199 << 2 << 149 << 150 << 149.0 / 150;
        QTest::newRow("level 3 starts") << 200 << 3 << 0 << 250 << 0.0;
        QTest::newRow("end of level 3") << 449 << 3 << 249 << 250 << 249.0 / 250;
        QTest::newRow("level 4 starts") << 450 << 4 << 0 << 350 << 0.0;
        QTest::newRow("level 101 starts") << 500000 << 101 << 0 << 10050 << 0.0;
        // Level 100 starts at 50 * 99 * 99 = 490050, which leaves 9949 of its 9950 points. One
        // point less than the row above must not be rounded up into level 101.
        QTest::newRow("just below level 101") << 499999 << 100 << 9949 << 9950 << 9949.0 / 9950;
    }
    void levels()
    {
        QFETCH(int, xp);
        QFETCH(int, level);
        QFETCH(int, into);
        QFETCH(int, per);
        QFETCH(double, progress);
        const UserProfile p = UserProfile(u"u"_s, {}).copyWith({.xp = xp});
        QCOMPARE(p.level(), level);
        QCOMPARE(p.xpIntoLevel(), into);
        QCOMPARE(p.xpPerLevel(), per);
        QCOMPARE(p.levelProgress(), progress);
    }

    void dailyGoal_data()
    {
        QTest::addColumn<QByteArray>("progress");
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("today");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("toGo");
        QTest::newRow("nothing yet") << QByteArray("{}") << 30 << 0 << false << 0.0 << 30;
        // The day matches, so the 12 points count: 12 / 30 = 0.4, with 18 to go.
        QTest::newRow("part of the goal") << QByteArray(R"({"xp_day":"2025-05-20","xp_today":12})")
                                          << 30 << 12 << false << 0.4 << 18;
        // 45 / 30 would be 1.5, but the ratio stops at 1.0 and the points to go stop at 0.
        QTest::newRow("goal passed") << QByteArray(R"({"xp_day":"2025-05-20","xp_today":45})") << 30
                                     << 45 << true << 1.0 << 0;
        // The stored count is not cleared at midnight; it is the day beside it that makes it 0 for
        // today.
        QTest::newRow("points of yesterday do not count")
            << QByteArray(R"({"xp_day":"2025-05-19","xp_today":45})") << 30 << 0 << false << 0.0
            << 30;
        QTest::newRow("points that are not an integer")
            << QByteArray(R"({"xp_day":"2025-05-20","xp_today":"45"})") << 30 << 0 << false << 0.0
            << 30;
        // With a goal of zero there is nothing to divide by, so the ratio is set to 1.0. A
        // negative goal is handled alike, and the points to go do not turn negative.
        QTest::newRow("goal of zero is reached") << QByteArray("{}") << 0 << 0 << true << 1.0 << 0;
        QTest::newRow("negative goal") << QByteArray("{}") << -5 << 0 << true << 1.0 << 0;
    }
    void dailyGoal()
    {
        QFETCH(QByteArray, progress);
        QFETCH(int, goal);
        QFETCH(int, today);
        QFETCH(bool, reached);
        QFETCH(double, ratio);
        QFETCH(int, toGo);
        // The goal is set through the column value, so it does not depend on the progress object
        // given beside it.
        const UserProfile p = UserProfile(u"u"_s, {})
                                  .copyWith({.progress = QJsonDocument::fromJson(progress).object(),
                                             .dailyGoal = goal});
        QCOMPARE(p.xpToday(kNow), today);
        QCOMPARE(p.dailyGoalReached(kNow), reached);
        QCOMPARE(p.goalProgress(kNow), ratio);
        QCOMPARE(p.xpToGoal(kNow), toGo);
    }

    void progressValues()
    {
        // Entries of a wrong type are skipped one by one: the 3 among the badges and the "x" in
        // the history.
        const UserProfile p = UserProfile::fromMap(u"u"_s, json(R"({"progress":{
            "badges": ["first_steps", 3, "streak_3"], "answered_total": 40,
            "answered_correct": 30, "xp_history": {"2025-05-19": 20, "2025-05-20": "x",
            "2025-05-18": 5}}})"));
        QCOMPARE(p.badges(), QStringList({u"first_steps"_s, u"streak_3"_s}));
        QCOMPARE(p.answeredTotal(), 40);
        QCOMPARE(p.answeredCorrect(), 30);
        // 30 correct out of 40 answers.
        QCOMPARE(p.accuracy(), 0.75);
        // The map is ordered by day key, so the history comes out oldest first although the
        // fixture lists 18 May last.
        const QMap<QString, int> history{{u"2025-05-18"_s, 5}, {u"2025-05-19"_s, 20}};
        QCOMPARE(p.xpHistory(), history);

        // A wrong shape inside progress gives an empty result. Only progress itself being of the
        // wrong type is an error.
        const UserProfile empty =
            UserProfile::fromMap(u"u"_s, json(R"({"progress":{"badges":"x","xp_history":[1,2]}})"));
        QVERIFY(empty.badges().isEmpty());
        QVERIFY(empty.xpHistory().isEmpty());
        // Without any answers the accuracy is 0.0, not the result of 0 / 0.
        QCOMPARE(empty.accuracy(), 0.0);
    }

    void roundTripIsLossless()
    {
        // The values differ from a new learner's, such as a goal of 60 for 30 and 0 freezes for 1,
        // so a column lost on the way would come back as its default and show. The quotation mark
        // in the name and the Japanese topic test escaping and UTF-8.
        const UserProfile original =
            UserProfile(u"u9"_s, u"k@example.org"_s)
                .copyWith({
                    .name = u"Kemal „K\" Öz"_s,
                    .language = u"tr"_s,
                    .learningStyle = kLearningStyles[2].value,
                    .onboardingComplete = true,
                    .streak = 12,
                    .lastActiveDay = u"2025-05-20"_s,
                    .progress = json(
                        R"({"srs":{"x1":{"e":{},"b":2,"d":"2025-05-23","l":0,"s":"2025-05-20"}},
                "theme":"dark","xp_history":{"2025-05-20":30},"badges":["a"],"ratio":0.5})"),
                    .recentTopics = QStringList{u"Fotografie"_s, u"日本語"_s},
                    .xp = 1234,
                    .dailyGoal = 60,
                    .longestStreak = 21,
                    .lastLearnDay = u"2025-05-20"_s,
                    .streakFreezes = 0,
                });
        // Through the row object and through the written text.
        QCOMPARE(UserProfile::fromMap(u"u9"_s, toJsonObject(original.toInsertMap())), original);
        // This way also passes through the bytes, where text has to be escaped and encoded. The id
        // given to fromMap differs on purpose: the written one must win.
        const QJsonObject parsed =
            QJsonDocument::fromJson(toJsonBytes(original.toInsertMap())).object();
        QCOMPARE(UserProfile::fromMap(u"other"_s, parsed), original);
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const UserProfile base =
            UserProfile(u"u"_s, u"e@x.de"_s).copyWith({.name = u"Ada"_s, .xp = 10});
        // copyWith returns a new profile in which each field not named keeps its value from base,
        // including those that an earlier copyWith had set.
        const UserProfile changed = base.copyWith({.language = u"de"_s});
        QCOMPARE(changed.language(), u"de"_s);
        QCOMPARE(changed.name(), u"Ada"_s);
        QCOMPARE(changed.xp(), 10);
        QCOMPARE(base.language(), u"en"_s); // the original stays as it was
        // An empty set of changes gives an equal profile, so an unset field means "keep" and not
        // "reset to default".
        QCOMPARE(base.copyWith({}), base);
    }

    // The value of a style is a German text that identifies it in each language; only label and
    // desc depend on the language.
    void learningStyles()
    {
        QCOMPARE(kLearningStyles.size(), 4);
        QCOMPARE(kLearningStyles[0].value, u"anschauliche Beispiele und Bilder"_s);
        QCOMPARE(kLearningStyles[3].value, u"selbst ausprobieren und üben"_s);
        const LearningStyle &story = kLearningStyles[1];
        QCOMPARE(story.label(u"en"_s), u"Told as a story"_s);
        QCOMPARE(story.label(u"de"_s), u"Als Geschichte erzählt"_s);
        // Only English has its own texts; every other language sees German.
        QCOMPARE(story.label(u"fr"_s), u"Als Geschichte erzählt"_s);
        QCOMPARE(story.desc(u"fr"_s), u"Erklär es mir mit Vergleichen aus dem Alltag."_s);
        // byValue returns a pointer to the entry in the table itself, not to a copy, so the
        // address is compared. It needs the exact text and gives a null pointer for an unknown
        // one, which callers have to check.
        QCOMPARE(LearningStyle::byValue(u"Schritt für Schritt in kleinen Häppchen"_s),
                 &kLearningStyles[2]);
        QCOMPARE(LearningStyle::byValue(u"unbekannt"_s), nullptr);
    }
};

// Runs with a core application object and needs no display.
QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_user_profile.moc"
