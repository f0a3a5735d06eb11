/*
 * Checks what booking a finished session does to a learner: points, level, streak, protections,
 * history, totals, deck and badges. bookSession takes the profile, the answers, the deck, a
 * vocabulary count and the moment, and returns a new profile, a new deck and an outcome, or
 * nothing if there were no answers. The tests build a profile with learner(), a result with
 * session() and run them through book(). Learning values live in the profile and mostly also in
 * its progress object, so many tests read both. Days, weeks and hours follow the local calendar,
 * which is why main() fixes the time zone before anything else runs.
 */
#include "learning/achievements.h"
#include "learning/day.h"
#include "learning/session_booking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The texts carry no offset, so Qt reads them as local time, which is Berlin time here. A text
// that cannot be read gives an invalid QDateTime without any message.
QDateTime local(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Accepts nothing but an object at the top level. Fixtures that are a bare list or text have to be
// wrapped first, as historyInTheBooking does.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", text.constData());
    return doc.object();
}

// Source, type and answer are fixed, so the prompt alone decides the id. Calling it twice with the
// same prompt gives the same exercise to the deck, which totalsAndDeck relies on.
Exercise item(const QString &prompt)
{
    return Exercise::build(u"lektion:test"_s, ExerciseType::shortAnswer, prompt, u"a"_s);
}

// `right` right answers, then `wrong` wrong ones, each to its own exercise.
SessionResult session(int right, int wrong)
{
    SessionResult r{.results = {}, .completed = true};
    // The letters r and w keep the prompts apart, so a right and a wrong answer with the same
    // number do not share an id.
    for (int i = 0; i < right; ++i)
        r.results.append({.exercise = item(u"r%1"_s.arg(i)), .correct = true});
    for (int i = 0; i < wrong; ++i)
        r.results.append({.exercise = item(u"w%1"_s.arg(i)), .correct = false});
    return r;
}

// Fields that a test does not name keep the defaults of UserProfile. A test that depends on the
// daily goal or on the protections should therefore set them itself.
UserProfile learner(UserProfile::Changes changes = {})
{
    return UserProfile(u"u1"_s, u"lena@example.org"_s).copyWith(changes);
}

// The ids of the earned achievements, as booked.
QStringList ids(const QList<Achievement> &achievements)
{
    QStringList out;
    for (const Achievement &a : achievements)
        out.append(a.id);
    return out;
}

// Unwraps the optional, so a test can use it just with a session that has at least one answer. The
// moment stands before the deck and the vocabulary count, unlike in bookSession, so that those two
// can be left out.
SessionBooking book(const UserProfile &profile, const SessionResult &result, const QDateTime &now,
                    const SrsDeck &deck = {}, int vocabCount = 0)
{
    const auto booking = bookSession(profile, result, deck, vocabCount, now);
    if (!booking)
        qFatal("nothing booked");
    return *booking;
}

} // namespace

