#pragma once

// A scripted AI provider's idea of course planning: it tells the planner, block and examiner
// requests apart by their instructions and answers each from tables keyed by subject and area,
// after a delay per area, so that chains can be made to finish out of order. Also measures
// how many chains of requests were open at once.

#include "scripted_provider.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <limits>
#include <utility>

enum class CourseCall
{
    plan,
    blocks,
    verify,
    other
};

inline CourseCall courseCallOf(const ProviderRequest &request)
{
    const QString system = request.system();
    if (system.contains(QStringLiteral("Prüfer-KI")))
        return CourseCall::verify;
    if (system.contains(QStringLiteral("von Grund auf KOMPLETT lernen")))
        return CourseCall::plan;
    if (system.contains(QStringLiteral("Erstelle NUR für den Bereich")))
        return CourseCall::blocks;
    return CourseCall::other;
}

/// The value after "Thema: " or "Bereich: " in a task text.
inline QString taskLine(const ProviderRequest &request, const QString &label)
{
    for (const QString &line : request.user().split(u'\n')) {
        if (line.startsWith(label + QStringLiteral(": ")))
            return line.mid(label.size() + 2);
    }
    return {};
}

struct CourseWorld
{
    QHash<QString, QStringList> areas; ///< subject -> area titles of its plan (none: no "areas")
    QHash<QString, QString> kinds;     ///< subject -> the plan's kind
    QHash<QString, int> blockCount;    ///< area -> blocks of its list (2 when not named)
    QHash<QString, int> delayMs;       ///< area (or planned subject) -> delay of its answers
    QSet<QString> failing;             ///< areas (or planned subjects) whose requests fail
    bool verifyAddsOne = true;         ///< the examiner adds "<area> +"

    ScriptedProvider::Reply reply(const ProviderRequest &request) const
    {
        const CourseCall call = courseCallOf(request);
        const QString key = call == CourseCall::plan ? taskLine(request, QStringLiteral("Thema"))
                                                     : taskLine(request, QStringLiteral("Bereich"));
        ScriptedProvider::Reply r;
        if (failing.contains(key)) {
            r = ScriptedProvider::error(500, QStringLiteral("scripted failure"));
        } else {
            QJsonObject answer;
            if (call == CourseCall::plan) {
                if (kinds.contains(key))
                    answer.insert(QStringLiteral("kind"), kinds.value(key));
                if (areas.contains(key)) {
                    QJsonArray list;
                    for (const QString &title : areas.value(key))
                        list.append(QJsonObject{{QStringLiteral("title"), title},
                                                {QStringLiteral("description"), QString()}});
                    answer.insert(QStringLiteral("areas"), list);
                }
            } else if (call == CourseCall::blocks) {
                QJsonArray list;
                for (int i = 1; i <= blockCount.value(key, 2); ++i)
                    list.append(
                        QJsonObject{{QStringLiteral("title"), key + u' ' + QString::number(i)},
                                    {QStringLiteral("goal"), QStringLiteral("Ziel")}});
                answer.insert(QStringLiteral("blocks"), list);
            } else if (call == CourseCall::verify) {
                answer.insert(QStringLiteral("complete"), !verifyAddsOne);
                QJsonArray missing;
                if (verifyAddsOne)
                    missing.append(
                        QJsonObject{{QStringLiteral("title"), key + QStringLiteral(" +")}});
                answer.insert(QStringLiteral("missing"), missing);
            }
            r = ScriptedProvider::chat(
                QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        }
        r.delayMs = delayMs.value(key, 20);
        return r;
    }
};

struct ChainSpan
{
    QString topic; ///< "Thema" of the chain's requests
    QString area;  ///< "Bereich"
    qint64 from = 0;
    qint64 to = 0;
};

/// The block-and-verification chains among the requests: one per topic and area, open from
/// its first request's arrival to its last answer.
inline QList<ChainSpan> chainSpans(const QList<ProviderRequest> &requests)
{
    QList<ChainSpan> spans;
    for (const ProviderRequest &r : requests) {
        const CourseCall call = courseCallOf(r);
        if (call != CourseCall::blocks && call != CourseCall::verify)
            continue;
        const QString topic = taskLine(r, QStringLiteral("Thema"));
        const QString area = taskLine(r, QStringLiteral("Bereich"));
        auto it = std::find_if(spans.begin(), spans.end(), [&](const ChainSpan &s) {
            return s.topic == topic && s.area == area;
        });
        const qint64 end = r.answeredMs < 0 ? std::numeric_limits<qint64>::max() : r.answeredMs;
        if (it == spans.end()) {
            spans.append({topic, area, r.receivedMs, end});
        } else {
            it->from = std::min(it->from, r.receivedMs);
            it->to = std::max(it->to, end);
        }
    }
    return spans;
}

/// The most spans open at the same moment.
inline int mostAtOnce(const QList<ChainSpan> &spans)
{
    QList<std::pair<qint64, int>> events;
    for (const ChainSpan &s : spans) {
        events.append({s.from, +1});
        events.append({s.to, -1});
    }
    // At equal times an end comes before a start: a chain that begins as another answers does
    // not overlap it.
    std::sort(events.begin(), events.end());
    int open = 0;
    int most = 0;
    for (const auto &[time, step] : events) {
        open += step;
        most = std::max(most, open);
    }
    return most;
}

/// The same for requests of one kind, each open from arrival to answer.
inline int mostRequestsAtOnce(const QList<ProviderRequest> &requests)
{
    QList<ChainSpan> spans;
    for (const ProviderRequest &r : requests)
        spans.append({QString(), QString(), r.receivedMs,
                      r.answeredMs < 0 ? std::numeric_limits<qint64>::max() : r.answeredMs});
    return mostAtOnce(spans);
}
