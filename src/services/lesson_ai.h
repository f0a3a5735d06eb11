#pragma once

#include "ai_client.h"
#include "models/lesson.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class UserProfile;

/// The AI call that writes a block's lesson.
class LessonAi : public QObject
{
    Q_OBJECT

public:
    explicit LessonAi(AiClient &client, QObject *parent = nullptr);

    /// A lesson on `topic` (sent as given) that builds on the `covered` titles: asked of the
    /// lesson model, then once more of the default model when that fails in any way, a lesson
    /// that cannot be read included. The sizes asked for are not enforced here.
    QCoro::Task<Lesson> buildLesson(UserProfile profile, QString topic, bool compact,
                                    QStringList covered);

private:
    AiClient &m_client;
};
