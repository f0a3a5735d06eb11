// The lesson cache's three speeds.
//
// 1. Reading: a lesson of 12 screens (a reading text of about 600 words, a second of about 300,
//    ten others with their data and picture terms) and 40 questions, as the AI writes it and
//    the cache stores it: from JSON text to `Lesson`, and from an already parsed object.
// 2. The stored cache: a started morvik-backend holds the learner's "lesson_cache" record; a
//    LessonCache that starts empty (as after the app's start) serves the lesson from it: one
//    REST look-up and the read. Budget: 50 ms.
// 3. Memory: the same cache asked again.
//
// Usage: bench-lesson-cache [runs]
#include "../../../tests/features/state_over_backend.h"
#include "lesson_cache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. With an even count it picks
// the upper of the two middle values: index 25 of 50. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The index is size times p, cut to a whole number: 50 values at 0.95 give 47.5, so index 47. At p
// = 1 the product equals the size, one past the end, and the cap brings it back to the last value,
// the maximum. With only five values, 0.95 already lands on the maximum.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0
                            : values.at(std::min<qsizetype>(values.size() - 1, values.size() * p));
}

// Walks through the 16 pool words in order and starts over, so the same count gives the same text
// every time: 18 words end with the first two again.
QString words(int count)
{
    static const QStringList pool{
        u"Die"_s,     u"Zelle"_s,         u"gewinnt"_s,    u"Energie"_s,    u"aus"_s, u"Glucose,"_s,
        u"indem"_s,   u"sie"_s,           u"Sauerstoff"_s, u"nutzt"_s,      u"und"_s, u"ATP"_s,
        u"bildet."_s, u"Mitochondrien"_s, u"sind"_s,       u"Kraftwerke."_s};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pool.at(i % pool.size()));
    return out.join(u' ');
}

QJsonObject bigLesson()
{
    QJsonArray screens;
    const QStringList types{u"text"_s, u"concept"_s, u"steps"_s, u"bullets"_s, u"compare"_s};
    for (int i = 0; i < 12; ++i) {
        // Screens 0 and 6 are the reading texts. The index for the others runs from 1 to 4 and so
        // never yields another text: screen 1 gets steps, 2 bullets, 3 compare, 4 concept. That
        // makes three each of steps and compare, two each of bullets and concept.
        const QString type = i == 0 || i == 6 ? u"text"_s : types.at(1 + i % 4);
        QJsonObject data;
        // The keys of data depend on the type, and the last branch stands for compare. A type
        // added to the list above would land there unless it gets a branch of its own.
        if (type == u"text"_s)
            data = {{u"text"_s, words(i == 0 ? 600 : 300)},
                    {u"quotes"_s,
                     QJsonArray{u"Am Anfang schuf Gott Himmel und Erde. (Genesis 1,1)"_s}}};
        else if (type == u"concept"_s)
            data = {{u"term"_s, u"ATP"_s}, {u"definition"_s, words(30)}, {u"emoji"_s, u"⚡"_s}};
        else if (type == u"steps"_s)
            data = {{u"steps"_s, QJsonArray{words(12), words(14), words(10), words(16)}}};
        else if (type == u"bullets"_s)
            data = {{u"points"_s, QJsonArray{words(8), words(9), words(11), words(7), words(10)}}};
        else
            data = {{u"left_title"_s, u"Glykolyse"_s},
                    {u"left"_s, QJsonArray{words(6), words(7), words(5)}},
                    {u"right_title"_s, u"Citratzyklus"_s},
                    {u"right"_s, QJsonArray{words(6), words(7), words(5)}}};
        screens.append(QJsonObject{{u"title"_s, u"Bildschirm %1"_s.arg(i + 1)},
                                   {u"type"_s, type},
                                   {u"narration"_s, words(40)},
                                   {u"data"_s, data},
                                   {u"image_query"_s, u"cellular respiration diagram"_s},
                                   {u"image_kind"_s, u"diagram"_s},
                                   {u"image_caption"_s, words(10)}});
    }
    QJsonArray quiz;
    const QStringList kinds{u"choice"_s, u"gap"_s, u"short"_s, u"open"_s, u"match"_s, u"order"_s};
    // The kinds repeat every six questions, so i % 6 == 0 is exactly the choice kind: questions 0,
    // 6 and so on up to 36. Those carry a number as their answer, the others a text. Reordering
    // the kinds would break that pairing.
    for (int i = 0; i < 40; ++i)
        quiz.append(QJsonObject{{u"question"_s, words(18) + u'?'},
                                {u"kind"_s, kinds.at(i % kinds.size())},
                                {u"options"_s, QJsonArray{words(3), words(4), words(3), words(5)}},
                                {u"answer"_s, i % 6 == 0 ? QJsonValue(1) : QJsonValue(words(3))},
                                {u"accept"_s, QJsonArray{words(2)}},
                                {u"explanation"_s, words(35)},
                                {u"image_query"_s, u"mitochondrion"_s}});
    QJsonArray branches;
    for (int i = 0; i < 5; ++i)
        branches.append(QJsonObject{{u"title"_s, words(2)},
                                    {u"points"_s, QJsonArray{words(3), words(3), words(4)}}});
    // main() compares the 12 screens and 40 questions with what Lesson::fromJson returns, so a
    // change of either count has to be made there too.
    return {{u"title"_s, u"Zellatmung"_s},
            {u"plan"_s,
             QJsonObject{{u"center"_s, u"Energie aus Glucose"_s}, {u"branches"_s, branches}}},
            {u"screens"_s, screens},
            {u"quiz"_s, quiz}};
}

