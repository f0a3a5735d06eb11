#pragma once

#include "ai/module_answers.h"
#include "ai_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class UserProfile;

/// The AI call of the writing coach.
class WritingAi : public QObject
{
    Q_OBJECT

public:
    explicit WritingAi(AiClient &client, QObject *parent = nullptr);

    /// The writing coach's evaluation of a text.
    QCoro::Task<ModuleAnswers::WritingEvaluation> evaluateWriting(UserProfile profile,
                                                                  QString text);

private:
    AiClient &m_client;
};
