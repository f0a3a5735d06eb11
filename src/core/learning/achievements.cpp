/*
 * Defines the badges as one table of texts and conditions, and checks them against the state after
 * a booking. newlyEarned walks the table, skips what the learner owns and runs the remaining
 * conditions on the AchievementContext. Nothing is stored here: the caller has to keep the
 * returned ids and pass them back as `owned`, or the same badges are reported again.
 */
#include "achievements.h"

using namespace Qt::StringLiterals;

namespace {

// Gives 0 to 23 for a valid time. `now` must be set: an invalid time has hour -1, which would pass
// the test for under 7. Half past midnight is hour 0 and therefore counts for early_bird, not for
// night_owl, which covers 23:00 to 23:59.
int localHour(const AchievementContext &c)
{
    return c.now.toLocalTime().time().hour();
}

} // namespace

QString Achievement::title(const QString &lang) const
{
    if (const auto it = titles.constFind(lang); it != titles.constEnd())
        return *it;
    // The id is the last resort, so a badge without an English title still shows something.
    return titles.value(u"en"_s, id);
}

QString Achievement::description(const QString &lang) const
{
    if (const auto it = descriptions.constFind(lang); it != descriptions.constEnd())
        return *it;
    return descriptions.value(u"en"_s);
}

// Each entry gives id, icon, titles, descriptions and condition, in the field order of
// Achievement. Conditions are plain function pointers, so their lambdas cannot capture and must
// take everything from the context. Ids are compared with those already owned; renaming one makes
// its badge count as not yet earned.
const QList<Achievement> kAchievements{
    {u"first_session"_s,
     u"flag"_s,
     {{u"de"_s, u"Der Anfang"_s}, {u"en"_s, u"First steps"_s}},
     {{u"de"_s, u"Deine erste Übung abgeschlossen."_s},
      {u"en"_s, u"Completed your first practice session."_s}},
     [](const AchievementContext &c) { return c.profile.answeredTotal() > 0; }},
    {u"perfect_session"_s,
     u"sparkles"_s,
     {{u"de"_s, u"Makellos"_s}, {u"en"_s, u"Flawless"_s}},
     {{u"de"_s, u"Eine Übung mit mindestens 5 Aufgaben fehlerfrei."_s},
      {u"en"_s, u"A session of 5+ exercises without a single mistake."_s}},
     [](const AchievementContext &c) {
         // The size check keeps short rounds out: four exercises without a mistake do not qualify,
         // five do.
         return c.result.isPerfect() && c.result.results.size() >= 5;
     }},
    {u"marathon"_s,
     u"runner"_s,
     {{u"de"_s, u"Ausdauer"_s}, {u"en"_s, u"Endurance"_s}},
     {{u"de"_s, u"20 Aufgaben in einer einzigen Runde."_s},
      {u"en"_s, u"20 exercises in a single round."_s}},
     [](const AchievementContext &c) { return c.result.results.size() >= 20; }},
    {u"streak_7"_s,
     u"flame"_s,
     {{u"de"_s, u"Eine Woche am Stück"_s}, {u"en"_s, u"One week straight"_s}},
     {{u"de"_s, u"7 Tage hintereinander das Tagesziel erreicht."_s},
      {u"en"_s, u"Hit your daily goal 7 days in a row."_s}},
     [](const AchievementContext &c) { return c.profile.streak() >= 7; }},
    {u"streak_30"_s,
     u"fire"_s,
     {{u"de"_s, u"Ein Monat am Stück"_s}, {u"en"_s, u"One month straight"_s}},
     {{u"de"_s, u"30 Tage hintereinander das Tagesziel erreicht."_s},
      {u"en"_s, u"Hit your daily goal 30 days in a row."_s}},
     [](const AchievementContext &c) { return c.profile.streak() >= 30; }},
    {u"level_5"_s,
     u"medal"_s,
     {{u"de"_s, u"Level 5"_s}, {u"en"_s, u"Level 5"_s}},
     {{u"de"_s, u"Level 5 erreicht."_s}, {u"en"_s, u"Reached level 5."_s}},
     [](const AchievementContext &c) { return c.profile.level() >= 5; }},
    {u"level_10"_s,
     u"rosette"_s,
     {{u"de"_s, u"Level 10"_s}, {u"en"_s, u"Level 10"_s}},
     {{u"de"_s, u"Level 10 erreicht."_s}, {u"en"_s, u"Reached level 10."_s}},
     [](const AchievementContext &c) { return c.profile.level() >= 10; }},
    {u"level_25"_s,
     u"trophy"_s,
     {{u"de"_s, u"Level 25"_s}, {u"en"_s, u"Level 25"_s}},
     {{u"de"_s, u"Level 25 erreicht."_s}, {u"en"_s, u"Reached level 25."_s}},
     [](const AchievementContext &c) { return c.profile.level() >= 25; }},
    {u"vocab_100"_s,
     u"book"_s,
     {{u"de"_s, u"100 Vokabeln"_s}, {u"en"_s, u"100 words"_s}},
     {{u"de"_s, u"100 Vokabeln in deinen Projekten gesammelt."_s},
      {u"en"_s, u"Collected 100 words across your projects."_s}},
     [](const AchievementContext &c) { return c.vocabCount >= 100; }},
    {u"reviews_50"_s,
     u"replay"_s,
     {{u"de"_s, u"Aufgeholt"_s}, {u"en"_s, u"Caught up"_s}},
     {{u"de"_s, u"50 alte Fehler erfolgreich wiederholt."_s},
      {u"en"_s, u"Successfully reviewed 50 past mistakes."_s}},
     [](const AchievementContext &c) { return c.reviewsCleared >= 50; }},
    {u"early_bird"_s,
     u"sunrise"_s,
     {{u"de"_s, u"Frühaufsteher"_s}, {u"en"_s, u"Early bird"_s}},
     {{u"de"_s, u"Vor 7 Uhr morgens gelernt."_s},
      {u"en"_s, u"Practised before 7 in the morning."_s}},
     [](const AchievementContext &c) { return localHour(c) < 7; }},
    {u"night_owl"_s,
     u"moon"_s,
     {{u"de"_s, u"Nachteule"_s}, {u"en"_s, u"Night owl"_s}},
     {{u"de"_s, u"Nach 23 Uhr gelernt."_s}, {u"en"_s, u"Practised after 11 at night."_s}},
     [](const AchievementContext &c) { return localHour(c) > 22; }},
};

const Achievement *achievementById(const QString &id)
{
    // Must iterate by reference, because the address of the element is returned. It points into
    // the constant list, so callers do not own it; an unknown id gives a null pointer.
    for (const Achievement &a : kAchievements) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

QStringList newlyEarned(const AchievementContext &context, const QStringList &owned)
{
    QStringList out;
    for (const Achievement &a : kAchievements) {
        // The condition is called without a null check, so every table entry needs one. Several
        // badges can come from one booking: a learner at level 10 who owns neither gets level_5
        // and level_10 together.
        if (!owned.contains(a.id) && a.earned(context))
            out.append(a.id);
    }
    return out;
}