/// Microseconds per call of `work`, the median of `batches` batches of `perBatch` calls.
template<typename Work> double microsPerCall(int batches, int perBatch, Work work)
{
    // One value per batch, already divided by its calls. Timing a whole batch keeps the cost of
    // reading the clock small against the work, and the median keeps a single disturbed batch out
    // of the result. With 15 batches of 40, the value at index 7 is returned after 600 calls.
    QList<double> per;
    for (int b = 0; b < batches; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < perBatch; ++i)
            work();
        per.append(double(timer.nsecsElapsed()) / 1000.0 / perBatch);
    }
    return median(per);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that isn't a number converts to 0 and, like any value under 5, ends up as 5
    // runs.
    const int runs = argc > 1 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 50;

    // 1. Reading.
    const QJsonObject stored = bigLesson();
    // Text and object hold the same lesson, so the difference between the two reading figures is
    // the cost of parsing the JSON text.
    const QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    Lesson check = Lesson::fromJson(stored);
    // Checked before any timing, so a reader that drops screens or questions ends the program
    // instead of looking fast.
    if (check.screens.size() != 12 || check.quiz.size() != 40)
        return 1;
    // Collects a count from every read so that the results are used; the return at the end depends
    // on it.
    std::size_t sink = 0;
    const double fromText = microsPerCall(15, 40, [&] {
        const Lesson l = Lesson::fromJson(QJsonDocument::fromJson(text).object());
        sink += l.screens.size();
    });
    const double fromObject = microsPerCall(15, 40, [&] {
        const Lesson l = Lesson::fromJson(stored);
        sink += l.quiz.size();
    });
    std::printf("Lesson of 12 screens and 40 questions, %lld bytes of JSON\n",
                static_cast<long long>(text.size()));
    std::printf("  read from JSON text:        %8.1f us per read\n", fromText);
    std::printf("  read from a parsed object:  %8.1f us per read\n", fromObject);

    // 2. and 3. The stored cache and memory, over a started backend.
    Backend backend(roomyBackendSettings());
    if (!backend.start()) {
        std::fprintf(stderr, "morvik-backend did not start\n");
        return 1;
    }
    // Declared after the backend, so it is destroyed first and the backend outlives the session
    // built on it.
    StateOverBackend session(backend);
    if (!session.signUp(u"bench-lessons@example.org"_s))
        return 1;
    AppState &state = *session.state;
    const UserProfile profile = *state.learner()->profile();
    // A learner with a cache of some size: 60 lessons stored, the one asked for among them.
    for (int i = 0; i < 60; ++i) {
        // Every record carries the full lesson and only the topic differs, so the stored data is
        // about 60 times the text size printed above.
        const QJsonObject data{{u"topic"_s, u"Thema %1"_s.arg(i)}, {u"lesson"_s, stored}};
        run(state.db()->saveItem(profile.id(), u"lesson_cache"_s, data));
    }
    // Has to match one of the topics saved above to the letter, or there is no stored lesson for
    // the cache to find.
    const QString topic = u"Thema 17"_s;

    QList<double> fromRecord;
    QList<double> fromMemory;
    for (int i = 0; i < runs; ++i) {
        // Built anew in each run, before the clock starts. A cache kept across the runs could show
        // the cost of the stored record only in the first of them.
        LessonCache cache(*state.db(), *state.lessonAi());
        QElapsedTimer timer;
        timer.start();
        const Lesson first = run(cache.lessonFor(profile, topic));
        fromRecord.append(double(timer.nsecsElapsed()) / 1e6);
        // Restarted after the first figure is noted, so the second look-up is timed alone. The
        // same cache has just served this topic.
        timer.restart();
        const Lesson again = run(cache.lessonFor(profile, topic));
        // Microseconds, while the list above holds milliseconds; the two printed lines carry
        // different units.
        fromMemory.append(double(timer.nsecsElapsed()) / 1e3);
        // Looks at the screens of one answer and the questions of the other. A lesson of the wrong
        // size ends the program before any look-up figure is printed.
        if (first.screens.size() != 12 || again.quiz.size() != 40)
            return 1;
    }
    std::printf("lessonFor over a local backend, %d runs, 60 stored lessons\n", runs);
    std::printf("  from the stored record:     median %6.2f ms, p95 %6.2f ms (budget 50 ms)\n",
                median(fromRecord), percentile(fromRecord, 0.95));
    std::printf("  from memory:                median %6.1f us, p95 %6.1f us\n", median(fromMemory),
                percentile(fromMemory, 0.95));
    // Each timed read adds 12 or 40, so a finished run returns 0; a sum of zero would mean that
    // nothing was read.
    return sink == 0 ? 1 : 0;
}
