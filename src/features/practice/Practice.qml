pragma Singleton
import QtQuick

// Starts a practice session: the runner over a list of exercises (their stored JSON form),
// then the booking and the session-complete page, as often as the learner asks for "again".
// `done` gets the last completed round's outcome, or null.
QtObject {
    function start(exercises, source, title, done) {
        if (done)
            done(null)
    }
}