class TestSessionBooking : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, and Qt Test skips them if it fails. 7200 seconds are the two
    // hours of Berlin summer time, so a missing time zone is reported here once and not as many
    // puzzling date failures.
    void initTestCase()
    {
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    // No answers means no booking at all, which the empty optional tells the caller.
    // SessionOutcome::empty then supplies what can be shown: no points, level 1 and no streak.
    void noAnswersBooksNothing()
    {
        const SessionResult left{.results = {}, .completed = false};
        QVERIFY(!bookSession(learner(), left, {}, 0, local(u"2025-05-20T12:00:00"_s)));
        const SessionOutcome empty = SessionOutcome::empty(left);
        QCOMPARE(empty.result, left);
        QCOMPARE(empty.xpGained, 0);
        QCOMPARE(empty.level, 1);
        QCOMPARE(empty.streak, 0);
        QVERIFY(!empty.levelUp && !empty.goalReached && !empty.freezeUsed);
        QVERIFY(empty.newAchievements.isEmpty());
    }

    // Points of one session against the daily goal. "before" is stored for `storedDay`.
    void points_data()
    {
        // The sums follow from 10 points for a right answer, 2 for a wrong one, 15 more for a
        // session of at least five answers without a mistake, and 20 more when the session takes
        // the day across its goal. Five right answers give 5 * 10 + 15 = 65.
        QTest::addColumn<int>("goal");
        QTest::addColumn<QString>("storedDay");
        QTest::addColumn<QJsonValue>("before");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("gained");
        QTest::addColumn<bool>("goalReached");
        QTest::addColumn<int>("xpToday");
        const QString today = u"2025-05-20"_s;
        // Four right answers without a mistake are one too few for the perfect bonus, so it stays
        // at 4 * 10.
        QTest::newRow("4 right, no bonus")
            << 100 << today << QJsonValue(0) << 4 << 0 << 40 << false << 40;
        QTest::newRow("5 right, perfect bonus")
            << 100 << today << QJsonValue(0) << 5 << 0 << 65 << false << 65;
        QTest::newRow("wrong answers give 2")
            << 100 << today << QJsonValue(0) << 4 << 1 << 42 << false << 42;
        QTest::newRow("all wrong") << 100 << today << QJsonValue(0) << 0 << 6 << 12 << false << 12;
        // 45 + 10 = 55 passes the goal of 50 and earns 20 more. The session is worth 30 and the
        // day stands at 75.
        QTest::newRow("goal crossed by one answer")
            << 50 << today << QJsonValue(45) << 1 << 0 << 30 << true << 75;
        QTest::newRow("goal reached exactly")
            << 30 << today << QJsonValue(0) << 3 << 0 << 50 << true << 50;
        // The 50 points for the answers would miss the goal of 60. With the perfect bonus it is
        // 65, so the goal bonus has to be worked out last: 65 + 20 = 85.
        QTest::newRow("perfect bonus counts toward the goal")
            << 60 << today << QJsonValue(0) << 5 << 0 << 85 << true << 85;
        // The goal bonus belongs to crossing the goal, not to being above it, so a learner who
        // starts the session at 50 does not get it again.
        QTest::newRow("goal already reached earlier")
            << 50 << today << QJsonValue(50) << 1 << 0 << 10 << false << 60;
        // 45 + 10 would pass the goal, but the 45 belong to another day. The count starts again at
        // 0 and xp_day moves to today.
        QTest::newRow("points of yesterday do not count")
            << 50 << u"2025-05-19"_s << QJsonValue(45) << 1 << 0 << 10 << false << 10;
        // With the text read as a number this would be 55 and cross the goal. Stored points that
        // are not whole numbers are taken as 0, here and in the next row.
        QTest::newRow("points that are text count as 0")
            << 50 << today << QJsonValue(u"45"_s) << 1 << 0 << 10 << false << 10;
        QTest::newRow("fractional points count as 0")
            << 50 << today << QJsonValue(45.5) << 1 << 0 << 10 << false << 10;
        // A goal of 0 is met before anything is answered, so it can never be crossed.
        QTest::newRow("goal of 0 gives no bonus")
            << 0 << today << QJsonValue(0) << 1 << 0 << 10 << false << 10;
    }
    void points()
    {
        QFETCH(int, goal);
        QFETCH(QString, storedDay);
        QFETCH(QJsonValue, before);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, gained);
        QFETCH(bool, goalReached);
        QFETCH(int, xpToday);
        const UserProfile p =
            learner({.progress = QJsonObject{{u"xp_day"_s, storedDay}, {u"xp_today"_s, before}},
                     .xp = 1000,
                     .dailyGoal = goal});
        // The moment lies on 20 May 2025, the day the rows call today.
        const SessionBooking b = book(p, session(right, wrong), local(u"2025-05-20T15:00:00"_s));
        QCOMPARE(b.outcome.xpGained, gained);
        QCOMPARE(b.outcome.goalReached, goalReached);
        QCOMPARE(b.profile.progress().value(u"xp_today"_s), QJsonValue(xpToday));
        QCOMPARE(b.profile.progress().value(u"xp_day"_s), QJsonValue(u"2025-05-20"_s));
        QCOMPARE(b.profile.xp(), 1000 + gained);
        // The total is held twice, as a field of the profile and under "xp" in the progress
        // object. Both must be written by the same booking.
        QCOMPARE(b.profile.progress().value(u"xp"_s), QJsonValue(1000 + gained));
        QCOMPARE(b.profile.progress().value(u"daily_goal"_s), QJsonValue(goal));
        QCOMPARE(b.profile.xpToday(local(u"2025-05-20T23:59:00"_s)), xpToday);
    }

    // The limits fit 50 * (level - 1)^2 points: level 2 starts at 50, level 3 at 200 and level 10
    // at 4050.
    void levels_data()
    {
        QTest::addColumn<int>("xp");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("levelUp");
        QTest::newRow("into level 2") << 40 << 1 << 2 << true;
        QTest::newRow("stays in level 1") << 0 << 1 << 1 << false;
        QTest::newRow("stays in level 2") << 60 << 1 << 2 << false;
        QTest::newRow("into level 3 at 200") << 190 << 1 << 3 << true;
        QTest::newRow("just short of level 3") << 189 << 1 << 2 << false;
        // 4000 points are still level 9. Five right answers add 65 with the perfect bonus, and
        // 4065 is past 4050.
        QTest::newRow("into level 10") << 4000 << 5 << 10 << true;
        // 20 right answers give 200 + 15 = 215 points, which skips level 2. The flag says that the
        // level rose, not by how much.
        QTest::newRow("two levels at once") << 0 << 20 << 3 << true;
        // Stored points at the int limit must not overflow.
        QTest::newRow("at the limit") << std::numeric_limits<int>::max() - 5 << 3 << 6554 << false;
    }
    void levels()
    {
        QFETCH(int, xp);
        QFETCH(int, right);
        QFETCH(int, level);
        QFETCH(bool, levelUp);
        // A goal out of reach keeps the goal bonus out of the sums.
        const UserProfile p = learner({.xp = xp, .dailyGoal = 100000});
        const SessionBooking b = book(p, session(right, 0), local(u"2025-05-20T15:00:00"_s));
        QCOMPARE(b.outcome.level, level);
        QCOMPARE(b.outcome.levelUp, levelUp);
        QCOMPARE(b.profile.level(), level);
        // A sum that wrapped around would be negative and fail here. In the last row 30 points are
        // added to a total that has room for 5.
        QVERIFY(b.profile.xp() >= xp);
    }

    // The streak after a goal-reaching session (goal 10, one right answer) unless noted.
    void streak_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("lastLearnDay");
        QTest::addColumn<int>("streak");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("freezes");
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("newStreak");
        QTest::addColumn<int>("newLongest");
        QTest::addColumn<int>("newFreezes");
        QTest::addColumn<bool>("freezeUsed");
        QTest::addColumn<QString>("newLastLearnDay");

        // The values have to be streamed in the order in which the columns were added above, and
        // this helper keeps that order in one place.
        const auto row = [](const char *name, const char *now, const char *last, int streak,
                            int longest, int freezes, int goal, int newStreak, int newLongest,
                            int newFreezes, bool used, const char *newLast) {
            QTest::newRow(name) << local(QString::fromLatin1(now)) << QString::fromLatin1(last)
                                << streak << longest << freezes << goal << newStreak << newLongest
                                << newFreezes << used << QString::fromLatin1(newLast);
        };
        row("first ever", "2025-05-20T12:00:00", "", 0, 0, 1, 10, 1, 1, 1, false, "2025-05-20");
        row("next day over a month end", "2025-02-01T09:00:00", "2025-01-31", 4, 4, 1, 10, 5, 5, 1,
            false, "2025-02-01");
        // The longest streak changes just when the current one passes it: 10 stays below 12.
        row("next day over a year end", "2026-01-01T00:10:00", "2025-12-31", 9, 12, 0, 10, 10, 12,
            0, false, "2026-01-01");
        row("onto a leap day", "2024-02-29T18:00:00", "2024-02-28", 2, 2, 1, 10, 3, 3, 1, false,
            "2024-02-29");
        row("off a leap day", "2024-03-01T18:00:00", "2024-02-29", 3, 3, 1, 10, 4, 4, 1, false,
            "2024-03-01");
        // Local midnights 23 hours apart are still consecutive days.
        row("day after summer time begins", "2025-03-31T00:30:00", "2025-03-30", 6, 6, 1, 10, 7, 7,
            1, false, "2025-03-31");
        row("the day summer time begins", "2025-03-30T10:00:00", "2025-03-29", 6, 6, 1, 10, 7, 7, 1,
            false, "2025-03-30");
        // 26 October is 25 hours long, so the distance between the two midnights is more than a
        // day in hours but one day in the calendar.
        row("day after winter time begins", "2025-10-27T23:30:00", "2025-10-26", 1, 5, 1, 10, 2, 5,
            1, false, "2025-10-27");
        // 28 February is the day missed. The streak grows from 5 to 6 as if there were no gap, and
        // the stock falls from 2 to 1.
        row("one day missed, protection spent", "2025-03-01T12:00:00", "2025-02-27", 5, 5, 2, 10, 6,
            6, 1, true, "2025-03-01");
        // The same dates as the row above would be one day apart in a normal year. In 2024 the
        // 29th lies between them, and the protection pays for it.
        row("leap day missed, protection spent", "2024-03-01T12:00:00", "2024-02-28", 5, 8, 1, 10,
            6, 8, 0, true, "2024-03-01");
        // The two midnights are 47 hours apart, and dividing by 24 would give 1. The missed 30
        // March would then go unnoticed and the protection unspent.
        row("day missed over summer time", "2025-03-31T08:00:00", "2025-03-29", 5, 5, 1, 10, 6, 6,
            0, true, "2025-03-31");
        // Without a protection the streak restarts at 1, because today counts, and the longest
        // streak of 7 is kept.
        row("one day missed, no protection", "2025-03-01T12:00:00", "2025-02-27", 5, 7, 0, 10, 1, 7,
            0, false, "2025-03-01");
        // A protection covers a single missed day. With two days missed none is spent, although
        // the stock of 2 would be enough for both.
        row("two days missed", "2025-03-02T12:00:00", "2025-02-27", 5, 5, 2, 10, 1, 5, 2, false,
            "2025-03-02");
        // The profile has no points stored for today, so the session does cross the goal. It is
        // the last learning day that keeps the streak from growing twice on one date.
        row("second goal on the same day", "2025-05-20T20:00:00", "2025-05-20", 3, 3, 1, 10, 3, 3,
            1, false, "2025-05-20");
        // The stored text is read as a date before it is compared, so the missing zero does no
        // harm. The text is left as it was because the day does not change.
        row("same day written without padding", "2025-05-20T20:00:00", "2025-5-20", 3, 3, 1, 10, 3,
            3, 1, false, "2025-5-20");
        // Without the goal the day does not count for the streak: neither the count nor the last
        // learning day moves.
        row("goal not reached", "2025-05-20T20:00:00", "2025-05-19", 3, 3, 1, 1000, 3, 3, 1, false,
            "2025-05-19");
        // A broken streak is not reset at this point. The old value stays until a session reaches
        // the goal, and the gap is judged then.
        row("goal not reached after a gap", "2025-05-20T20:00:00", "2025-05-10", 3, 3, 1, 1000, 3,
            3, 1, false, "2025-05-10");
        // A last day that cannot be read counts like none at all. The streak begins at 1 and the
        // text is replaced by today's date.
        row("unreadable last day", "2025-05-20T12:00:00", "gestern", 8, 8, 1, 10, 1, 8, 1, false,
            "2025-05-20");
        // A last day after today, as left by a clock that was set wrong, extends nothing. The
        // streak starts again and the date is brought back to today.
        row("last day in the future", "2025-05-20T12:00:00", "2025-05-22", 8, 8, 1, 10, 1, 8, 1,
            false, "2025-05-20");
    }
    void streak()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, lastLearnDay);
        QFETCH(int, streak);
        QFETCH(int, longest);
        QFETCH(int, freezes);
        QFETCH(int, goal);
        QFETCH(int, newStreak);
        QFETCH(int, newLongest);
        QFETCH(int, newFreezes);
        QFETCH(bool, freezeUsed);
        QFETCH(QString, newLastLearnDay);
        // The protection of this week was granted already, so only spending shows.
        const UserProfile p = learner({.streak = streak,
                                       .progress = QJsonObject{{u"freeze_week"_s, ::weekKey(now)}},
                                       .dailyGoal = goal,
                                       .longestStreak = longest,
                                       .lastLearnDay = lastLearnDay,
                                       .streakFreezes = freezes});
        // One right answer gives 10 points, just enough for the goal of 10 and far from the 1000
        // in the rows that are to miss it.
        const SessionBooking b = book(p, session(1, 0), now);
        QCOMPARE(b.profile.streak(), newStreak);
        QCOMPARE(b.outcome.streak, newStreak);
        QCOMPARE(b.outcome.freezeUsed, freezeUsed);
        QCOMPARE(b.profile.streak(), newStreak);
        QCOMPARE(b.profile.longestStreak(), newLongest);
        QCOMPARE(b.profile.streakFreezes(), newFreezes);
        QCOMPARE(b.profile.lastLearnDay(), newLastLearnDay);
        // The progress object repeats the values of the profile, and the three keys must follow
        // whenever a booking changes them.
        QCOMPARE(b.profile.progress().value(u"longest_streak"_s), QJsonValue(newLongest));
        QCOMPARE(b.profile.progress().value(u"streak_freezes"_s), QJsonValue(newFreezes));
        QCOMPARE(b.profile.progress().value(u"last_learn_day"_s), QJsonValue(newLastLearnDay));
    }

    void streakOverSeveralDays()
    {
        // Day 1 .. day 2: +1; two days later with a protection: +1 and spent; three days later: 1.
        UserProfile p = learner({.dailyGoal = 10});
        const QList<std::pair<QString, int>> days{{u"2025-12-29T19:00:00"_s, 1},
                                                  {u"2025-12-30T19:00:00"_s, 2},
                                                  {u"2026-01-01T19:00:00"_s, 3},
                                                  {u"2026-01-04T19:00:00"_s, 1},
                                                  {u"2026-01-05T07:00:00"_s, 2}};
        const QList<bool> spent{false, false, true, false, false};
        // The profile of one booking is the input of the next, so the last learning day, the
        // streak and the protections come from the code and not from the test.
        for (qsizetype i = 0; i < days.size(); ++i) {
            const SessionBooking b = book(p, session(1, 0), local(days[i].first));
            QCOMPARE(b.profile.streak(), days[i].second);
            QCOMPARE(b.outcome.freezeUsed, spent[i]);
            p = b.profile;
        }
        // The streak is 2 at the end, so this shows that the restart on 4 January kept the earlier
        // best.
        QCOMPARE(p.longestStreak(), 3);
    }

    // The weekly protection grant, after any spending.
    void weeklyProtection_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QJsonValue>("storedWeek");
        QTest::addColumn<int>("freezes");
        QTest::addColumn<int>("newFreezes");
        QTest::addColumn<QString>("newWeek");
        // An undefined value means that the key is left out of the progress, as for someone who
        // has not booked anything yet. That counts as a new week.
        QTest::newRow("first session ever grants one")
            << local(u"2025-05-20T12:00:00"_s) << QJsonValue(QJsonValue::Undefined)
            << UserProfile::kDefaultStreakFreezes << 2 << u"2025-W21"_s;
        QTest::newRow("empty stock, first session ever")
            << local(u"2025-05-20T12:00:00"_s) << QJsonValue(QJsonValue::Undefined) << 0 << 1
            << u"2025-W21"_s;
        QTest::newRow("same week") << local(u"2025-05-25T23:00:00"_s) << QJsonValue(u"2025-W21"_s)
                                   << 0 << 0 << u"2025-W21"_s;
        // The week turns at local midnight from Sunday to Monday, so the first minute of 26 May
        // already earns a protection.
        QTest::newRow("new week on Monday") << local(u"2025-05-26T00:00:00"_s)
                                            << QJsonValue(u"2025-W21"_s) << 0 << 1 << u"2025-W22"_s;
        // The week is noted although nothing could be added. A grant that finds the stock full is
        // lost and cannot be collected later in the same week.
        QTest::newRow("never above 2") << local(u"2025-05-26T08:00:00"_s)
                                       << QJsonValue(u"2025-W21"_s) << 2 << 2 << u"2025-W22"_s;
        QTest::newRow("into week 53") << local(u"2025-12-29T08:00:00"_s)
                                      << QJsonValue(u"2025-W52"_s) << 0 << 1 << u"2025-W53"_s;
        // No correction at the turn of the year: week 53 and week 0 are different keys.
        QTest::newRow("week 53 to week 0") << local(u"2027-01-01T08:00:00"_s)
                                           << QJsonValue(u"2026-W53"_s) << 1 << 2 << u"2027-W0"_s;
        QTest::newRow("still week 0 on Sunday")
            << local(u"2027-01-03T22:00:00"_s) << QJsonValue(u"2027-W0"_s) << 1 << 1
            << u"2027-W0"_s;
        QTest::newRow("week 0 to week 1") << local(u"2027-01-04T06:00:00"_s)
                                          << QJsonValue(u"2027-W0"_s) << 1 << 2 << u"2027-W1"_s;
        // The number 21 is no week key, so it counts as a week not yet granted and is replaced by
        // a proper key.
        QTest::newRow("stored week that is not text")
            << local(u"2025-05-20T12:00:00"_s) << QJsonValue(21) << 0 << 1 << u"2025-W21"_s;
    }
    void weeklyProtection()
    {
        QFETCH(QDateTime, now);
        QFETCH(QJsonValue, storedWeek);
        QFETCH(int, freezes);
        QFETCH(int, newFreezes);
        QFETCH(QString, newWeek);
        QJsonObject progress;
        if (!storedWeek.isUndefined())
            progress.insert(u"freeze_week"_s, storedWeek);
        // The goal is out of reach, so the streak rules spend nothing.
        const UserProfile p =
            learner({.progress = progress, .dailyGoal = 1000, .streakFreezes = freezes});
        const SessionBooking b = book(p, session(1, 0), now);
        QCOMPARE(b.profile.streakFreezes(), newFreezes);
        QCOMPARE(b.profile.progress().value(u"streak_freezes"_s), QJsonValue(newFreezes));
        QCOMPARE(b.profile.progress().value(u"freeze_week"_s), QJsonValue(newWeek));
    }

    void protectionSpentAndGrantedInOneBooking()
    {
        // Spent for the missed day first, then this week's grant: 1 - 1 + 1.
        const UserProfile p = learner({.streak = 4,
                                       .progress = QJsonObject{{u"freeze_week"_s, u"2025-W21"_s}},
                                       .dailyGoal = 10,
                                       .lastLearnDay = u"2025-05-24"_s,
                                       .streakFreezes = 1});
        // 24 May is the last learning day and 26 May a Monday, so the 25th was missed and the key
        // moves on to 2025-W22. The spent protection carries the streak from 4 to 5, and the grant
        // makes up for it in the same booking.
        const SessionBooking b = book(p, session(1, 0), local(u"2025-05-26T12:00:00"_s));
        QVERIFY(b.outcome.freezeUsed);
        QCOMPARE(b.profile.streak(), 5);
        QCOMPARE(b.profile.streakFreezes(), 1);
    }

    // The keys fit (day of the year - weekday + 10) / 7 rounded down, with Monday as 1. For 29
    // December 2025 that is (363 - 1 + 10) / 7 = 53, and for 1 January 2027 (1 - 5 + 10) / 7 = 0.
    // The year is that of the date itself, so a week across the new year has two keys.
    void weekKey_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("key");
        QTest::newRow("Monday 29 December 2025")
            << local(u"2025-12-29T12:00:00"_s) << u"2025-W53"_s;
        QTest::newRow("1 January 2025") << local(u"2025-01-01T12:00:00"_s) << u"2025-W1"_s;
        QTest::newRow("Sunday 28 December 2025")
            << local(u"2025-12-28T12:00:00"_s) << u"2025-W52"_s;
        QTest::newRow("Thursday 31 December 2026")
            << local(u"2026-12-31T23:59:59"_s) << u"2026-W53"_s;
        QTest::newRow("Friday 1 January 2027") << local(u"2027-01-01T00:00:00"_s) << u"2027-W0"_s;
        QTest::newRow("Monday 4 January 2027") << local(u"2027-01-04T00:00:00"_s) << u"2027-W1"_s;
        QTest::newRow("leap day") << local(u"2024-02-29T12:00:00"_s) << u"2024-W9"_s;
        QTest::newRow("Tuesday 31 December 2024 in a leap year")
            << local(u"2024-12-31T12:00:00"_s) << u"2024-W53"_s;
        QTest::newRow("Sunday summer time begins")
            << local(u"2025-03-30T23:30:00"_s) << u"2025-W13"_s;
        QTest::newRow("the Monday after") << local(u"2025-03-31T00:00:00"_s) << u"2025-W14"_s;
        // 23:30 UTC on a Sunday is already Monday in Berlin.
        QTest::newRow("read in the local calendar")
            << QDateTime(QDate(2025, 12, 28), QTime(23, 30), Qt::UTC) << u"2025-W53"_s;
    }
    void weekKey()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, key);
        // The leading colons are needed because the slot has the same name and would hide the free
        // function.
        QCOMPARE(::weekKey(when), key);
    }

    // The days are keys written as year, month and day with leading zeros, so the order of the map
    // is the order of time and the latest 30 are the last 30 keys.
    void pruneHistory_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("kept");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("30 days") << 30 << 30;
        QTest::newRow("32 days") << 32 << 30;
        QTest::newRow("a year") << 366 << 30;
    }
    void pruneHistory()
    {
        QFETCH(int, days);
        QFETCH(int, kept);
        QMap<QString, int> history;
        for (int i = 0; i < days; ++i)
            history.insert(Day::fromDate(QDate(2024, 12, 1).addDays(i)), i);
        const QMap<QString, int> pruned = ::pruneHistory(history);
        QCOMPARE(pruned.size(), kept);
        // firstKey and lastKey need a map that is not empty.
        if (kept > 0) {
            QCOMPARE(pruned.lastKey(), history.lastKey());
            // The number of days dropped is also the offset of the first one kept. With 32 days, 2
            // go and the history starts on 3 December 2024.
            QCOMPARE(pruned.firstKey(), Day::fromDate(QDate(2024, 12, 1).addDays(days - kept)));
        }
    }

    // "stored" is a piece of JSON of any kind, because the history may hold something unexpected.
    // Whatever is no map of whole numbers has to vanish without stopping the booking.
    void historyInTheBooking_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("expected"); // the entries besides the 30-day window check
        QTest::addColumn<int>("size");
        QTest::newRow("new day added")
            << QByteArray(R"({"2025-02-27":5})") << local(u"2025-03-01T10:00:00"_s)
            << QByteArray(R"({"2025-02-27":5,"2025-03-01":10})") << 2;
        // Points of a second session on a day are added to those already there: 7 + 10 = 17.
        QTest::newRow("today added to")
            << QByteArray(R"({"2024-02-29":7})") << local(u"2024-02-29T21:00:00"_s)
            << QByteArray(R"({"2024-02-29":17})") << 1;
        // The text "9" is not converted and 2.5 is not rounded. Both entries go, the sound one
        // stays, and today is added.
        QTest::newRow("not integers dropped")
            << QByteArray(R"({"2025-02-26":"9","2025-02-27":2.5,"2025-02-28":4})")
            << local(u"2025-03-01T10:00:00"_s) << QByteArray(R"({"2025-02-28":4,"2025-03-01":10})")
            << 2;
        QTest::newRow("history that is a list")
            << QByteArray(R"([1,2])") << local(u"2025-03-01T10:00:00"_s)
            << QByteArray(R"({"2025-03-01":10})") << 1;
        QTest::newRow("history that is text")
            << QByteArray(R"("x")") << local(u"2025-03-01T10:00:00"_s)
            << QByteArray(R"({"2025-03-01":10})") << 1;
    }
    void historyInTheBooking()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, expected);
        QFETCH(int, size);
        // QJsonDocument reads objects and lists at the top level, but not a bare text like "x".
        // The piece is therefore put under a key and taken out again as a value.
        const QJsonValue history =
            QJsonDocument::fromJson("{\"h\":" + stored + "}").object().value(u"h"_s);
        const UserProfile p =
            learner({.progress = QJsonObject{{u"xp_history"_s, history}}, .dailyGoal = 1000});
        const SessionBooking b = book(p, session(1, 0), now);
        const QJsonObject written = b.profile.progress().value(u"xp_history"_s).toObject();
        QCOMPARE(written.size(), size);
        QCOMPARE(written, json(expected));
        // Reading through the profile must give the same number as the raw progress object.
        QCOMPARE(b.profile.xpHistory().value(Day::today(now)),
                 written.value(Day::today(now)).toInt());
    }

    void historyKeepsThirtyLatestDays()
    {
        // 31 earlier days ending yesterday, over a year end, plus today: the oldest two go.
        QJsonObject history;
        // i = 1 is 9 January and i = 31 is 10 December, which makes 31 days before today is added.
        for (int i = 1; i <= 31; ++i)
            history.insert(Day::fromDate(QDate(2026, 1, 10).addDays(-i)), i);
        const UserProfile p =
            learner({.progress = QJsonObject{{u"xp_history"_s, history}}, .dailyGoal = 1000});
        // Today has to be added before the history is cut. Cutting 31 days to 30 first and adding
        // today afterwards would leave 31.
        const SessionBooking b = book(p, session(2, 0), local(u"2026-01-10T12:00:00"_s));
        const QMap<QString, int> written = b.profile.xpHistory();
        QCOMPARE(written.size(), 30);
        QCOMPARE(written.firstKey(), u"2025-12-12"_s);
        QCOMPARE(written.lastKey(), u"2026-01-10"_s);
        QCOMPARE(written.value(u"2026-01-10"_s), 20);
        QVERIFY(!written.contains(u"2025-12-10"_s) && !written.contains(u"2025-12-11"_s));
    }

    void totalsAndDeck()
    {
        SrsDeck deck;
        const Exercise carded = item(u"carded"_s);
        const Exercise other = item(u"other"_s);
        // A wrong answer is what creates a card. Recorded two days before the booking, it starts
        // in box 0 with no lapse.
        deck.recordWrong(carded, local(u"2025-05-18T12:00:00"_s));
        deck.recordWrong(other, local(u"2025-05-18T12:00:00"_s));
        // Right twice to a carded exercise counts twice; a right answer without a card not at all.
        const SessionResult result{.results = {{.exercise = carded, .correct = true},
                                               {.exercise = item(u"new"_s), .correct = false},
                                               {.exercise = item(u"plain"_s), .correct = true},
                                               {.exercise = other, .correct = false},
                                               {.exercise = carded, .correct = true}},
                                   .completed = true};
        const UserProfile p = learner(
            {.progress = json(R"({"answered_total":10,"answered_correct":7,"reviews_cleared":3,
                                 "theme":"dark"})"),
             .dailyGoal = 1000});
        const QDateTime now = local(u"2025-05-20T12:00:00"_s);
        const SessionBooking b = book(p, result, now, deck);

        // Five answers on top of 10 give 15, and three right ones on top of 7 give 10. The two
        // right answers to the carded exercise raise the reviews from 3 to 5.
        QCOMPARE(b.profile.progress().value(u"answered_total"_s), QJsonValue(15));
        QCOMPARE(b.profile.progress().value(u"answered_correct"_s), QJsonValue(10));
        QCOMPARE(b.profile.progress().value(u"reviews_cleared"_s), QJsonValue(5));
        // Keys that the booking does not deal with have to survive, since the progress object also
        // holds settings such as this one.
        QCOMPARE(b.profile.progress().value(u"theme"_s), QJsonValue(u"dark"_s));

        // The booking must treat the deck just as SrsDeck::apply does with the same answers and
        // the same moment. Working on a copy gives the comparison a deck of its own.
        SrsDeck expected = deck;
        expected.apply(result, now);
        QCOMPARE(b.deck, expected);
        QCOMPARE(b.profile.progress().value(u"srs"_s).toObject(), expected.toJson());
        // Two right answers move the card from box 0 to box 2, one box for each.
        QCOMPARE(b.deck.card(carded.id())->box, 2);
        QCOMPARE(b.deck.card(other.id())->lapses, 1);
        // Of the two exercises without a card the one answered wrongly gets one, while the one
        // answered rightly does not need any.
        QVERIFY(b.deck.contains(item(u"new"_s).id()));
        QVERIFY(!b.deck.contains(item(u"plain"_s).id()));
        // The deck handed in is left as it was.
        QCOMPARE(deck.card(carded.id())->box, 0);
        QCOMPARE(deck.size(), 2);
    }

    void profileAndProgressAgree()
    {
        const UserProfile p = learner({.name = u"Lena"_s,
                                       .streak = 2,
                                       .progress = json(R"({"theme":"light"})"),
                                       .xp = 120,
                                       .dailyGoal = 20,
                                       .longestStreak = 6,
                                       .lastLearnDay = u"2025-05-19"_s,
                                       .streakFreezes = 1});
        const SessionBooking b = book(p, session(3, 0), local(u"2025-05-20T12:00:00"_s));
        QCOMPARE(b.profile.progress(), b.profile.progress());
        QCOMPARE(b.profile.name(), u"Lena"_s);
        QCOMPARE(b.profile.dailyGoal(), 20);
        // Three right answers give 30 points, and crossing the goal of 20 adds 20 more.
        QCOMPARE(b.profile.xp(), 120 + 50);
        QCOMPARE(b.profile.streak(), 3);
        QCOMPARE(b.profile.streak(), 3);
        // What the profile reads back from a row without learning columns is the same learner.
        const UserProfile reread =
            UserProfile::fromMap(u"u1"_s, QJsonObject{{u"email"_s, p.email()},
                                                      {u"name"_s, u"Lena"_s},
                                                      {u"streak"_s, b.profile.streak()},
                                                      {u"progress"_s, b.profile.progress()}});
        // This profile had its learning values from the progress object alone, apart from the
        // streak. It equals the booked one just as long as the booking writes each value to both
        // places.
        QCOMPARE(reread, b.profile);
        // The input profile is untouched.
        QCOMPARE(p.xp(), 120);
    }

    void wrongTypedProgressReadsAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("progress");
        // xp_day is a valid date for today, so only the type of "5" keeps those points out. Read
        // as a number they would make 27 of the 22 expected below.
        QTest::newRow("everything text")
            << QByteArray(R"({"xp_today":"5","xp_day":"2025-05-20","xp_history":"x",
                "answered_total":"12","answered_correct":"9","reviews_cleared":"60",
                "freeze_week":"","badges":"first_session","srs":"x"})");
        // The history is a map as it should be, but its entry is no number, so that entry alone is
        // dropped.
        QTest::newRow("everything objects")
            << QByteArray(R"({"xp_today":{},"xp_day":{},"xp_history":{"2025-05-19":{}},
                "answered_total":{},"answered_correct":[],"reviews_cleared":{"n":1},
                "freeze_week":{},"badges":{"0":"first_session"},"srs":[]})");
        QTest::newRow("fractions and nulls")
            << QByteArray(R"({"xp_today":1.5,"xp_day":null,"xp_history":null,
                "answered_total":0.5,"answered_correct":null,"reviews_cleared":2.5,
                "freeze_week":null,"badges":[1,null,{}],"srs":null})");
        // The 5 points are a proper number, but their day is not a text and cannot match today, so
        // they do not count.
        QTest::newRow("numbers for texts")
            << QByteArray(R"({"xp_today":5,"xp_day":20250520,"freeze_week":2025,
                "badges":[7]})");
    }
    void wrongTypedProgressReadsAsDefaults()
    {
        QFETCH(QByteArray, progress);
        const UserProfile p = learner({.progress = json(progress), .dailyGoal = 1000});
        const QDateTime now = local(u"2025-05-20T12:00:00"_s);
        const SessionBooking b = book(p, session(2, 1), now);
        // Two right answers and one wrong one: 2 * 10 + 2. The goal of 1000 keeps its bonus out.
        QCOMPARE(b.outcome.xpGained, 22);
        QCOMPARE(b.profile.progress().value(u"xp_today"_s), QJsonValue(22));
        QCOMPARE(b.profile.progress().value(u"xp_history"_s).toObject(),
                 QJsonObject({{u"2025-05-20"_s, 22}}));
        QCOMPARE(b.profile.progress().value(u"answered_total"_s), QJsonValue(3));
        QCOMPARE(b.profile.progress().value(u"answered_correct"_s), QJsonValue(2));
        // A deck that cannot be read counts as empty. Without a card, the right answers clear no
        // review.
        QCOMPARE(b.profile.progress().value(u"reviews_cleared"_s), QJsonValue(0));
        QCOMPARE(b.profile.progress().value(u"freeze_week"_s), QJsonValue(u"2025-W21"_s));
        // None of the stored weeks is readable as this week, so the weekly protection is granted
        // on top of the default stock.
        QCOMPARE(b.profile.streakFreezes(), 2);
        // No badges were readable, so the first session is earned and the list is rewritten.
        QCOMPARE(ids(b.outcome.newAchievements), QStringList({u"first_session"_s}));
        QCOMPARE(b.profile.progress().value(u"badges"_s).toArray(),
                 QJsonArray({u"first_session"_s}));
        QCOMPARE(b.profile.progress().value(u"srs"_s).toObject().size(), 1);
    }

    // Adding to an int that is at its maximum is undefined in C++, so the sums have to stop at the
    // limit instead of being corrected afterwards.
    void storedTotalsAtTheLimit()
    {
        const int max = std::numeric_limits<int>::max();
        const UserProfile p = learner({.streak = max,
                                       .progress = QJsonObject{{u"answered_total"_s, max},
                                                               {u"answered_correct"_s, max},
                                                               {u"reviews_cleared"_s, max},
                                                               {u"xp_day"_s, u"2025-05-20"_s},
                                                               {u"xp_today"_s, max}},
                                       .xp = max,
                                       .dailyGoal = 10,
                                       .lastLearnDay = u"2025-05-19"_s});
        const SessionBooking b = book(p, session(3, 0), local(u"2025-05-20T12:00:00"_s));
        QCOMPARE(b.profile.xp(), max);
        QCOMPARE(b.profile.streak(), max);
        QCOMPARE(b.profile.progress().value(u"answered_total"_s), QJsonValue(max));
        QCOMPARE(b.profile.progress().value(u"xp_today"_s), QJsonValue(max));
    }

    // Badges earned by one booking. `hour` is the local time of the booking on 20 May 2025.
    void badges_data()
    {
        // Badges are judged by the state after the booking, so the stored values lie one step
        // below the limits: a streak of 6 becomes 7 and 49 reviews become 50. With a goal of 10,
        // one right answer is worth 10 + 20 = 30 points.
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("xp");
        QTest::addColumn<int>("streak");
        QTest::addColumn<int>("vocab");
        QTest::addColumn<int>("reviewsCleared");
        QTest::addColumn<QJsonValue>("owned");
        QTest::addColumn<QStringList>("earned");
        const QJsonValue none(QJsonArray{});
        const QJsonValue started(QJsonArray{u"first_session"_s});
        QTest::newRow("first session")
            << u"12:00"_s << 1 << 1 << 0 << 0 << 0 << 0 << none << QStringList{u"first_session"_s};
        // The early hours end before 07:00 and the late ones begin at 23:00 sharp, as this row,
        // the next two and the one at seven o'clock show.
        QTest::newRow("perfect five before seven")
            << u"06:59"_s << 5 << 0 << 0 << 0 << 0 << 0 << none
            << QStringList{u"first_session"_s, u"perfect_session"_s, u"early_bird"_s};
        QTest::newRow("perfect five at 23:00")
            << u"23:00"_s << 5 << 0 << 0 << 0 << 0 << 0 << none
            << QStringList{u"first_session"_s, u"perfect_session"_s, u"night_owl"_s};
        QTest::newRow("perfect five at 22:59")
            << u"22:59"_s << 5 << 0 << 0 << 0 << 0 << 0 << none
            << QStringList{u"first_session"_s, u"perfect_session"_s};
        QTest::newRow("seven o'clock is not early")
            << u"07:00"_s << 1 << 0 << 0 << 0 << 0 << 0 << started << QStringList{};
        QTest::newRow("perfect four is not enough")
            << u"12:00"_s << 4 << 0 << 0 << 0 << 0 << 0 << started << QStringList{};
        QTest::newRow("one mistake in five")
            << u"12:00"_s << 4 << 1 << 0 << 0 << 0 << 0 << started << QStringList{};
        // The marathon counts answers, not successes: 15 right and 5 wrong make the 20 it needs.
        QTest::newRow("marathon") << u"12:00"_s << 15 << 5 << 0 << 0 << 0 << 0 << started
                                  << QStringList{u"marathon"_s};
        QTest::newRow("19 answers")
            << u"12:00"_s << 14 << 5 << 0 << 0 << 0 << 0 << started << QStringList{};
        QTest::newRow("seventh day")
            << u"12:00"_s << 1 << 0 << 0 << 6 << 0 << 0 << started << QStringList{u"streak_7"_s};
        // Crossing the thirtieth day also brings the badge for seven, because it was not owned
        // yet. A learner with older data thus catches up in one booking.
        QTest::newRow("thirtieth day") << u"12:00"_s << 1 << 0 << 0 << 29 << 0 << 0 << started
                                       << QStringList{u"streak_7"_s, u"streak_30"_s};
        // 770 + 30 = 800 is the start of level 5, and one point less in "just below level 5" ends
        // at 799.
        QTest::newRow("level 5 at 800")
            << u"12:00"_s << 1 << 0 << 770 << 0 << 0 << 0 << started << QStringList{u"level_5"_s};
        QTest::newRow("level 10 at 4050") << u"12:00"_s << 1 << 0 << 4020 << 0 << 0 << 0 << started
                                          << QStringList{u"level_5"_s, u"level_10"_s};
        QTest::newRow("level 25 at 28800")
            << u"12:00"_s << 1 << 0 << 28780 << 0 << 0 << 0 << started
            << QStringList{u"level_5"_s, u"level_10"_s, u"level_25"_s};
        QTest::newRow("just below level 5")
            << u"12:00"_s << 1 << 0 << 769 << 0 << 0 << 0 << started << QStringList{};
        QTest::newRow("100 words")
            << u"12:00"_s << 1 << 0 << 0 << 0 << 100 << 0 << started << QStringList{u"vocab_100"_s};
        QTest::newRow("99 words") << u"12:00"_s << 1 << 0 << 0 << 0 << 99 << 0 << started
                                  << QStringList{};
        QTest::newRow("fiftieth review")
            << u"12:00"_s << 1 << 0 << 0 << 0 << 0 << 49 << started << QStringList{u"reviews_50"_s};
        // The early badge would be earned again at 06:00 but is already in the list, so just the
        // perfect session is new.
        QTest::newRow("owned badges are not earned again")
            << u"06:00"_s << 5 << 0 << 0 << 0 << 0 << 0
            << QJsonValue(QJsonArray{u"early_bird"_s, u"first_session"_s})
            << QStringList{u"perfect_session"_s};
        // The order is that of the achievement table. The early badge is the one missing, as no
        // hour is both before seven and after eleven at night.
        QTest::newRow("everything at once")
            << u"23:30"_s << 20 << 0 << 28800 << 29 << 150 << 60 << none
            << QStringList{u"first_session"_s, u"perfect_session"_s, u"marathon"_s, u"streak_7"_s,
                           u"streak_30"_s,     u"level_5"_s,         u"level_10"_s, u"level_25"_s,
                           u"vocab_100"_s,     u"reviews_50"_s,      u"night_owl"_s};
    }
    void badges()
    {
        QFETCH(QString, time);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, xp);
        QFETCH(int, streak);
        QFETCH(int, vocab);
        QFETCH(int, reviewsCleared);
        QFETCH(QJsonValue, owned);
        QFETCH(QStringList, earned);
        const QDateTime now = local(u"2025-05-20T"_s + time + u":00"_s);
        // The streak grows by one today; a deck card for the first right answer clears a review.
        SrsDeck deck;
        const SessionResult result = session(right, wrong);
        // The card goes to the first right answer, so a booking clears one review at most. The
        // check keeps a session without right answers from getting a card for a wrong one.
        if (right > 0)
            deck.recordWrong(result.results.first().exercise, now.addDays(-1));
        // The last learning day is yesterday, which lets the streak grow by one without touching
        // the protections.
        const UserProfile p = learner(
            {.streak = streak,
             .progress = QJsonObject{{u"badges"_s, owned}, {u"reviews_cleared"_s, reviewsCleared}},
             .xp = xp,
             .dailyGoal = 10,
             .lastLearnDay = Day::plus(-1, now)});
        const SessionBooking b = book(p, result, now, deck, vocab);
        QCOMPARE(ids(b.outcome.newAchievements), earned);
        QStringList all;
        for (const QJsonValue &id : owned.toArray())
            all.append(id.toString());
        all += earned;
        // New badges are put behind the owned ones, whose stored order stays as it is even where
        // the table has another.
        QCOMPARE(b.profile.badges(), all);
        // With nothing earned the stored list must come back unchanged.
        if (earned.isEmpty())
            QCOMPARE(b.profile.progress().value(u"badges"_s), owned);
    }

    void earlyBirdOnTheNightClocksChange()
    {
        // 01:30 on the night summer time begins is local time before seven.
        const SessionBooking b = book(learner(), session(1, 0), local(u"2025-03-30T01:30:00"_s));
        QVERIFY(ids(b.outcome.newAchievements).contains(u"early_bird"_s));
        // A UTC moment is judged by the local hour: 21:30 UTC in summer is 23:30 in Berlin.
        const SessionBooking late =
            book(learner(), session(1, 0), QDateTime(QDate(2025, 7, 1), QTime(21, 30), Qt::UTC));
        // Judged by the UTC hour, 21, the session would be too early for the badge.
        QVERIFY(ids(late.outcome.newAchievements).contains(u"night_owl"_s));
    }

    void achievementTable()
    {
        const QStringList order{u"first_session"_s, u"perfect_session"_s, u"marathon"_s,
                                u"streak_7"_s,      u"streak_30"_s,       u"level_5"_s,
                                u"level_10"_s,      u"level_25"_s,        u"vocab_100"_s,
                                u"reviews_50"_s,    u"early_bird"_s,      u"night_owl"_s};
        // The order of the table is also the order in which new badges are reported and stored, so
        // moving an entry changes what badges() expects.
        QCOMPARE(ids(kAchievements), order);
        QSet<QString> icons;
        for (const Achievement &a : kAchievements) {
            // bookings call this function for an entry, so a table row without one must not slip
            // in.
            QVERIFY(a.earned);
            QVERIFY(!a.icon.isEmpty() && a.icon != kLockedAchievementIcon);
            icons.insert(a.icon);
            QVERIFY(!a.title(u"de"_s).isEmpty() && !a.description(u"en"_s).isEmpty());
        }
        // The set drops duplicates, so 12 remain just if no two badges share an icon.
        QCOMPARE(icons.size(), 12);

        const Achievement *owl = achievementById(u"night_owl"_s);
        // Ends the test here if nothing was found, before the pointer is used below.
        QVERIFY(owl);
        QCOMPARE(owl->title(u"de"_s), u"Nachteule"_s);
        QCOMPARE(owl->title(u"en"_s), u"Night owl"_s);
        // A language without a text of its own falls back to English, for the title and the
        // description alike.
        QCOMPARE(owl->title(u"fr"_s), u"Night owl"_s);
        QCOMPARE(owl->description(u"de"_s), u"Nach 23 Uhr gelernt."_s);
        QCOMPARE(owl->description(u"ja"_s), u"Practised after 11 at night."_s);
        QCOMPARE(achievementById(u"unknown"_s), nullptr);

        // With no texts at all the title falls back to the id, so there is something to show,
        // while the description stays empty.
        const Achievement bare{
            .id = u"bare"_s, .icon = {}, .titles = {}, .descriptions = {}, .earned = nullptr};
        QCOMPARE(bare.title(u"de"_s), u"bare"_s);
        QCOMPARE(bare.description(u"de"_s), QString());
        QCOMPARE(achievementById(u"first_session"_s)->title(u"de"_s), u"Der Anfang"_s);
    }

    void newlyEarnedSkipsOwned()
    {
        // The values are well past the limits: 30000 points lie above the 28800 of level 25. Five
        // in the morning brings the early badge and rules out the late one.
        const AchievementContext context{.profile = learner({.streak = 40, .xp = 30000}),
                                         .result = session(20, 0),
                                         .vocabCount = 500,
                                         .reviewsCleared = 50,
                                         .now = local(u"2025-05-20T05:00:00"_s)};
        // answered_total is still 0 in this profile, so first_session does not hold.
        QStringList all = newlyEarned(context, {});
        // Of the 12 entries two do not hold, which leaves 10.
        QCOMPARE(all.size(), 10);
        QVERIFY(!all.contains(u"first_session"_s) && !all.contains(u"night_owl"_s));
        QCOMPARE(newlyEarned(context, all), QStringList());
        all.removeAll(u"marathon"_s);
        // What is reported depends on the list of owned ids alone. A badge taken off that list is
        // earned again while its condition holds.
        QCOMPARE(newlyEarned(context, all), QStringList({u"marathon"_s}));
    }
};

// Written by hand because the time zone has to be in place before Qt first asks for local time.
// The 1 in setenv replaces a zone already set on the machine, and tzset makes the C library take
// it over. The result of qExec becomes the exit code, so a failed test fails the process.
int main(int argc, char *argv[])
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestSessionBooking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_booking.moc"
