/*
 * Checks how the result of a practice session becomes the texts and banners of its closing page,
 * without a window, a backend or the real clock. Most tests build an outcome from right and wrong
 * counts, hand it to sessionFigures() with a profile, the strings of a language and a fixed time,
 * and compare the fields that come back. The last test goes through the controller instead,
 * filling it from a sample and reading its getters.
 */
#include "learning/day.h"
#include "session_complete_controller.h"
#include "session_figures.h"
#include "session_samples.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment, so that "today" and "yesterday" do not depend on when the tests run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(18, 30));

/// A learner with a daily goal and points booked on `xpDay`.
UserProfile learner(int goal, int xpToday, const QString &xpDay)
{
    // Starts from a bare profile with id and address and changes only the goal and the progress.
    // The points carry the day they were booked on, which decides whether they still count.
    UserProfile::Changes changes;
    changes.dailyGoal = goal;
    changes.progress = QJsonObject{{u"xp_today"_s, xpToday}, {u"xp_day"_s, xpDay}};
    return UserProfile(u"u1"_s, u"a@example.org"_s).copyWith(changes);
}

// Only the counts are set here; tests that need a level, banners or badges add them to the
// returned outcome.
SessionOutcome outcome(int right, int wrong)
{
    SessionOutcome o;
    o.result = practiceResult(right, wrong);
    return o;
}

} // namespace

// What the session-complete page shows for an outcome: score, accuracy, banners, the points
// still missing to the daily goal and the new badges in the learner's language.
class TestSessionComplete : public QObject
{
    Q_OBJECT

private slots:
    void xpLeft_data()
    {
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("xpToday");
        QTest::addColumn<int>("left"); // -1: none shown
        QTest::newRow("nothing yet") << 30 << 0 << 30;
        QTest::newRow("part way") << 30 << 12 << 18;
        QTest::newRow("one short") << 50 << 49 << 1;
        QTest::newRow("exactly the goal") << 30 << 30 << -1;
        QTest::newRow("beyond the goal") << 30 << 95 << -1;
        // Negative points count as zero: the full 30 are left, not 50.
        QTest::newRow("broken negative points") << 30 << -20 << 30;
        // With no goal there is nothing to reach, so no value comes back, rather than 0.
        QTest::newRow("no goal") << 0 << 0 << -1;
    }
    void xpLeft()
    {
        QFETCH(int, goal);
        QFETCH(int, xpToday);
        QFETCH(int, left);
        // The function returns an empty optional once the goal is reached; -1 stands for that in
        // the table.
        QCOMPARE(xpLeftToGoal(goal, xpToday).value_or(-1), left);
    }

    void figures_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("levelUp");
        QTest::addColumn<bool>("goalReached");
        QTest::addColumn<bool>("freezeUsed");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("xpToday"); // booked today; -1: booked yesterday, counts as 0
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("accuracy");
        QTest::addColumn<QString>("levelUpBanner");
        QTest::addColumn<QString>("xpToGoal");

