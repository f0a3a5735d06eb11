#pragma once

#include "ai_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

/// The answer of the support function.
struct SupportResult
{
    QString category = QStringLiteral("other");
    QString answer;

    bool isAnswer() const { return category == QLatin1String("question"); }
};

/// The support form's call: a message to the support team, which may answer a question at
/// once.
class SupportAi : public QObject
{
    Q_OBJECT

public:
    explicit SupportAi(AiClient &client, QObject *parent = nullptr);

    /// Sends a message to the support team; a question may be answered at once.
    QCoro::Task<SupportResult> submitSupport(QString contactEmail,
                                             std::optional<QString> imageBase64,
                                             QString imageMediaType, QString message);

private:
    AiClient &m_client;
};
