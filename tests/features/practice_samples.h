/*
 * Builds fixed German practice exercises and plays the learner's part against an
 * ExerciseRunnerController. Short codes go through `of` and `list` to become exercises, while
 * `everyType` and `pictureExercise` hand out fuller lesson texts, with image addresses such as
 * those `pictureFiles` returns. `answer` looks at the kind of answer object the runner currently
 * offers and drives it through the same calls a page would make, so it must run after exercises
 * were set. The sample data and `answer` depend on each other: option texts, their order and the
 * expected answers decide which choice, tile or pair gets picked. Nothing here keeps state between
 * calls; what changes is the runner passed in and the PNG files written to a folder.
 */
#pragma once

// Exercises for the runner's tests, its screenshot tool and its benchmark, and a hand that
// answers the exercise a runner shows, right or wrong, the way a learner would.

#include "card_answer.h"
#include "choice_answer.h"
#include "exercise_runner_controller.h"
#include "match_answer.h"
#include "models/exercise.h"
#include "open_answer.h"
#include "sentence_answer.h"
#include "typed_answer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QUrl>

namespace PracticeSamples {

// Shared by all exercises built in this header, so they differ only by type, texts and options,
// never by source.
inline const QString kSource = QStringLiteral("lektion:zellbiologie");

/// One exercise of a short code, numbered so that codes repeated in a list are different
/// exercises ("dup" is always the same one):
/// mc, listen, picture, gap, translate, short, free, open, sentence, match, match3, card,
/// teach, dup, one (a choice with a single option).
inline Exercise of(const QString &code, int n = 1)
{
    using E = Exercise;
    // The number goes into the prompt, and for `mc` into the options and the answer too: `of("mc",
    // 3)` asks "Frage 3" and expects "Ja 3".
    const QString k = QString::number(n);
    // The right option sits in the middle, so `answer` picks index 1 for right and index 0 for
    // wrong.
    if (code == u"mc")
        return E::build(
            kSource, ExerciseType::multipleChoice, QStringLiteral("Frage %1").arg(k),
            QStringLiteral("Ja %1").arg(k),
            {.options = {QStringLiteral("Nein %1").arg(k), QStringLiteral("Ja %1").arg(k),
                         QStringLiteral("Vielleicht %1").arg(k)},
             .explanation = QStringLiteral("Weil es so ist.")});
    // The passed number is dropped in favour of 99, so "dup dup" in a list gives two equal
    // exercises, which a plain "mc" would match only at position 99.
    if (code == u"dup")
        return of(QStringLiteral("mc"), 99);
    if (code == u"one")
        // Its one option is wrong: a choice the AI left without the right answer.
        return E::build(kSource, ExerciseType::multipleChoice, QStringLiteral("Einzig %1").arg(k),
                        QStringLiteral("beides"), {.options = {QStringLiteral("nur")}});
    if (code == u"listen")
        return E::build(
            kSource, ExerciseType::listen, QStringLiteral("Was hörst du? %1").arg(k),
            QStringLiteral("Haus"),
            {.options = {QStringLiteral("Maus"), QStringLiteral("Haus"), QStringLiteral("Laus")},
             .audioText = QStringLiteral("Haus")});
    if (code == u"picture")
        return E::build(
            kSource, ExerciseType::picture,
            QStringLiteral("Welches Bild zeigt eine Zelle? %1").arg(k),
            QStringLiteral("file:///b.png"),
            {.options = {QStringLiteral("file:///a.png"), QStringLiteral("file:///b.png"),
                         QStringLiteral("file:///c.png"), QStringLiteral("file:///d.png")}});
    // Two spellings count here: the main answer and the one in `accept`. `answer` types the main
    // one, so the alternative needs a test that types it itself.
    if (code == u"gap")
        return E::build(kSource, ExerciseType::fillBlank,
                        QStringLiteral("Die ___ ist das Kraftwerk der Zelle. %1").arg(k),
                        QStringLiteral("Mitochondrie"),
                        {.accept = {QStringLiteral("Mitochondrium")}});
    if (code == u"translate")
        return E::build(kSource, ExerciseType::translate, QStringLiteral("apples %1").arg(k),
                        QStringLiteral("Äpfel"));
    if (code == u"short")
        return E::build(kSource, ExerciseType::shortAnswer,
                        QStringLiteral("Wann fiel die Berliner Mauer? %1").arg(k),
                        QStringLiteral("1989"));
    // The expected answer is empty on purpose; `answer` checks for that and types a filler text
    // instead.
    if (code == u"free")
        return E::build(kSource, ExerciseType::freeText,
                        QStringLiteral("Beschreibe eine Zelle. %1").arg(k), QString());
    if (code == u"open")
        return E::build(kSource, ExerciseType::openQuestion,
                        QStringLiteral("Warum brauchen Zellen Energie? %1").arg(k),
                        QStringLiteral("Für Stoffwechsel und Bewegung."),
                        {.explanation = QStringLiteral(
                             "Zellen brauchen Energie (ATP) für Stoffwechsel, Transport und "
                             "Bewegung.")});
    // The options are the words of the answer, each exactly once and shuffled. `answer` finds
    // tiles by exact text, so a changed word must be changed in both places.
    if (code == u"sentence")
        return E::build(kSource, ExerciseType::sentence, QStringLiteral("Bilde den Satz %1").arg(k),
                        QStringLiteral("die Zelle teilt sich"),
                        {.options = {QStringLiteral("sich"), QStringLiteral("Zelle"),
                                     QStringLiteral("die"), QStringLiteral("teilt")}});
    // Each option holds both sides of a pair, split by " | ". The expected "ok" is no text a
    // learner enters; the pairs themselves decide.
    if (code == u"match")
        return E::build(
            kSource, ExerciseType::match, QStringLiteral("Ordne zu %1").arg(k),
            QStringLiteral("ok"),
            {.options = {QStringLiteral("Kern | DNA"), QStringLiteral("Ribosom | Protein"),
                         QStringLiteral("Mitochondrie | ATP"),
                         QStringLiteral("Membran | Grenze")}});
    // Prompt and answer equal those of "match" only for the same `n`. Within one `list` call the
    // two get different numbers, so a test that needs the shared identity has to call `of`
    // directly.
    if (code == u"match3")
        // The same identity as "match" with one pair fewer: a drill's rounds look like this.
        return E::build(kSource, ExerciseType::match, QStringLiteral("Ordne zu %1").arg(k),
                        QStringLiteral("ok"),
                        {.options = {QStringLiteral("Hund | dog"), QStringLiteral("Katze | cat"),
                                     QStringLiteral("Maus | mouse")}});
    if (code == u"card")
        return E::build(kSource, ExerciseType::flashcard, QStringLiteral("la cellule %1").arg(k),
                        QStringLiteral("die Zelle"), {.hint = QStringLiteral("feminin")});
    // The number is not used, so repeated "teach" codes give exercises with the same content.
    if (code == u"teach")
        return E::build(kSource, ExerciseType::flashcard, QStringLiteral("ج"),
                        QStringLiteral("Dschim – wie „dsch“ in Dschungel"),
                        {.hint = QStringLiteral("Der fünfte Buchstabe")});
    // An unknown code yields a default-constructed exercise and no error, so a mistyped code in a
    // `list` string still takes up a place in the result.
    return {};
}

/// Exercises of space-separated codes, numbered in order.
inline QList<Exercise> list(const QString &codes)
{
    QList<Exercise> out;
    // Numbers start at 1 and count positions, not repeats of a code: "mc gap mc" gives mc 1, gap 2
    // and mc 3. Extra spaces use up no number.
    int n = 0;
    for (const QString &code : codes.split(u' ', Qt::SkipEmptyParts))
        out.append(of(code, ++n));
    return out;
}

/// The row of a pair in the right column of the match a runner shows.
inline int rightRowOf(const ExerciseRunnerController &r, int pair)
{
    // `rightPairs` lists pair numbers from top to bottom, so with 2, 0, 1 pair 0 is in row 1. A
    // pair that is not there gives -1. The runner must be showing a match, since the answer object
    // is used unchecked.
    return int(r.answerAs<MatchAnswer>()->rightPairs().indexOf(pair));
}

/// Answers the exercise a runner shows, right or wrong, as a learner would (a wrong match makes
/// one wrong pairing on the way). True when the runner moved on by itself (a teaching card).
/// Typed answers that are wrong may go to the judge; callers wait for `answered`.
inline bool answer(ExerciseRunnerController &r, bool right)
{
    // With nothing to answer the result is false, the same as after a normal answer, so callers
    // cannot tell the two apart by it.
    const Exercise *e = r.current();
    if (!e)
        return false;
    if (auto *choice = r.answerAs<ChoiceAnswer>()) {
        int pick = -1;
        // Takes the first option whose correctness equals the wanted one, which keeps the pick the
        // same on every run.
        for (int i = 0; i < e->options().size(); ++i) {
            // Picture options are addresses and must be equal character by character; other
            // options are compared after `normalize`, so differences it evens out do not make an
            // option wrong.
            const bool isRight =
                e->type() == ExerciseType::picture
                    ? e->options().at(i) == e->answer()
                    : Exercise::normalize(e->options().at(i)) == Exercise::normalize(e->answer());
            if (isRight == right) {
                pick = i;
                break;
            }
        }
        // When no option fits, the first is chosen. For "one" with `right` true nothing matches,
        // `pick` stays -1 and the wrong single option is submitted, so asking for a right answer
        // does not guarantee one.
        choice->choose(pick < 0 ? 0 : pick);
        r.submit();
        return false;
    }
    // Asked before the typed branch, so that an open question reaches its rating step even if its
    // answer object would also pass as a typed one. The text is the same either way; `right` only
    // enters through `rate`, which follows the submit.
    if (auto *open = r.answerAs<OpenAnswer>()) {
        open->setTyped(QStringLiteral("Zellen brauchen Energie zum Leben."));
        r.submit();
        open->rate(right);
        return false;
    }
    if (auto *typed = r.answerAs<TypedAnswer>()) {
        // A free text has no answer to type: anything written counts.
        typed->setTyped(right && !e->answer().isEmpty() ? e->answer()
                                                        : QStringLiteral("etwas ganz anderes"));
        r.submit();
        return false;
    }
    if (auto *sentence = r.answerAs<SentenceAnswer>()) {
        // For "die Zelle teilt sich" the tiles 2, 1, 3, 0 are picked, and reversed 0, 3, 1, 2. A
        // sentence that reads the same backwards word by word, such as a single word, would come
        // out right even when wrong was asked for.
        QStringList words = e->answer().split(u' ');
        if (!right)
            std::reverse(words.begin(), words.end());
        // Remembers tiles already taken, so a word that occurs twice in the sentence uses two
        // different tiles.
        QList<int> used;
        for (const QString &word : words) {
            for (int i = 0; i < e->options().size(); ++i) {
                if (!used.contains(i) && e->options().at(i) == word) {
                    used.append(i);
                    // `pick` gets the index in the exercise's options. A word without a matching
                    // tile is passed over, leaving the sentence shorter.
                    sentence->pick(i);
                    break;
                }
            }
        }
        r.submit();
        return false;
    }
    if (auto *match = r.answerAs<MatchAnswer>()) {
        const int pairs = int(match->leftPairs().size());
        // A wrong pairing needs two pairs; with a single one, right and wrong play out the same.
        if (!right && pairs > 1) {
            match->tap(0, true);
            match->tap(1, false);
        }
        // Both taps use the pair's number, not its row, so the shuffled right column does not
        // matter. The loop starts at 0 even after the wrong pairing, so pairs 0 and 1 are still
        // matched properly. There is no submit in this branch.
        for (int pair = 0; pair < pairs; ++pair) {
            match->tap(pair, true);
            match->tap(pair, false);
        }
        return false;
    }
    if (auto *card = r.answerAs<CardAnswer>()) {
        // `right` has no effect on a teaching card. This is the one path that returns true, which
        // tells a caller stepping through a list that the runner has already advanced.
        if (card->teaching()) {
            card->understood();
            return true;
        }
        // The card is turned before it is rated, in the order a learner would do it.
        card->reveal();
        card->selfRate(right);
        return false;
    }
    return false;
}

/// Pictures for the picture exercises: four coloured cards with a shape, as PNG files in `dir`;
/// the addresses in the order of the options.
inline QStringList pictureFiles(const QString &dir)
{
    // The number of colours sets the number of files, and the index ties colour, shape, file name
    // and option position together.
    const QList<QColor> colours{QColor(0x3b82f6), QColor(0x22c55e), QColor(0xf97316),
                                QColor(0xa855f7)};
    QStringList urls;
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(480, 346, QImage::Format_RGB32);
        // The background is a darker shade of the same colour, so the shape on top stands out.
        image.fill(colours.at(i).darker(160));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colours.at(i));
        p.setPen(QPen(Qt::white, 6));
        // Index 1 is a wide ellipse and index 2 a rectangle; the others are circles whose radius
        // grows with the index, 60 for 0 and 120 for 3. All are centred on (240, 173), the middle
        // of the 480 by 346 image.
        if (i == 1)
            p.drawEllipse(QPointF(240, 173), 120, 100);
        else if (i == 2)
            p.drawRect(150, 90, 180, 166);
        else
            p.drawEllipse(QPointF(240, 173), 60 + 20 * i, 60 + 20 * i);
        p.end();
        // The names are fixed, so a second call with the same folder writes the same files again
        // and returns the same addresses. The folder has to exist and to last as long as the
        // pictures are shown.
        const QString file = QDir(dir).filePath(QStringLiteral("picture%1.png").arg(i));
        image.save(file);
        urls.append(QUrl::fromLocalFile(file).toString());
    }
    return urls;
}

