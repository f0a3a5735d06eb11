#pragma once

// A scripted AI provider's idea of the setup pages: course planning as CourseWorld answers it,
// plan answers written out in full for some topics, and the build blueprint.

#include "../support/course_world.h"
#include "../support/scripted_provider.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

struct SetupWorld
{
    CourseWorld course;
    QHash<QString, QString> plans; ///< topic -> the planner's whole answer
    QString blueprint;             ///< the blueprint answer
    int blueprintDelayMs = 20;

    static bool isBlueprint(const ProviderRequest &request)
    {
        return request.system().contains(QStringLiteral("etwas BAUEN"));
    }

    ScriptedProvider::Reply reply(const ProviderRequest &request) const
    {
        if (isBlueprint(request)) {
            ScriptedProvider::Reply r = ScriptedProvider::chat(blueprint);
            r.delayMs = blueprintDelayMs;
            return r;
        }
        if (courseCallOf(request) == CourseCall::plan) {
            const QString topic = taskLine(request, QStringLiteral("Thema"));
            if (plans.contains(topic) && !course.failing.contains(topic)) {
                ScriptedProvider::Reply r = ScriptedProvider::chat(plans.value(topic));
                r.delayMs = course.delayMs.value(topic, 20);
                return r;
            }
        }
        return course.reply(request);
    }
};

/// A plan answer with areas given as objects.
inline QString planAnswer(const QJsonObject &plan)
{
    return QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact));
}
