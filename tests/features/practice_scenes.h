#pragma once

// The runner page in each of its states, shared by the view test and the screenshot tool:
// every exercise type before the answer, answered right and answered wrong, the retry round's
// counter and the leave dialog.

#include "exercise_runner_controller.h"
#include "practice_samples.h"
#include "quick_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace PracticeScenes {

/// The runner page with a controller of its own, given the learner's parts.
inline QString runnerView()
{
    return viewItem(QStringLiteral("ExerciseRunnerPage"),
                    QStringLiteral("controller: ExerciseRunnerController { texts: Texts; "
                                   "learner: AppState.learner; judgeAi: AppState.judgeAi; "
                                   "title: \"Zellbiologie · Die Zelle\" }"));
}

inline ExerciseRunnerController *runnerOf(QQuickItem *view)
{
    return qobject_cast<ExerciseRunnerController *>(objectProperty(view, "controller"));
}

/// Waits until a judged answer is in.
inline bool settled(ExerciseRunnerController *r)
{
    return QTest::qWaitFor([r] { return !r->judging(); }, 20000);
}

/// The parts of a state: choose or type something without checking ("open"), answer right
/// or wrong, or, for cards and open questions, the step between.
enum class Step
{
    fresh,
    open,
    right,
    wrong,
    between
};

inline bool bring(ExerciseRunnerController *r, Step step)
{
    const Exercise *e = r->current();
    if (!e)
        return false;
    switch (step) {
    case Step::fresh:
        return true;
    case Step::open:
        if (auto *choice = r->answerAs<ChoiceAnswer>()) {
            choice->choose(2);
        } else if (auto *sentence = r->answerAs<SentenceAnswer>()) {
            sentence->pick(2);
            sentence->pick(1);
        } else if (auto *match = r->answerAs<MatchAnswer>()) {
            match->tap(0, true);
            match->tap(0, false);
            match->tap(2, true);
        } else if (auto *open = r->answerAs<OpenAnswer>()) {
            open->setTyped(QStringLiteral("Damit sie wachsen und sich teilen können."));
        } else if (auto *typed = r->answerAs<TypedAnswer>()) {
            typed->setTyped(e->type() == ExerciseType::freeText
                                ? QStringLiteral("Eine Zelle ist die kleinste Einheit des Lebens.")
                                : QStringLiteral("Mitochon"));
        }
        return true;
    case Step::between:
        if (auto *card = r->answerAs<CardAnswer>()) {
            card->reveal();
            return true;
        }
        if (auto *typed = r->answerAs<TypedAnswer>())
            typed->setTyped(QStringLiteral("Damit sie wachsen und sich teilen können."));
        r->submit();
        return r->answered();
    case Step::right:
    case Step::wrong:
        PracticeSamples::answer(*r, step == Step::right);
        return settled(r) && r->answered();
    }
    return false;
}

/// A scene of one exercise in one step.
inline Shot scene(const QString &name, const Exercise &exercise, Step step,
                  QSize size = QSize(1024, 900))
{
    return {name, runnerView(), size, [exercise, step](QQuickWindow *, QQuickItem *view) {
                ExerciseRunnerController *r = runnerOf(view);
                if (!r)
                    return false;
                r->setExercises({exercise, PracticeSamples::of(QStringLiteral("mc"))});
                return bring(r, step);
            }};
}

/// Every scene; the picture exercise shows the pictures at `pictureUrls`, and a choice comes
/// with the picture the picture service finds for `imageQuery` (none when it is empty).
inline QList<Shot> all(const QStringList &pictureUrls, const QString &imageQuery = {})
{
    const QList<Exercise> every = PracticeSamples::everyType(pictureUrls);
    QList<Shot> shots;
    for (const Exercise &e : every) {
        const bool teaching = e.type() == ExerciseType::flashcard && e.prompt().size() == 1;
        const QString type = teaching ? QStringLiteral("teaching") : exerciseTypeName(e.type());
        if (teaching) {
            shots.append(scene(type, e, Step::fresh));
            continue;
        }
        shots.append(scene(type + QStringLiteral("-open"), e, Step::open));
        if (e.type() == ExerciseType::flashcard || e.type() == ExerciseType::openQuestion)
            shots.append(scene(type + QStringLiteral("-between"), e, Step::between));
        shots.append(scene(type + QStringLiteral("-right"), e, Step::right));
        if (e.type() != ExerciseType::freeText)
            shots.append(scene(type + QStringLiteral("-wrong"), e, Step::wrong));
    }
    // The retry round: five exercises, two of them wrong; the sixth of seven shown.
    shots.append({QStringLiteral("retry-round"), runnerView(), QSize(1024, 900),
                  [](QQuickWindow *, QQuickItem *view) {
                      ExerciseRunnerController *r = runnerOf(view);
                      r->setExercises(PracticeSamples::list(QStringLiteral("mc mc mc mc mc")));
                      for (const QChar a : QStringLiteral("RWRRW")) {
                          PracticeSamples::answer(*r, a == u'R');
                          r->next();
                      }
                      r->answerAs<ChoiceAnswer>()->choose(0);
                      return r->counter() == QStringLiteral("6 / 5");
                  }});
    shots.append({QStringLiteral("leave-dialog"), runnerView(), QSize(1024, 900),
                  [](QQuickWindow *, QQuickItem *view) {
                      ExerciseRunnerController *r = runnerOf(view);
                      r->setExercises(PracticeSamples::list(QStringLiteral("mc mc mc")));
                      PracticeSamples::answer(*r, true);
                      r->requestLeave();
                      return r->leaving();
                  }});
    if (!imageQuery.isEmpty()) {
        const Exercise withPicture = Exercise::build(
            PracticeSamples::kSource, ExerciseType::multipleChoice,
            QStringLiteral("Wo in der Zelle wird ATP gebildet?"), QStringLiteral("Mitochondrium"),
            {.options = {QStringLiteral("Mitochondrium"), QStringLiteral("Zellkern"),
                         QStringLiteral("Golgi-Apparat")},
             .imageQuery = imageQuery});
        shots.append(
            scene(QStringLiteral("multipleChoice-with-picture"), withPicture, Step::wrong));
    }
    // A narrow window: the phone-sized layout of a match.
    shots.append(scene(QStringLiteral("match-narrow"), every.at(9), Step::open, QSize(420, 820)));
    return shots;
}

} // namespace PracticeScenes
