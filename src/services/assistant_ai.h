#pragma once

#include "ai_client.h"
#include "models/guide_step.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

class UserProfile;

/// The assistant's AI calls: a short side question while learning, and a step-by-step guide.
class AssistantAi : public QObject
{
    Q_OBJECT

public:
    explicit AssistantAi(AiClient &client, QObject *parent = nullptr);

    static constexpr int kGuideMaxTokens = 1800;

    /// The last messages ({"role","content"}) in, a brief answer out.
    QCoro::Task<QString> ask(QJsonArray messages, UserProfile profile);
    /// The steps of a guide for `request`, seen from the module the learner is in (`context`).
    QCoro::Task<QList<GuideStep>> buildGuide(UserProfile profile, QString context, QString request);

private:
    AiClient &m_client;
};
