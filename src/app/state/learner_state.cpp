/*
 * Keeps the learner's profile and review deck in memory and the stored row in step with them. A
 * change usually copies the profile, puts the copy in place through `replace`, which signals what
 * differs, and then awaits `write`. Columns that `write` could not store go into `m_unsaved` and
 * ride along with the next write. A coroutine may resume after the learner has changed, so
 * `refresh` and `write` compare ids after waiting before they touch shared state.
 */
#include "learner_state.h"

#include "course_store.h"
#include "learning/day.h"
#include "models/record_json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

LearnerState::LearnerState(FirestoreService &db, const CourseStore &courses, QObject *parent)
    : QObject(parent), m_db(db), m_courses(courses)
{}

QString LearnerState::language() const
{
    return m_profile ? m_profile->language() : u"en"_s;
}

bool LearnerState::lightMode() const
{
    return m_profile && m_profile->progress().value(u"theme"_s).toString() == u"light"_s;
}

void LearnerState::replace(std::optional<UserProfile> next)
{
    // Both getters look at `m_profile`, so the old values must be read before the move; afterwards
    // there is nothing left to compare with.
    const QString oldLanguage = language();
    const bool oldLight = lightMode();
    m_profile = std::move(next);
    announce(oldLanguage, oldLight);
}

void LearnerState::announce(const QString &oldLanguage, bool oldLight)
{
    emit profileChanged();
    if (language() != oldLanguage)
        emit languageChanged();
    if (lightMode() != oldLight)
        emit lightModeChanged();
}

void LearnerState::setProfile(std::optional<UserProfile> profile)
{
    // Compared while the old profile is still in place: reloading the same learner keeps the
    // unwritten columns, while another learner, or none, drops them.
    if (!profile || profile->id() != id())
        m_unsaved.clear();
    // Set before `replace`, so a listener to `profileChanged` already finds the deck of the new
    // profile, and before `profile` is moved from.
    m_srs = profile ? SrsDeck::fromJson(profile->progress().value(u"srs"_s)) : SrsDeck();
    replace(std::move(profile));
    emit deckChanged();
}

QCoro::Task<UserProfile> LearnerState::fetch(QString uid, QString email, QDateTime now)
{
    const UserProfile profile = co_await m_db.ensureProfile(uid, email);
    co_return co_await applyDailyLogic(profile, now);
}

QCoro::Task<UserProfile> LearnerState::applyDailyLogic(UserProfile profile, QDateTime now)
{
    const QString today = Day::today(now);
    if (profile.lastActiveDay() == today)
        co_return profile;
    // Works on a copy and leaves `m_profile` alone; a failed save throws to the caller, who then
    // gets no profile.
    const UserProfile updated = profile.copyWith({.lastActiveDay = today});
    const QStringList columns{u"last_active_day"_s};
    co_await m_db.saveProfileColumns(updated, columns);
    co_return updated;
}

QCoro::Task<void> LearnerState::updateProfile(ProfileUpdate update, Announce when)
{
    if (!m_profile)
        co_return;
    const UserProfile next = m_profile->copyWith({.name = update.name,
                                                  .language = update.language,
                                                  .learningStyle = update.learningStyle,
                                                  .onboardingComplete = update.onboardingComplete});
    QStringList columns;
    for (const auto &[column, value] : next.toUpdateMap())
        columns.append(column);
    if (when == Announce::beforeWrite) {
        replace(next);
        co_await write(columns);
        co_return;
    }
    // Kept across the wait, so that `announce` can still tell what changed although `m_profile`
    // already holds the new copy.
    const QString oldLanguage = language();
    const bool oldLight = lightMode();
    m_profile = next;
    co_await write(columns);
    announce(oldLanguage, oldLight);
}

QCoro::Task<void> LearnerState::refresh()
{
    if (!m_profile)
        co_return;
    // What this app changed but could not write yet wins over the stored row.
    const bool written = co_await writeUnsaved();
    // Checked again because the profile may have been cleared during the wait.
    if (!written || !m_profile)
        co_return;
    const QString uid = m_profile->id();
    std::optional<UserProfile> fresh;
    try {
        fresh = co_await m_db.ensureProfile(uid, m_profile->email());
    } catch (...) {
        // A refresh is a courtesy: what is shown stays as it was.
        co_return;
    }
    // The row read belongs to `uid`; if the learner changed during the read, it is dropped.
    if (id() == uid)
        setProfile(fresh);
}