/// A picture exercise over the given addresses, the second one right.
inline Exercise pictureExercise(const QStringList &urls)
{
    // `value(1)` gives an empty string when there are fewer than two addresses, where `at(1)`
    // would be out of range.
    return Exercise::build(kSource, ExerciseType::picture,
                           QStringLiteral("Welches Bild zeigt einen Zellkern?"), urls.value(1),
                           {.options = urls});
}

/// One exercise of every type with the texts of a real lesson (pictures from `pictureUrls`).
inline QList<Exercise> everyType(const QStringList &pictureUrls)
{
    using E = Exercise;
    // The order matters: the practice scenes take the match by its index, 9, so new exercises
    // belong after it. They also tell the teaching card from the other flashcard by its prompt of
    // a single character, and their half-finished states touch option or pair 2, so choices,
    // sentences and matches need at least three entries.
    return {
        E::build(kSource, ExerciseType::multipleChoice,
                 QStringLiteral("Wo liegt die DNA einer Tierzelle?"), QStringLiteral("Im Zellkern"),
                 {.options = {QStringLiteral("Im Zellkern"), QStringLiteral("In der Zellmembran"),
                              QStringLiteral("Im Ribosom"), QStringLiteral("In der Vakuole")},
                  .explanation = QStringLiteral("Der Zellkern umschließt die Erbinformation."),
                  .hint = QStringLiteral("Denk an die Kommandozentrale der Zelle.")}),
        E::build(kSource, ExerciseType::listen, QStringLiteral("Welches Wort hörst du?"),
                 QStringLiteral("la cellule"),
                 {.options = {QStringLiteral("la cellule"), QStringLiteral("la ceinture"),
                              QStringLiteral("le soleil")},
                  .audioText = QStringLiteral("la cellule")}),
        pictureExercise(pictureUrls),
        E::build(kSource, ExerciseType::fillBlank,
                 QStringLiteral("Die ___ ist das Kraftwerk der Zelle."),
                 QStringLiteral("Mitochondrie"), {.accept = {QStringLiteral("Mitochondrium")}}),
        E::build(kSource, ExerciseType::translate, QStringLiteral("the cell membrane"),
                 QStringLiteral("die Zellmembran"),
                 {.reading = QStringLiteral("ðə sɛl ˈmɛmbreɪn")}),
        E::build(kSource, ExerciseType::shortAnswer,
                 QStringLiteral("Wie heißt der Vorgang, bei dem sich eine Zelle teilt?"),
                 QStringLiteral("Mitose"),
                 {.explanation =
                      QStringLiteral("Bei der Mitose entstehen zwei gleiche Tochterzellen.")}),
        E::build(kSource, ExerciseType::freeText,
                 QStringLiteral("Beschreibe in zwei Sätzen, was eine Zelle ist."), QString()),
        E::build(
            kSource, ExerciseType::openQuestion, QStringLiteral("Warum brauchen Zellen Energie?"),
            QStringLiteral("Für Stoffwechsel, Transport und Bewegung."),
            {.explanation = QStringLiteral(
                 "Zellen brauchen Energie in Form von ATP: für den Stoffwechsel, den Transport "
                 "von Stoffen durch die Membran und für Bewegung.")}),
        E::build(kSource, ExerciseType::sentence, QStringLiteral("Bilde den Satz."),
                 QStringLiteral("die Zelle teilt sich"),
                 {.options = {QStringLiteral("sich"), QStringLiteral("Zelle"),
                              QStringLiteral("die"), QStringLiteral("teilt")},
                  .explanation = QStringLiteral("Das Verb steht an zweiter Stelle.")}),
        E::build(kSource, ExerciseType::match, QStringLiteral("Ordne die Organellen zu."),
                 QStringLiteral("ok"),
                 {.options = {QStringLiteral("Zellkern | Erbinformation"),
                              QStringLiteral("Ribosom | Proteine bauen"),
                              QStringLiteral("Mitochondrie | Energie (ATP)"),
                              QStringLiteral("Zellmembran | Grenze der Zelle")}}),
        E::build(kSource, ExerciseType::flashcard, QStringLiteral("la membrane cellulaire"),
                 QStringLiteral("die Zellmembran"), {.hint = QStringLiteral("feminin")}),
        E::build(kSource, ExerciseType::flashcard, QStringLiteral("ج"),
                 QStringLiteral("Dschim – wie „dsch“ in Dschungel"),
                 {.hint = QStringLiteral("Der fünfte Buchstabe des Alphabets")}),
    };
}

/// The stored form of exercises, as `Practice.start` takes them.
inline QVariantList maps(const QList<Exercise> &exercises)
{
    // Keeps order and repeats, one map for each exercise, so a list with "dup" twice still holds
    // two entries.
    QVariantList out;
    for (const Exercise &e : exercises)
        out.append(e.toJson().toVariantMap());
    return out;
}

} // namespace PracticeSamples
