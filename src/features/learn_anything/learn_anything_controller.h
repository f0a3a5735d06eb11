#pragma once

#include "attachment_list.h"
#include "firestore_service.h"
#include "learner_state.h"
#include "lesson_cache.h"
#include "lesson_value.h"
#include "models/lesson.h"
#include "notices.h"
#include "page_controller.h"
#include "screen_display.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The learn-anything page: one stand-alone lesson for any topic, written (or taken from the
/// lesson cache) and played without a course. Each lesson shown is noted as a recent topic and
/// as a "subjects" record.
class LearnAnythingController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LearnerState *learner READ learner WRITE setLearner NOTIFY learnerChanged)
    Q_PROPERTY(LessonCache *lessons READ lessons WRITE setLessons NOTIFY lessonsChanged)
    Q_PROPERTY(FirestoreService *db READ db WRITE setDb NOTIFY dbChanged)
    Q_PROPERTY(Notices *notices READ notices WRITE setNotices NOTIFY noticesChanged)

    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    /// The trimmed topic, for the assistant.
    Q_PROPERTY(QString assistantContext READ assistantContext NOTIFY topicChanged)
    /// The files attached on the page; the lesson request sends only the topic.
    Q_PROPERTY(AttachmentList *attachments READ attachments CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    Q_PROPERTY(bool hasLesson READ hasLesson NOTIFY lessonChanged)
    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY lessonChanged)
    /// "{n} Screens · dein Plan".
    Q_PROPERTY(QString screensLabel READ screensLabel NOTIFY screensLabelChanged)
    Q_PROPERTY(QString center READ center NOTIFY lessonChanged)
    Q_PROPERTY(QVariantList branches READ branches NOTIFY lessonChanged)

public:
    explicit LearnAnythingController(QObject *parent = nullptr);

    LearnerState *learner() const { return m_learner; }
    void setLearner(LearnerState *learner);
    LessonCache *lessons() const { return m_lessons; }
    void setLessons(LessonCache *lessons);
    FirestoreService *db() const { return m_db; }
    void setDb(FirestoreService *db);
    Notices *notices() const { return m_notices; }
    void setNotices(Notices *notices);

    QString topic() const { return m_topic; }
    void setTopic(const QString &topic);
    QString assistantContext() const { return m_topic.trimmed(); }
    AttachmentList *attachments() { return &m_attachments; }
    bool busy() const { return m_busy; }

    const std::optional<Lesson> &lesson() const { return m_lesson; }
    bool hasLesson() const { return m_lesson.has_value(); }
    QString lessonTitle() const { return m_lesson ? m_lesson->title : QString(); }
    QString screensLabel() const;
    QString center() const { return m_lesson ? m_lesson->center : QString(); }
    QVariantList branches() const;

    /// Writes (or finds) the lesson for the trimmed topic; nothing for an empty topic, while
    /// busy, or without a signed-in learner.
    Q_INVOKABLE void generate();
    QCoro::Task<void> generateAsync();
    /// Opens the player with the lesson shown and the trimmed topic as its title.
    Q_INVOKABLE void startLesson();

signals:
    void learnerChanged();
    void lessonsChanged();
    void dbChanged();
    void noticesChanged();
    void topicChanged();
    void busyChanged();
    void lessonChanged();
    void screensLabelChanged();
    /// The player opens with the lesson (its JSON form) and this title; it completes no block.
    void playerRequested(const LessonValue &lesson, const QString &title);

protected:
    void onLanguageChanged() override { emit screensLabelChanged(); }

private:
    void setBusy(bool busy);
    void setLesson(std::optional<Lesson> lesson);

    QPointer<LearnerState> m_learner;
    QPointer<LessonCache> m_lessons;
    QPointer<FirestoreService> m_db;
    QPointer<Notices> m_notices;
    QString m_topic;
    AttachmentList m_attachments;
    bool m_busy = false;
    std::optional<Lesson> m_lesson;
};