void LearnerState::setLightMode(bool light)
{
    if (!m_profile || light == lightMode())
        return;
    // The task is not awaited and finishes on its own; a failed write ends inside `setProgress`,
    // so no failure is lost here.
    setProgress(u"theme"_s, light ? u"light"_s : u"dark"_s);
}

QCoro::Task<void> LearnerState::setProgress(QString key, QJsonValue value)
{
    if (!m_profile)
        co_return;
    QJsonObject progress = m_profile->progress();
    progress.insert(key, value);
    const UserProfile next = m_profile->copyWith({.progress = progress});
    replace(next);
    try {
        const QStringList columns{u"progress"_s};
        co_await write(columns);
    } catch (...) {
        // A preference is no error to show: it is written with the next write.
    }
}

void LearnerState::setDailyGoal(int goal)
{
    if (!m_profile)
        return;
    QJsonObject progress = m_profile->progress();
    progress.insert(u"daily_goal"_s, goal);
    // The goal lives both in the progress map and in its own field; one copy sets both, so they
    // cannot differ.
    const UserProfile next = m_profile->copyWith({.progress = progress, .dailyGoal = goal});
    replace(next);
    persistLearning();
}

QCoro::Task<void> LearnerState::addRecentTopic(QString text)
{
    if (!m_profile)
        co_return;
    // The new topic leads and its older entry is skipped: adding "A" to B, A, C gives A, B, C. The
    // comparison is exact, so "a" and "A" are two topics. With eight others already there, the
    // last one falls off.
    QStringList topics{text};
    for (const QString &topic : m_profile->recentTopics()) {
        if (topic != text)
            topics.append(topic);
    }
    const UserProfile next = m_profile->copyWith({.recentTopics = topics.mid(0, 8)});
    replace(next);
    const QStringList columns{u"recent_topics"_s};
    co_await write(columns);
}

QCoro::Task<void> LearnerState::persistLearning()
{
    try {
        co_await write(FirestoreService::kBookingColumns);
    } catch (...) {
        // Learning never shows an error: the booking stays in memory, remembered as unwritten.
    }
}

QCoro::Task<void> LearnerState::write(QStringList columns)
{
    if (!m_profile)
        co_return;
    // Adds the leftovers without repeats: writing "progress" while "recent_topics" is unwritten
    // saves both, and if that fails both are remembered.
    for (const QString &column : std::as_const(m_unsaved)) {
        if (!columns.contains(column))
            columns.append(column);
    }
    // Emptied before the wait, so that columns another write fails to store meanwhile are not
    // wiped when this one succeeds.
    m_unsaved.clear();
    // The copy stays as it is while `m_profile` may change during the save, and its id tells below
    // whose columns failed.
    const UserProfile snapshot = *m_profile;
    try {
        co_await m_db.saveProfileColumns(snapshot, columns);
    } catch (...) {
        // After a change of learner these columns say nothing about the profile now in memory, so
        // they are not remembered.
        if (id() == snapshot.id()) {
            for (const QString &column : std::as_const(columns)) {
                if (!m_unsaved.contains(column))
                    m_unsaved.append(column);
            }
        }
        throw;
    }
}

QCoro::Task<bool> LearnerState::writeUnsaved()
{
    if (!m_profile || m_unsaved.isEmpty())
        co_return true;
    try {
        // An empty list is enough, since `write` adds the remembered columns itself.
        const QStringList none;
        co_await write(none);
    } catch (...) {
        // Still unwritten: remembered for the next write.
        co_return false;
    }
    co_return true;
}

QList<Exercise> LearnerState::dueReviews() const
{
    return m_srs.dueExercises(QDateTime::currentDateTime(), SrsDeck::systemRandom());
}

int LearnerState::reviewsCleared(const UserProfile &profile)
{
    return jsonInt(profile.progress().value(u"reviews_cleared"_s)).value_or(0);
}

QCoro::Task<SessionOutcome> LearnerState::finishSession(SessionResult result)
{
    co_return co_await finishSessionAt(result, QDateTime::currentDateTime());
}

QCoro::Task<SessionOutcome> LearnerState::finishSessionAt(SessionResult result, QDateTime now)
{
    if (!m_profile)
        co_return SessionOutcome::empty(result);
    // Nothing suspends between reading the profile and deck here and replacing them below, so a
    // second session always builds on the first one's booking.
    const auto booking = bookSession(*m_profile, result, m_srs, m_courses.vocabCount(), now);
    if (!booking) // no answers: nothing changes
        co_return SessionOutcome::empty(result);
    m_srs = booking->deck;
    replace(booking->profile);
    emit deckChanged();
    co_await persistLearning();
    co_return booking->outcome;
}
