#pragma once

#include "firestore_service.h"
#include "learning/session_booking.h"
#include "learning/srs_deck.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <optional>

class CourseStore;

/// The signed-in learner: the profile, the day logic, the review deck and the booking of
/// finished sessions, and every write of the profile row. The profile is immutable; a change
/// makes a copy, replaces it and says so.
class LearnerState : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString name READ name NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool lightMode READ lightMode NOTIFY lightModeChanged)
    Q_PROPERTY(int dueReviewCount READ dueReviewCount NOTIFY deckChanged)

public:
    /// Fields of `updateProfile`; unset ones stay.
    struct ProfileUpdate
    {
        std::optional<QString> name = std::nullopt;
        std::optional<QString> language = std::nullopt;
        std::optional<QString> learningStyle = std::nullopt;
        std::optional<bool> onboardingComplete = std::nullopt;
    };

    /// `courses` counts the vocabulary for the badges of a booking.
    LearnerState(FirestoreService &db, const CourseStore &courses, QObject *parent = nullptr);

    const std::optional<UserProfile> &profile() const { return m_profile; }
    bool hasProfile() const { return m_profile.has_value(); }
    QString id() const { return m_profile ? m_profile->id() : QString(); }
    QString name() const { return m_profile ? m_profile->name() : QString(); }
    QString email() const { return m_profile ? m_profile->email() : QString(); }
    /// The profile's language, English without a profile.
    QString language() const;
    /// The progress key "theme" says "light"; anything else, or no profile, is dark.
    bool lightMode() const;
    bool learningColumnsMissing() const { return m_db.learningColumnsMissing(); }

    const SrsDeck &srs() const { return m_srs; }
    int dueReviewCount() const { return m_srs.dueCount(QDateTime::currentDateTime()); }
    QList<Exercise> dueReviews() const;
    /// The running total of reviews answered right ("reviews_cleared"), 0 when missing.
    static int reviewsCleared(const UserProfile &profile);

    /// Reads (or creates) the profile and applies the day logic; throws what the store threw.
    /// The result is not taken over: the caller decides whether it is still wanted.
    QCoro::Task<UserProfile> fetch(QString uid, QString email, QDateTime now);
    /// Takes over a profile (with its deck), or none.
    void setProfile(std::optional<UserProfile> profile);
    /// Forgets the learner.
    void clear() { setProfile(std::nullopt); }

    /// The first start of a day writes the day; a profile active today is returned unchanged.
    QCoro::Task<UserProfile> applyDailyLogic(UserProfile profile, QDateTime now);

    /// When `updateProfile` tells the views: after the row is written (a screen that moves on
    /// only once it is stored), or before (a page that follows a choice at once).
    enum class Announce
    {
        afterWrite,
        beforeWrite
    };
    /// Replaces the profile with the given values and writes the whole row; a failed write
    /// reaches the caller with the profile replaced (and, announced after, untold), and is
    /// written again later.
    QCoro::Task<void> updateProfile(ProfileUpdate update, Announce announce = Announce::afterWrite);
    /// Reads the profile again; failures leave everything as it was.
    QCoro::Task<void> refresh();
    Q_INVOKABLE void setLightMode(bool light);
    Q_INVOKABLE void setDailyGoal(int goal);
    /// Stores one value under a key of the progress map and writes the map.
    QCoro::Task<void> setProgress(QString key, QJsonValue value);
    /// Puts a topic first in the recent topics (at most 8, no repeats) and writes them; a
    /// failed write reaches the caller.
    QCoro::Task<void> addRecentTopic(QString text);

    /// Writes what could not be written before (the backend was away): true when nothing is
    /// left unwritten.
    QCoro::Task<bool> writeUnsaved();
    /// Columns of the profile changed in memory but not yet written.
    QStringList unsavedColumns() const { return m_unsaved; }

    /// Books a session: points, level, streak, deck, badges; one write of the profile row.
    /// Never fails: a failed write leaves the booking in memory, to be written with the next
    /// write or by `writeUnsaved`.
    QCoro::Task<SessionOutcome> finishSession(SessionResult result);
    /// The same with an explicit present (tests).
    QCoro::Task<SessionOutcome> finishSessionAt(SessionResult result, QDateTime now);

signals:
    void profileChanged();
    void languageChanged();
    void lightModeChanged();
    void deckChanged();

private:
    /// Replaces the profile and says what changed.
    void replace(std::optional<UserProfile> next);
    /// Says what changed since the profile had this language and brightness.
    void announce(const QString &oldLanguage, bool oldLight);
    /// Writes the booking columns; a learning booking never shows an error.
    QCoro::Task<void> persistLearning();
    /// Writes these columns of the profile in memory, together with any left unwritten; on
    /// failure they are all remembered as unwritten and the failure goes on to the caller.
    QCoro::Task<void> write(QStringList columns);

    FirestoreService &m_db;
    const CourseStore &m_courses;
    std::optional<UserProfile> m_profile;
    SrsDeck m_srs;
    QStringList m_unsaved;
};
