/*
 * Turns an assistant's guide answer into steps: listFromAnswer finds the list, bare or inside an
 * object, and hands each element to fromMap, which strips bidi controls before it reads the texts.
 */
#include "guide_step.h"

#include "record_json.h"
#include "text/text_clean.h"

using namespace Qt::StringLiterals;

GuideStep GuideStep::fromMap(const QJsonObject &raw)
{
    const QJsonObject map = TextClean::withoutBidiControls(raw);
    GuideStep s;
    s.title = RecordJson::text(map.value(u"title"_s));
    s.description = RecordJson::text(map.value(u"description"_s));
    return s;
}

QList<GuideStep> GuideStep::listFromAnswer(const QJsonValue &answer)
{
    // An object without "steps" gives an undefined value here, which the list test below rejects.
    const QJsonValue list = answer.isObject() ? answer.toObject().value(u"steps"_s) : answer;
    // An absent list is an unusable answer here, not an empty guide.
    if (!list.isArray())
        throw DataFormatError(u"guide answer: steps are not a list"_s);
    QList<GuideStep> steps;
    for (const QJsonObject &step : RecordJson::objectList(list, u"guide answer: steps"_s))
        steps.append(fromMap(step));
    return steps;
}