        // 7 of 9 is 77.8%, shown as 78%, and 30 - 10 leaves 20 points.
        QTest::newRow("plain, below the goal")
            << 7 << 2 << false << false << false << u"de"_s << 10 << u"7 / 9"_s << u"78%"_s
            << QString() << u"noch 20 XP bis zum Ziel"_s;
        // 1 of 8 is exactly 12.5%, which must become 13% and not 12%.
        QTest::newRow("half rounds up")
            << 1 << 7 << false << false << false << u"de"_s << 0 << u"1 / 8"_s << u"13%"_s
            << QString() << u"noch 30 XP bis zum Ziel"_s;
        // 66.7% rounds up to 67%, and 30 - 29 leaves a single point.
        QTest::newRow("two thirds") << 2 << 1 << false << false << false << u"en"_s << 29
                                    << u"2 / 3"_s << u"67%"_s << QString() << u"1 XP to go"_s;
        // 33.3% rounds down. The goal line is empty although goalReached is false: it follows from
        // the booked points, not from that flag.
        QTest::newRow("one third") << 1 << 2 << false << false << false << u"en"_s << 30
                                   << u"1 / 3"_s << u"33%"_s << QString() << QString();
        QTest::newRow("perfect, level up")
            << 5 << 0 << true << true << false << u"de"_s << 65 << u"5 / 5"_s << u"100%"_s
            << u"Level aufgestiegen! Level 4"_s << QString();
        QTest::newRow("level up in English")
            << 3 << 3 << true << false << false << u"en"_s << 12 << u"3 / 6"_s << u"50%"_s
            << u"Level up! Level 4"_s << u"18 XP to go"_s;
        QTest::newRow("streak saved") << 4 << 1 << false << true << true << u"de"_s << 44
                                      << u"4 / 5"_s << u"80%"_s << QString() << QString();
        // Here -1 selects a profile whose points were booked the day before.
        QTest::newRow("points of yesterday count as none")
            << 2 << 0 << false << false << false << u"de"_s << -1 << u"2 / 2"_s << u"100%"_s
            << QString() << u"noch 30 XP bis zum Ziel"_s;
    }
    void figures()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(bool, levelUp);
        QFETCH(bool, goalReached);
        QFETCH(bool, freezeUsed);
        QFETCH(QString, lang);
        QFETCH(int, xpToday);
        QFETCH(QString, score);
        QFETCH(QString, accuracy);
        QFETCH(QString, levelUpBanner);
        QFETCH(QString, xpToGoal);

        SessionOutcome o = outcome(right, wrong);
        // The level is 4 in every row, but it shows up only in rows where levelUp is set.
        o.level = 4;
        o.levelUp = levelUp;
        o.goalReached = goalReached;
        o.freezeUsed = freezeUsed;
        const QString today = Day::today(kNow);
        // Yesterday's 25 points would leave 5 to the goal of 30 if they still counted; the row
        // expects 30.
        const UserProfile profile = xpToday < 0 ? learner(30, 25, Day::today(kNow.addDays(-1)))
                                                : learner(30, xpToday, today);
        const SessionFigures f = sessionFigures(o, profile, AppStrings(lang), kNow);
        QCOMPARE(f.score, score);
        QCOMPARE(f.accuracyText, accuracy);
        QCOMPARE(f.levelUpBanner, levelUpBanner);
        QCOMPARE(f.goalBanner, goalReached);
        QCOMPARE(f.streakSavedBanner, freezeUsed);
        QCOMPARE(f.xpToGoal, xpToGoal);
        // The outcome brings no new achievements, so no badges may appear.
        QVERIFY(f.badges.isEmpty());
    }

    // Without a profile there is no goal to measure against: that line stays empty while the
    // accuracy, 1 of 2, is still worked out.
    void withoutAProfileNoGoalLineShows()
    {
        const SessionFigures f =
            sessionFigures(outcome(1, 1), std::nullopt, AppStrings(u"de"_s), kNow);
        QVERIFY(f.xpToGoal.isEmpty());
        QCOMPARE(f.accuracyText, u"50%"_s);
    }

    void badgesSpeakTheLearnersLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("de") << u"de"_s << QStringList{u"Der Anfang"_s, u"Makellos"_s};
        QTest::newRow("en") << u"en"_s << QStringList{u"First steps"_s, u"Flawless"_s};
        // The badge titles exist in German and English here; Arabic must give the English ones,
        // not empty text.
        QTest::newRow("ar falls back to English")
            << u"ar"_s << QStringList{u"First steps"_s, u"Flawless"_s};
    }
    void badgesSpeakTheLearnersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, titles);
        SessionOutcome o = outcome(5, 0);
        // Both lookups are dereferenced at once, so these ids must stay known. The badges are
        // expected in this same order.
        o.newAchievements = {*achievementById(u"first_session"_s),
                             *achievementById(u"perfect_session"_s)};
        const SessionFigures f = sessionFigures(o, std::nullopt, AppStrings(lang), kNow);
        QCOMPARE(f.badges.size(), 2);
        QCOMPARE(f.badges.at(0).title, titles.at(0));
        QCOMPARE(f.badges.at(1).title, titles.at(1));
        // The figures carry the bare icon name; the controller test below expects a full resource
        // address instead.
        QCOMPARE(f.badges.at(0).icon, u"flag"_s);
        QCOMPARE(f.badges.at(1).description,
                 achievementById(u"perfect_session"_s)->description(lang));
    }

    // Icons are looked up by name in the resources, so a missing file would show only at run time.
    // A new achievement needs its SVG there.
    void everyBadgeHasItsIcon()
    {
        for (const Achievement &a : kAchievements)
            QVERIFY2(QFile::exists(u":/icons/%1.svg"_s.arg(a.icon)), qPrintable(a.icon));
        QVERIFY(QFile::exists(u":/icons/%1.svg"_s.arg(kLockedAchievementIcon)));
    }

    void aSampleBuildsTheOutcome()
    {
        SessionCompleteController c;
        // Two badge ids go in, but one is unknown and must be dropped without an error, which
        // leaves one badge. With 8 right and 2 wrong the session is not perfect.
        c.setOutcome(
            sessionSample({{u"right"_s, 8},
                           {u"wrong"_s, 2},
                           {u"xpGained"_s, 102},
                           {u"level"_s, 3},
                           {u"levelUp"_s, true},
                           {u"streak"_s, 4},
                           {u"badges"_s, QStringList{u"marathon"_s, u"no_such_badge"_s}}}));
        QCOMPARE(c.score(), u"8 / 10"_s);
        QCOMPARE(c.xpGained(), 102);
        QVERIFY(!c.perfect());
        QCOMPARE(c.levelUpBanner(), u"Level up! Level 3"_s); // no texts: English
        QCOMPARE(c.badges().size(), 1);
        QCOMPARE(c.badges().first().toMap().value(u"icon"_s).toString(),
                 u"qrc:/icons/runner.svg"_s);
    }
};

// No windows are opened, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestSessionComplete)
#include "tst_session_complete.moc"
