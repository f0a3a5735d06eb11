#pragma once

#include "ai/course_answers.h"
#include "ai_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class UserProfile;

/// The AI calls that make a course: planning a topic, the blocks of an area or of a sub-course,
/// their verification, what a free request means, a build project's blueprint and reading a
/// learner's photo.
class CourseAi : public QObject
{
    Q_OBJECT

public:
    explicit CourseAi(AiClient &client, QObject *parent = nullptr);

    /// Called with a status text while a long build goes on.
    using ProgressFn = std::function<void(const QString &)>;

    /// Splits a topic into learning areas; the planner's object as it came.
    QCoro::Task<QJsonObject> planLearningTopic(UserProfile profile, QString topic);
    /// The block list of one area. `level` is "komplett" or "basic". A wrongly shaped answer
    /// fails like any other failure.
    QCoro::Task<QList<QJsonObject>> buildAreaBlocks(UserProfile profile, QString topic,
                                                    QString area, QString context,
                                                    QString description, QString kind,
                                                    QString level);
    /// Blocks the examiner finds missing from `titles`. Never fails: a build is never stopped
    /// by its verification, so every failure gives an empty list.
    QCoro::Task<QList<QJsonObject>> verifyAreaBlocks(UserProfile profile, QString topic,
                                                     QString area, QStringList titles,
                                                     QString description);
    /// An area too big for one list, planned as a sub-course whose sub-areas are built and
    /// verified three at a time; the blocks carry their folder in "group". Falls back to one
    /// flat list of the whole area when the sub-plan fails or yields nothing; only that
    /// fallback's failure reaches the caller. `planningSubject` defaults to the area.
    QCoro::Task<QList<QJsonObject>> buildSubTopicBlocks(UserProfile profile, QString topic,
                                                        QString area, QString context,
                                                        std::optional<QString> planningSubject,
                                                        ProgressFn onProgress);
    /// Whether a free request means learning, practising for a test or building something.
    /// Never fails: every problem means "learn".
    QCoro::Task<CourseAnswers::Intent> detectIntent(UserProfile profile, QString text);
    /// The milestone plan of a build project; the model's object as it came.
    QCoro::Task<QJsonObject> buildProjectBlueprint(UserProfile profile, QString experience,
                                                   QString idea, QString program, QString size);
    /// What a learner's photo (base64 JPEG) is about, asked of the vision model and then of its
    /// fallback. Never fails: at worst both texts are empty.
    QCoro::Task<CourseAnswers::ImageReading> readLearningImage(QString base64, QString words,
                                                               UserProfile profile);

private:
    /// One sub-area of a sub-course: built, verified and filed under "area · sub-area". Any
    /// failure leaves this sub-area empty.
    QCoro::Task<QList<QJsonObject>> subAreaChain(UserProfile profile, QString area,
                                                 QJsonObject subArea, QString context,
                                                 QString subKind);

    AiClient &m_client;
};
