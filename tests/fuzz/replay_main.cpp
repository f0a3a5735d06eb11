// Without libFuzzer (GCC builds): replays the seed corpus and a fixed series of mutations of it
// through the fuzz target, so the same checks run with every test run.

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>

// Feeds each readable file of a corpus folder, and then 4000 inputs derived from it, to the fuzz
// entry point declared here. Edits pile up from one input to the next, with a return to the seed
// now and then. The generator starts from a constant, so the same files in the same order give the
// same inputs. A failed check aborts the process inside the target, so the closing count is
// printed only when every input passed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                           size_t(input.size()));
}

QByteArray mutate(QByteArray input, QRandomGenerator &random)
{
    // The last three are non-ASCII bytes picked singly, so broken UTF-8 arises too.
    static const char alphabet[] = "{}[]\",:\\ \n\tab1-.eE\xc3\xbc\x80";
    const int edits = 1 + int(random.bounded(4));
    for (int i = 0; i < edits; ++i) {
        const qsizetype at = input.isEmpty() ? 0 : qsizetype(random.bounded(int(input.size())));
        // `sizeof` counts the terminating NUL; the `- 1` keeps it out of the draw.
        const char c = alphabet[random.bounded(int(sizeof alphabet - 1))];
        switch (random.bounded(4)) {
        case 0:
            input.insert(at, c);
            break;
        case 1:
            if (!input.isEmpty())
                input[at] = c;
            break;
        case 2:
            input.truncate(at);
            break;
        default:
            if (!input.isEmpty())
                input.remove(at, 1);
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    const QString corpusDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QList<QByteArray> seeds;
    for (const QFileInfo &info : QDir(corpusDir).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            seeds.append(file.readAll());
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", qPrintable(corpusDir));
        return 1;
    }
    QRandomGenerator random(20261215);
    int runs = 0;
    for (const QByteArray &seed : seeds) {
        run(seed);
        ++runs;
        QByteArray current = seed;
        for (int i = 0; i < 4000; ++i) {
            // About one round in eight restarts from the seed, which keeps inputs from drifting
            // into pure noise.
            current = random.bounded(8) == 0 ? seed : mutate(current, random);
            run(current);
            ++runs;
        }
    }
    std::printf("%d inputs, no failure\n", runs);
    return 0;
}
