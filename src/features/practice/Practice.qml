pragma Singleton
import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Practice

// Starts a practice session: the runner over a list of exercises (an `exerciseList`),
// then the booking and the session-complete page, as often as the learner asks for "again".
// `done` gets the last completed round's outcome as a map, or null. What comes next is the
// session's decision; this only shows the pages it asks for.
QtObject {
    id: root

    readonly property Component sessionMaker: Component {
        PracticeSession {
            texts: Texts
            learner: AppState.learner
            judgeAi: AppState.judgeAi
        }
    }

    function start(exercises, source, title, done) {
        const session = sessionMaker.createObject(root)
        session.runnerOpened.connect(runner => session.shown(
            runner, Nav.push(Routes.ExerciseRunnerPage, { controller: runner })))
        session.completeOpened.connect(complete => {
            const page = Nav.push(Routes.SessionCompletePage,
                                  { controller: complete })
            if (page)
                page.closed.connect(again => session.completeClosed(again))
            session.shown(complete, page)
        })
        session.finished.connect(outcome => {
            session.destroy()
            if (done)
                done(outcome)
        })
        session.start(exercises, source || "", title || "")
    }
}
