#pragma once

#include "ai_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class UserProfile;

/// The AI's second opinion on the learner's typed answers.
class JudgeAi : public QObject
{
    Q_OBJECT

public:
    explicit JudgeAi(AiClient &client, QObject *parent = nullptr);

    /// Whether the core statement of a typed answer the local check refused is right. Never
    /// fails: a blank answer (without a call), a failed call and any verdict other than the
    /// boolean true all mean no.
    QCoro::Task<bool> judgeAnswer(UserProfile profile, QStringList accept, QString answer,
                                  QString given, QString prompt);

private:
    AiClient &m_client;
};
