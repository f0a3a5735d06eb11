#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

/// One step of an assistant's step-by-step guide; `done` lives only while the guide is shown.
struct GuideStep
{
    QString title;
    QString description;
    bool done = false;

    /// Text forms of "title" and "description", empty when absent; "id" is ignored.
    static GuideStep fromMap(const QJsonObject &map);

    /// The steps of a guide answer: the "steps" list of an object, or a bare list. Throws
    /// DataFormatError when there is no such list or an element is not an object.
    static QList<GuideStep> listFromAnswer(const QJsonValue &answer);

    bool operator==(const GuideStep &other) const = default;
};
