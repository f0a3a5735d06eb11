#include "learn_anything_controller.h"

#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

LearnAnythingController::LearnAnythingController(QObject *parent) : PageController(parent) {}

void LearnAnythingController::setLearner(LearnerState *learner)
{
    setPart(this, m_learner, learner, &LearnAnythingController::learnerChanged);
}

void LearnAnythingController::setLessons(LessonCache *lessons)
{
    setPart(this, m_lessons, lessons, &LearnAnythingController::lessonsChanged);
}

void LearnAnythingController::setDb(FirestoreService *db)
{
    setPart(this, m_db, db, &LearnAnythingController::dbChanged);
}

void LearnAnythingController::setNotices(Notices *notices)
{
    setPart(this, m_notices, notices, &LearnAnythingController::noticesChanged);
}

void LearnAnythingController::setTopic(const QString &topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
}

QString LearnAnythingController::screensLabel() const
{
    return m_lesson
               ? t(u"screensPlanLabel"_s, {{u"n"_s, QString::number(m_lesson->screens.size())}})
               : QString();
}

QVariantList LearnAnythingController::branches() const
{
    return m_lesson ? planBranches(*m_lesson) : QVariantList();
}

void LearnAnythingController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LearnAnythingController::setLesson(std::optional<Lesson> lesson)
{
    m_lesson = std::move(lesson);
    emit lessonChanged();
    emit screensLabelChanged();
}

void LearnAnythingController::generate()
{
    generateAsync();
}

QCoro::Task<void> LearnAnythingController::generateAsync()
{
    const QString topic = m_topic.trimmed();
    if (topic.isEmpty() || m_busy || !m_lessons || !m_learner || !m_learner->profile())
        co_return;
    const QPointer<LearnAnythingController> self(this);
    const QPointer<LessonCache> cache = m_lessons;
    const QPointer<LearnerState> learner = m_learner;
    const QPointer<FirestoreService> db = m_db;
    const UserProfile profile = *m_learner->profile();
    setBusy(true);
    setLesson(std::nullopt);
    std::exception_ptr failure;
    try {
        const Lesson lesson = co_await cache->lessonFor(profile, topic);
        if (!self)
            co_return;
        setLesson(lesson);
        if (learner)
            co_await learner->addRecentTopic(topic);
        if (db) {
            const QString uid = profile.id();
            const QString collection = u"subjects"_s;
            const QJsonObject record{{u"topic"_s, topic}, {u"title"_s, lesson.title}};
            co_await db->saveItem(uid, collection, record);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && m_notices)
        m_notices->showAiError(failure);
    setBusy(false);
}

void LearnAnythingController::startLesson()
{
    if (!m_lesson)
        return;
    emit playerRequested(m_lesson->toJson().toVariantMap(), m_topic.trimmed());
}
