// extractJson on a 1 MB model answer (clean, fenced, cut off) beside the plain JSON reader on
// the clean text, in the same run. Figures: MB/s of the answer's UTF-8 size.

#include "ai/json_repair.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An odd count gives the sorted rates a true middle: index 15 / 2 = 7 has seven rates on either
// side.
constexpr int kRounds = 15;

// A course plan of the shape the planning prompts ask for, grown to about 1 MB.
QByteArray courseAnswer()
{
    QJsonArray areas;
    int n = 0;
    QByteArray text;
    // The size is known only after serialising, so the whole document is written anew after each
    // area. The loop ends at the first text of 1,048,576 bytes or more, so the result overshoots
    // by less than one area. The counter n runs on across areas, which keeps the block titles
    // distinct.
    while (true) {
        QJsonArray blocks;
        for (int b = 0; b < 8; ++b, ++n) {
            blocks.append(QJsonObject{
                {u"title"_s, u"Baustein %1: Grundlagen der Zellbiologie"_s.arg(n)},
                {u"summary"_s, u"Was eine Zelle ausmacht, wie Membranen arbeiten und warum "
                               u"Mitochondrien „Kraftwerke“ heißen – mit Beispielen."_s},
                {u"minutes"_s, 12 + b},
                {u"kind"_s, b % 2 ? u"theory"_s : u"practice"_s},
                {u"keywords"_s, QJsonArray{u"Zelle"_s, u"Membran"_s, u"ATP"_s, u"Enzym"_s}},
            });
        }
        areas.append(QJsonObject{{u"title"_s, u"Bereich %1"_s.arg(areas.size() + 1)},
                                 {u"blocks"_s, blocks}});
        text = QJsonDocument(QJsonObject{{u"topic"_s, u"Biologie"_s}, {u"areas"_s, areas}})
                   .toJson(QJsonDocument::Indented);
        if (text.size() >= 1024 * 1024)
            return text;
    }
}

struct Figure
{
    double median = 0, best = 0, worst = 0; // MB/s
};

// The byte count only scales the result and nothing checks it against what the work reads, so the
// caller must pass the size that belongs to the work.
Figure measure(qsizetype bytes, const std::function<void()> &work)
{
    work(); // warm up
    std::vector<double> rates;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // MB is decimal here: 1,048,576 bytes in 10 ms give about 104.9 MB/s.
        rates.push_back(double(bytes) / 1e6 / seconds);
    }
    std::sort(rates.begin(), rates.end());
    // Rates sort ascending, so the last is the best and the first the worst, the reverse of a list
    // of times.
    return {rates[rates.size() / 2], rates.back(), rates.front()};
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const QByteArray clean = courseAnswer();
    const QString cleanText = QString::fromUtf8(clean);
    const QString fenced = u"```json\n"_s + cleanText + u"\n```"_s;
    // Cut inside the last area's list, as when the model runs out of tokens.
    const QString truncated = cleanText.left(cleanText.size() * 9 / 10);
    // Without this check, a repair that quickly gave up would show up below as a high rate.
    if (extractJson(truncated).toObject().value(u"areas"_s).toArray().isEmpty())
        qFatal("the cut-off answer did not repair");

    struct Case
    {
        const char *name;
        qsizetype bytes;
        std::function<void()> work;
    };
    // The lambdas hold references to the texts above, which must outlive this list. The first
    // entry is the base of the comparison, so reordering changes every factor. The fenced case
    // counts the clean size, without the 12 characters of its fence.
    const std::vector<Case> cases = {
        {"QJsonDocument::fromJson, clean bytes", clean.size(),
         [&] { QJsonDocument::fromJson(clean); }},
        {"QJsonDocument::fromJson, clean text (with toUtf8)", clean.size(),
         [&] { QJsonDocument::fromJson(cleanText.toUtf8()); }},
        {"extractJson, clean", clean.size(), [&] { extractJson(cleanText); }},
        {"extractJson, fenced", clean.size(), [&] { extractJson(fenced); }},
        {"extractJson, cut off (90 %)", truncated.toUtf8().size(), [&] { extractJson(truncated); }},
    };
    out << "answer: " << clean.size() << " bytes of UTF-8 (" << cleanText.size()
        << " characters); median (best - worst) of " << kRounds << " rounds, MB/s\n";
    double base = 0;
    for (const Case &c : cases) {
        const Figure f = measure(c.bytes, c.work);
        // Zero means no base yet, so the first case sets it and prints x1.00. Dividing base by
        // rate turns speed into time per byte: a base of 200 MB/s and a case at 50 give x4.00.
        if (base == 0)
            base = f.median;
        out << QString::number(f.median, 'f', 1).rightJustified(8) << " ("
            << QString::number(f.best, 'f', 1) << " - " << QString::number(f.worst, 'f', 1)
            << ")  time x" << QString::number(base / f.median, 'f', 2) << "  " << c.name << "\n";
        out.flush();
    }
    return 0;
}
