/*
 * Turns the JSON answers of the coding module and the writing coach into plain structs. A value of
 * the wrong type converts to an empty object or list in Qt, so the readers need no error path and
 * the caller has to check for empty fields. Texts are read through RecordJson::text, ratings
 * through a stricter number check.
 */
#include "module_answers.h"

#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace ModuleAnswers {

namespace {

QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(RecordJson::text(item));
    return list;
}

} // namespace

Recommendation Recommendation::read(const QJsonValue &answer)
{
    const QJsonObject o = answer.toObject();
    Recommendation r;
    r.recommended = RecordJson::text(o.value(u"recommended"_s));
    r.reason = RecordJson::text(o.value(u"reason"_s));
    r.alternatives = texts(o.value(u"alternatives"_s));
    return r;
}

QStringList Recommendation::choices() const
{
    QStringList choices;
    // The first spelling wins: " Python" with the alternatives "python" and "Go" gives "Python",
    // "Go".
    for (const QString &language : QStringList{recommended} + alternatives) {
        const QString name = language.trimmed();
        if (!name.isEmpty() && !choices.contains(name, Qt::CaseInsensitive))
            choices.append(name);
    }
    return choices;
}

QList<OutlineStep> outline(const QJsonValue &answer)
{
    // Without a usable "steps" list this is an empty array, and the loop does not run.
    const QJsonArray entries =
        answer.isArray() ? answer.toArray() : answer.toObject().value(u"steps"_s).toArray();
    QList<OutlineStep> steps;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        const QJsonObject o = entry.toObject();
        steps.append({RecordJson::text(o.value(u"title"_s)), RecordJson::text(o.value(u"goal"_s))});
    }
    return steps;
}

StepCode StepCode::read(const QJsonValue &answer)
{
    const QJsonObject o = answer.toObject();
    return {RecordJson::text(o.value(u"code"_s)), RecordJson::text(o.value(u"explanation"_s))};
}

int rating(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast, because converting a double that does not fit into
        // an int is undefined behaviour.
        if (d == std::trunc(d) && std::abs(d) <= std::numeric_limits<int>::max())
            return int(d);
        return 0;
    }
    bool ok = false;
    const int read = RecordJson::text(value).trimmed().toInt(&ok);
    // The whole text must be a number: " 8 " gives 8, but "8/10" gives 0.
    return ok ? read : 0;
}

// Inside this struct the member named rating hides the free function, hence the qualified call. A
// rating of 12 is stored as 10, one of -3 as 0.
WritingEvaluation WritingEvaluation::read(const QJsonValue &answer)
{
    const QJsonObject o = answer.toObject();
    WritingEvaluation e;
    // The ring shows a rating out of 10; a model may still send anything.
    e.rating = std::clamp(ModuleAnswers::rating(o.value(u"rating"_s)), 0, 10);
    e.comment = RecordJson::text(o.value(u"comment"_s));
    for (const QJsonValue &item : o.value(u"errors"_s).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        e.errors.append({RecordJson::text(m.value(u"original"_s)),
                         RecordJson::text(m.value(u"correction"_s)),
                         RecordJson::text(m.value(u"explanation"_s))});
    }
    e.improvements = texts(o.value(u"improvements"_s));
    e.improvedVersion = RecordJson::text(o.value(u"improvedVersion"_s));
    return e;
}

} // namespace ModuleAnswers
