#pragma once

#include "ai/module_answers.h"
#include "ai_client.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class UserProfile;

/// The AI calls of the coding module: the language for a project, its outline, each step's
/// code and the fix of a pasted error.
class CodingAi : public QObject
{
    Q_OBJECT

public:
    explicit CodingAi(AiClient &client, QObject *parent = nullptr);

    /// The programming language that suits a project, with alternatives.
    QCoro::Task<ModuleAnswers::Recommendation> recommendLanguage(UserProfile profile,
                                                                 QString description);
    /// The outline of a coding project in `language`: its steps, without code yet.
    QCoro::Task<QList<ModuleAnswers::OutlineStep>>
    buildCodingOutline(UserProfile profile, QString description, QString language);
    /// The code of one step, building on the steps titled `doneTitles`.
    QCoro::Task<ModuleAnswers::StepCode> buildCodingStep(UserProfile profile, QString language,
                                                         QStringList doneTitles,
                                                         QString description, QString goal,
                                                         QString title);
    /// The cause of a pasted error and its fix, as Markdown text.
    QCoro::Task<QString> fixCodingError(UserProfile profile, QString language, QString description,
                                        QString error);

private:
    AiClient &m_client;
};
