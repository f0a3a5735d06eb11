/*
 * Keeps a lesson and a page index and works out from them what the player shows. Index 0 is the
 * plan and index n is screen n, so the last page has the index screenCount(). Moves between pages
 * go through setIndex, which tells the bindings; next on the last page instead sends the quiz to
 * the runner or asks to close.
 */
#include "lesson_player_controller.h"

#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

LessonPlayerController::LessonPlayerController(QObject *parent) : PageController(parent) {}

void LessonPlayerController::setLesson(const Lesson &lesson)
{
    // The index goes back to 0 before any signal, because slots may read it together with the new
    // lesson, and an old index could lie past the last screen.
    m_lesson = lesson;
    m_index = 0;
    emit lessonChanged();
    emit pageChanged();
    emit nextLabelChanged();
}

void LessonPlayerController::setLessonMap(const QVariantMap &map)
{
    Lesson lesson;
    try {
        // If fromJson throws, the assignment never happens and lesson stays empty; it is still set
        // below, so the previous lesson does not linger.
        lesson = Lesson::fromJson(QJsonObject::fromVariantMap(map));
    } catch (const DataFormatError &) {
        // Lessons come from the cache, which wrote them; an unreadable one shows as empty.
    }
    setLesson(lesson);
}

void LessonPlayerController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

QVariantList LessonPlayerController::branches() const
{
    return planBranches(m_lesson);
}

QString LessonPlayerController::counter() const
{
    return QString::number(m_index + 1) + u'/' + QString::number(pageCount());
}

QString LessonPlayerController::nextLabel() const
{
    if (m_index == 0)
        return t(u"startLessonBtn"_s);
    if (m_index == screenCount())
        return hasQuiz() ? t(u"startQuizBtn"_s) : t(u"lessonDoneEmoji"_s);
    return t(u"continue"_s);
}

QUrl LessonPlayerController::nextIcon() const
{
    if (m_index == screenCount())
        return hasQuiz() ? quizIcon() : checkIcon();
    return arrowIcon();
}

const LessonScreen *LessonPlayerController::current() const
{
    if (m_index < 1 || m_index > screenCount())
        return nullptr;
    // Page 1 shows screens[0], hence the minus one. The plan has no screen, so callers must handle
    // null.
    return &m_lesson.screens.at(m_index - 1);
}

QString LessonPlayerController::screenTitle() const
{
    const LessonScreen *s = current();
    return s ? s->title : QString();
}

QVariantMap LessonPlayerController::screen() const
{
    const LessonScreen *s = current();
    return s ? ScreenDisplay::of(*s).toMap() : QVariantMap();
}

QString LessonPlayerController::narration() const
{
    const LessonScreen *s = current();
    return s ? s->narration : QString();
}

QString LessonPlayerController::speakText() const
{
    const LessonScreen *s = current();
    if (!s)
        return {};
    return s->speak.isEmpty() ? s->narration : s->speak;
}

QString LessonPlayerController::sourceLabel() const
{
    const QString title = m_title.trimmed().toLower();
    return title.isEmpty() ? u"lektion"_s : u"lektion:"_s + title;
}

QList<Exercise> LessonPlayerController::quizExercises() const
{
    QList<Exercise> out;
    const QString source = sourceLabel();
    for (const QJsonObject &question : m_lesson.quiz) {
        // hasQuiz tests this filtered list, so the button's label and icon and what next does
        // agree on whether there is a quiz.
        if (!QuizQuestion::askable(question))
            continue;
        out.append(QuizQuestion::fromMap(question).toExercise(source));
    }
    return out;
}

void LessonPlayerController::setIndex(int index)
{
    // With 3 screens, a request for 5 ends at 3. If the clamped index is the current one, no
    // signal goes out.
    index = std::clamp(index, 0, screenCount());
    if (m_index == index)
        return;
    m_index = index;
    emit pageChanged();
    emit nextLabelChanged();
}

void LessonPlayerController::next()
{
    if (m_index < screenCount()) {
        setIndex(m_index + 1);
        return;
    }
    const QList<Exercise> exercises = quizExercises();
    if (exercises.isEmpty()) {
        emit closeRequested();
        return;
    }
    emit practiceRequested(ExerciseList(exercises), exercises.first().source(), m_lesson.title);
}

void LessonPlayerController::back()
{
    if (m_index > 0)
        setIndex(m_index - 1);
}
